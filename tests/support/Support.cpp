/*
 * Polls the Qt event loop against a deadline, builds files and folders that are awkward to handle,
 * and changes process-wide state for as long as an object lives. The scoped types undo in their
 * destructors what their constructors did, so they have to be destroyed in the reverse order of
 * their making when they touch the same variable. GermanLocale is built on ScopedVariable,
 * fixture_folder on fixture_home, and run_for on run_until. LogCapture differs in that its
 * observer may add records while a test reads them, so a mutex guards the list.
 */
#include "tests/support/Support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Posix.h"

namespace radodora::testing {

bool run_until(const std::function<bool()>& predicate, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeout_seconds));
  for (;;) {
    if (predicate()) return true;
    // One last look, since the predicate may have come true between the check above and the
    // deadline.
    if (std::chrono::steady_clock::now() >= deadline) return predicate();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    QThread::msleep(1);
  }
}

void run_for(double seconds) {
  // The predicate never holds, so the loop ends only at the deadline.
  run_until([] { return false; }, seconds);
}

std::string fixture_home() {
  // Read at each call, so the answer follows a HOME that changes between tests.
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// One byte over a pipe carries the child's answer, and the parent blocks until it comes. The
// caller has to kill and reap the child.
ForkedHolder fork_holder(const std::function<bool()>& hold) {
  int ready[2];
  if (::pipe(ready) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const char byte = hold() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    // The child must not return from here, or it would go on running the test in a second process.
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  const bool answered = pid > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return {pid, answered && byte == 'y'};
}

// Only the pointer to the name is kept, so the string has to outlive the object; a literal does.
ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
  if (old_)
    ::setenv(name_, old_->c_str(), 1);
  else
    ::unsetenv(name_);
}

GermanLocale::GermanLocale()
    : old_locale_(std::setlocale(LC_ALL, nullptr)), lang_("LANG", std::string("de_DE.UTF-8")) {
  if (!std::setlocale(LC_ALL, "")) {
    // The test's own temporary folder (the shared test main gives each test one).
    const std::string folder =
        (std::filesystem::temp_directory_path() / "radodora-locales").string();
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) locpath_.emplace("LOCPATH", folder);
  }
  // Reads the environment again, now with LOCPATH if a locale was built. Success alone proves
  // little, as LC_ALL or LC_NUMERIC outrank LANG, so a number is printed: "0,5" counts as German,
  // "0.5" does not.
  if (std::setlocale(LC_ALL, "")) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    active_ = std::string(probe) == "0,5";
  }
}

GermanLocale::~GermanLocale() {
  std::setlocale(LC_ALL, old_locale_.c_str());
}

std::string source_dir() {
  return RADODORA_SOURCE_DIR;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Follows symbolic links: a link gives its target's inode.
unsigned long inode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

std::string fixture_folder(const std::string& name) {
  std::string f = fixture_home() + "/" + name;
  QDir().mkpath(QString::fromStdString(f));
  return f;
}

bool make_unreadable_file(const std::string& path) {
  if (::geteuid() == 0) return ::symlink("/proc/self/mem", path.c_str()) == 0;
  write_file(path, "unreadable");
  return ::chmod(path.c_str(), 0) == 0;
}

DeepFile::DeepFile(const std::string& top, size_t length, const std::string& name,
                   const std::string& bytes)
    : top_(top), folder_(top) {
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // With a top of 20 bytes, a one-byte name and a length of 300, the folder grows from 20 to 222
  // to 424 bytes, and the path ends at 426. Each call gets one short name relative to an open
  // folder, so the total never meets the path limit.
  for (int level = 0; folder >= 0 && folder_.size() + 1 + name.size() < length; ++level) {
    const std::string part = std::string(200, 'd') + std::to_string(level);
    if (level == 0) first_ = part;
    ::mkdirat(folder, part.c_str(), 0755);
    const int inner = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = inner;
    folder_ += "/" + part;
  }
  const int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file >= 0) {
    if (::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::fprintf(stderr, "DeepFile: short write\n");
    ::close(file);
  }
  if (folder >= 0) ::close(folder);
  path_ = folder_ + "/" + name;
}

DeepFile::~DeepFile() {
  if (first_.empty()) return;
  // An exception leaving a destructor would end the process, so a failed removal is only printed.
  try {
    // Through open folder descriptors, so the depth does not matter.
    platform::foundation::posix::remove_tree(top_ + "/" + first_);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DeepFile: %s\n", e.what());
  }
}

LogCapture::LogCapture() {
  handle_ =
      platform::foundation::Log::add_observer([this](const platform::foundation::LogRecord& r) {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
      });
}

LogCapture::~LogCapture() {
  // The observer holds a pointer to this object, so it goes before the members do.
  platform::foundation::Log::remove_observer(handle_);
}

std::vector<platform::foundation::LogRecord> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& r : records())
    out.push_back(r.message);
  return out;
}

bool LogCapture::contains(const std::string& fragment) const {
  return count(fragment) > 0;
}

// Works on a copy of the records, without holding the lock during the search. A record counts
// once, even when the fragment is in both its message and its private part.
size_t LogCapture::count(const std::string& fragment) const {
  size_t n = 0;
  for (const auto& r : records())
    if (r.message.find(fragment) != std::string::npos ||
        r.private_part.find(fragment) != std::string::npos)
      ++n;
  return n;
}

}  // namespace radodora::testing
