/*
 * Keeps reports as JSON files, by two separate routes. Messages, exceptions, the test crash and
 * termination go through write_report(), which copies the options under a lock and then builds and
 * writes the file. Fatal signals can't lock or allocate, so their handler relies on a path prefix
 * and an atomic flag that start() prepares. Until start() has run, neither route writes anything.
 */
#include "platform/foundation/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QUuid>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

namespace {

struct State {
  std::mutex mutex;
  bool started = false;
  bool handlers_installed = false;
  CrashReporter::Options options;
};
State& state() {
  // Never deleted, so that a report made while static objects are being destroyed at exit still
  // finds its mutex and options.
  static State* s = new State;
  return *s;
}

// Repeats State::started for the signal handler, which must not lock the mutex.
std::atomic<bool> g_started{false};
// The path prefix fatal-signal reports are written to, prepared at start: a signal handler may
// only use calls that are safe there (open, write, close), so nothing is built in it.
char g_signal_prefix[4096];

const Logger& logger() {
  static const Logger l("reporter", "CrashReporter");
  return l;
}

std::string new_id() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).remove('-').toStdString();
}

std::string write_report(std::string_view kind, std::string_view text) {
  std::string endpoint;
  bool debug;
  {
    // The lock covers only this copy; the file work and logging below run without it.
    std::lock_guard lock(state().mutex);
    if (!state().started) return {};
    endpoint = state().options.endpoint;
    debug = state().options.debug;
  }
  const std::string id = new_id();
  const double now = Date::now().seconds_since_1970();
  Dictionary report{{"format", Value("radodora-report")},
                    {"version", Value(int64_t{1})},
                    {"id", Value(id)},
                    {"kind", Value(std::string(kind))},
                    {"time", Value(now)},
                    {"endpoint", Value(endpoint)},
                    {"text", Value(std::string(text))},
                    {"release", Value(Bundle::main().info_string("CFBundleShortVersionString")
                                          .value_or(""))}};
  const std::string folder = CrashReporter::reports_folder();
  FileOperations::make_folders(folder);
  const std::string path =
      folder + "/" + std::to_string(static_cast<int64_t>(now)) + "-" + id + ".json";
  const WriteResult w = FileWriter::write_atomically(path, Json::generate(Value(report)));
  // The empty answer means that no report was kept, so a caller never gets an identifier after a
  // failed write.
  if (!w.ok) {
    logger().error("Cannot write a report: " + w.error);
    return {};
  }
  if (debug) logger().info("Report " + id + " (" + std::string(kind) + ") kept");
  return id;
}

// Writes "<prefix><signal>.json" with a fixed text; only async-signal-safe calls.
void on_fatal_signal(int sig) {
  // The handler stays installed after a reset, and the prefix is empty if it was too long. Either
  // way the file is skipped and the signal still gets its default action.
  if (g_started.load() && g_signal_prefix[0]) {
    // An exact fit at worst: 4095 prefix characters, 11 digits and 6 bytes of suffix with its
    // terminator make 4112, which is 4096 + 16.
    char path[sizeof g_signal_prefix + 16];
    size_t n = std::strlen(g_signal_prefix);
    std::memcpy(path, g_signal_prefix, n);
    char digits[12];
    int d = 0;
    // Digits come out last first, so 10 is stored as '0', '1' and the next loop copies them
    // backwards.
    for (int v = sig; v > 0 && d < 11; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) path[n++] = digits[--d];
    static const char kSuffix[] = ".json";
    std::memcpy(path + n, kSuffix, sizeof kSuffix);
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      static const char kText[] =
          "{\"format\":\"radodora-report\",\"version\":1,\"kind\":\"crash\","
          "\"text\":\"fatal signal\"}\n";
      [[maybe_unused]] ssize_t w = ::write(fd, kText, sizeof kText - 1);
      ::close(fd);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_terminate() {
  std::string what = "unknown exception";
  // Termination can also happen with no exception in flight. Rethrowing is how the handler gets at
  // the type and its text.
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
  }
  write_report("crash", "terminate: " + what);
  // A terminate handler must not return. SIGABRT has no handler here, so no second report follows.
  std::abort();
}

void install_handlers() {
  const std::string prefix =
      CrashReporter::reports_folder() + "/crash-" + std::to_string(::getpid()) + "-signal-";
  if (prefix.size() < sizeof g_signal_prefix) {
    std::memcpy(g_signal_prefix, prefix.c_str(), prefix.size() + 1);
  }
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  // A second fault of the same kind inside the handler then takes the default action instead of
  // entering it again.
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
  std::set_terminate(on_terminate);
}

}  // namespace

std::string CrashReporter::reports_folder() {
  const std::string id = Bundle::main().bundle_identifier().value_or("radodora");
  return StandardPaths::application_support() + "/" + id + "/reports";
}

void CrashReporter::start(const Options& options) {
  bool install = false;
  {
    std::lock_guard lock(state().mutex);
    if (state().started) return;
    state().started = true;
    state().options = options;
    install = !state().handlers_installed;
    state().handlers_installed = true;
  }
  // Done before the handlers go in, because the signal handler can't create the folder itself.
  FileOperations::make_folders(reports_folder());
  if (install) install_handlers();
  // Set after the prefix is filled, so a handler that sees true also sees a complete prefix.
  g_started = true;
  if (options.debug)
    logger().info("Reporter started; reports are kept in " + reports_folder() +
                  (options.endpoint.empty() ? std::string(" (no endpoint configured)")
                                            : " for " + options.endpoint));
}

bool CrashReporter::is_started() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

std::string CrashReporter::endpoint() {
  std::lock_guard lock(state().mutex);
  return state().options.endpoint;
}

std::string CrashReporter::capture_message(std::string_view text) {
  return write_report("message", text);
}

std::string CrashReporter::capture_exception(std::string_view what, std::string_view where) {
  return write_report("exception", std::string(where) + ": " + std::string(what));
}

void CrashReporter::crash() {
  write_report("crash", "test crash");
  std::abort();
}

void CrashReporter::reset_for_testing() {
  std::lock_guard lock(state().mutex);
  // handlers_installed stays true, so a later start() takes new options without installing the
  // handlers twice.
  state().started = false;
  state().options = {};
  g_started = false;
}

}  // namespace platform::foundation
