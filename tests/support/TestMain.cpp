#include "tests/support/TestMain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/PrivateFolders.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/Workspace.h"
#include "tests/support/Support.h"

extern "C" void radodora_register_linked_libraries();

#ifdef __SANITIZE_ADDRESS__
// The sanitizer build's settings, whatever the environment says (a variable set there still wins
// over these): a report ends the test with a failure and a stack, leaks are reported but for what
// the system libraries keep (lsan.supp), and the script engine keeps its own signal handlers.
// new_delete_type_mismatch is off: the web engine's own library frees its objects with another
// size than it made them with, in every test that shows a page.
extern "C" const char* __asan_default_options() {
  return "abort_on_error=0:halt_on_error=1:detect_leaks=1:allow_user_segv_handler=1:"
         "detect_stack_use_after_return=0:new_delete_type_mismatch=0";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_options() {
  return "suppressions=" RADODORA_SOURCE_DIR "/cmake/lsan.supp:print_suppressions=0";
}
#endif

namespace radodora::testing {

namespace pf = platform::foundation;

namespace {

std::string g_root;
std::mutex g_mutex;
std::vector<pf::AlertRequest> g_alerts;
int g_answer = 0;
bool g_hold_sheets = false;
std::vector<std::function<void(int)>> g_pending_sheets;
std::vector<std::string> g_urls;
std::vector<pf::PanelRequest> g_panels;
PanelAnswer g_panel_answer;
bool g_hold_panels = false;
std::vector<pf::PanelRequest> g_pending_panels;
bool g_opener_answers = true;

// A home with its XDG folders, a runtime folder, a temporary folder (TMPDIR) and a stand-in for
// the system's temporary folder, all the test's own: no test reads or writes a folder that the
// machine shares with other processes of the user (a running application's fallback folder for
// its hand-over, another test run's).
void set_home(const std::string& home) {
  const std::string dirs[] = {
      home,          home + "/.config", home + "/.local/share", home + "/.cache", home + "/runtime",
      home + "/tmp", home + "/systmp"};
  for (const auto& d : dirs)
    QDir().mkpath(QString::fromStdString(d));
  for (const char* own : {"/runtime", "/tmp", "/systmp"})
    ::chmod((home + own).c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  setenv("TMPDIR", (home + "/tmp").c_str(), 1);
  pf::PrivateFolders::set_system_temporary_folder_for_testing(home + "/systmp");
}

// The desktop's opener records the addresses it is asked to open and answers as the test set.
void install_url_recorder() {
  pf::Workspace::set_interceptor_for_testing([](const pf::Url& url) {
    std::lock_guard lock(g_mutex);
    g_urls.push_back(url.absolute_string());
    return g_opener_answers;
  });
}

// One home folder per test: two launches inside one test see the same folders, and a test run
// after another in the same process starts from what a test run alone starts from. The folders
// are numbered, not named after the test: socket paths under the runtime folder have to stay
// within the 108 bytes an address may hold.
class FixtureHomes : public ::testing::EmptyTestEventListener {
  int tests_started_ = 0;
  std::map<std::string, std::string> environment_;

  void OnTestStart(const ::testing::TestInfo&) override {
    set_home(g_root + "/" + std::to_string(++tests_started_));
    environment_ = current_environment();
    pf::BuildMode::set("test");
    pf::TestHooks::run_fixture_resets();
    // The harness's stand-ins for dialogs and the desktop's opener, whatever an earlier test put
    // in their place, with nothing recorded yet.
    AlertRecorder::install();
    AlertRecorder::clear();
    PanelRecorder::install();
    PanelRecorder::clear();
    install_url_recorder();
    {
      std::lock_guard lock(g_mutex);
      g_urls.clear();
    }
    set_url_opener_answers(true);
  }

  // What the test left behind goes before the next one starts: work still running on the queues
  // ends, the layers forget the test's state (its observers first), and what it left queued for
  // the main queue runs then, into a process that no longer holds the test's observers (a store's
  // announcement, a window's deferred deletion). The environment goes back to what the test
  // started with (a PATH with stand-in programs, a session bus's address, XDG_DATA_DIRS).
  void OnTestEnd(const ::testing::TestInfo&) override {
    pf::DispatchQueue::wait_for_background_work(30);
    pf::TestHooks::run_fixture_resets();
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    for (const auto& [name, value] : current_environment())
      if (!environment_.count(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : environment_)
      if (const char* now = std::getenv(name.c_str()); !now || value != now)
        ::setenv(name.c_str(), value.c_str(), 1);
  }

  static std::map<std::string, std::string> current_environment() {
    std::map<std::string, std::string> out;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const auto eq = entry.find('=');
      if (eq != std::string::npos && eq > 0) out[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return out;
  }
};

}  // namespace

std::vector<pf::AlertRequest> AlertRecorder::alerts() {
  std::lock_guard lock(g_mutex);
  return g_alerts;
}
void AlertRecorder::clear() {
  std::lock_guard lock(g_mutex);
  g_alerts.clear();
  g_answer = 0;
  g_hold_sheets = false;
  g_pending_sheets.clear();
}
void AlertRecorder::hold_sheets(bool hold) {
  std::lock_guard lock(g_mutex);
  g_hold_sheets = hold;
}
size_t AlertRecorder::pending_sheets() {
  std::lock_guard lock(g_mutex);
  return g_pending_sheets.size();
}
bool AlertRecorder::answer_sheet(int button_index) {
  std::function<void(int)> completion;
  {
    std::lock_guard lock(g_mutex);
    if (g_pending_sheets.empty()) return false;
    completion = std::move(g_pending_sheets.front());
    g_pending_sheets.erase(g_pending_sheets.begin());
  }
  completion(button_index);
  return true;
}
void AlertRecorder::install() {
  pf::Alerts::set_interceptor([](const pf::AlertRequest& r) {
    int answer;
    {
      std::lock_guard lock(g_mutex);
      g_alerts.push_back(r);
      g_alerts.back().completion = nullptr;
      g_alerts.back().window = nullptr;
      answer = g_answer;
      if (!r.completion) return answer;
      if (g_hold_sheets) {
        g_pending_sheets.push_back(r.completion);
        return -1;
      }
    }
    r.completion(answer);
    return -1;
  });
}
void AlertRecorder::set_answer(int index) {
  std::lock_guard lock(g_mutex);
  g_answer = index;
}

std::vector<pf::PanelRequest> PanelRecorder::panels() {
  std::lock_guard lock(g_mutex);
  return g_panels;
}
void PanelRecorder::clear() {
  // What the held panels keep alive goes outside the lock.
  std::vector<pf::PanelRequest> gone, pending;
  std::lock_guard lock(g_mutex);
  gone.swap(g_panels);
  pending.swap(g_pending_panels);
  g_panel_answer = PanelAnswer::cancel();
  g_hold_panels = false;
}
void PanelRecorder::set_answer(PanelAnswer answer) {
  std::lock_guard lock(g_mutex);
  g_panel_answer = std::move(answer);
}
void PanelRecorder::hold_panels(bool hold) {
  std::lock_guard lock(g_mutex);
  g_hold_panels = hold;
}
size_t PanelRecorder::pending_panels() {
  std::lock_guard lock(g_mutex);
  return g_pending_panels.size();
}
bool PanelRecorder::answer_panel(const PanelAnswer& answer) {
  pf::PanelRequest request;
  {
    std::lock_guard lock(g_mutex);
    if (g_pending_panels.empty()) return false;
    request = std::move(g_pending_panels.front());
    g_pending_panels.erase(g_pending_panels.begin());
  }
  if (request.completion) request.completion(response_for(request, answer));
  return true;
}

void PanelRecorder::install() {
  pf::Panels::set_interceptor([](const pf::PanelRequest& r) {
    PanelAnswer answer;
    {
      std::lock_guard lock(g_mutex);
      g_panels.push_back(r);
      g_panels.back().completion = nullptr;
      g_panels.back().window = nullptr;
      if (g_hold_panels) {
        g_pending_panels.push_back(r);
        return;
      }
      answer = g_panel_answer;
    }
    if (r.completion) r.completion(response_for(r, answer));
  });
}

pf::PanelResponse PanelRecorder::response_for(const pf::PanelRequest& request,
                                              const PanelAnswer& answer) {
  pf::PanelResponse response;
  if (!answer.ok) return response;
  response.ok = true;
  response.paths = answer.paths;
  switch (request.kind) {
    case pf::PanelKind::Save:
    case pf::PanelKind::Open:
    case pf::PanelKind::Folder:
      break;
    case pf::PanelKind::PDF:
      response.paper_size = answer.paper_size ? answer.paper_size : request.paper_size;
      response.orientation = answer.orientation ? answer.orientation : request.orientation;
      break;
    case pf::PanelKind::Print: {
      response.print_info = request.print_info ? request.print_info->copy()
                                               : std::make_shared<pf::PrintInfo>();
      auto& s = response.print_info->settings();
      if (answer.paper_size) {
        s.paper_size = *answer.paper_size;
        s.paper_name = answer.paper_name.value_or("");
      }
      if (answer.orientation)
        s.orientation = *answer.orientation == 1 ? pf::PrintInfo::Orientation::Landscape
                                                 : pf::PrintInfo::Orientation::Portrait;
      if (!answer.paths.empty()) {
        s.job_disposition = pf::PrintInfo::kSaveJob;
        s.job_settings.set(pf::PrintInfo::kSavePath, pf::Value(answer.paths.front()));
      }
      break;
    }
  }
  return response;
}

std::vector<std::string> opened_urls() {
  std::lock_guard lock(g_mutex);
  return g_urls;
}
void set_url_opener_answers(bool answers) {
  std::lock_guard lock(g_mutex);
  g_opener_answers = answers;
}

int run_test_main(int argc, char** argv,
                  const std::function<std::unique_ptr<QCoreApplication>(int&, char**)>& make_app) {
  // What every test runs with (the tests CTest discovers get only the first variable of a list, so
  // the main sets them): UTF-8 where the shell names no locale (executables that pin their own
  // locale before main keep it), the web engine's sandbox off for a run as root, and none of the
  // platform plug-in's chatter unless the run asks for other rules.
  if (!std::getenv("LC_ALL") && !std::getenv("LANG")) setenv("LANG", "C.UTF-8", 1);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  setenv("QT_LOGGING_RULES", "qt.qpa.*=false", 0);
  pf::BuildMode::set("test");
  char tmpl[] = "/tmp/radodora-test-XXXXXX";
  const char* root = ::mkdtemp(tmpl);
  if (!root) {
    std::perror("mkdtemp");
    return 2;
  }
  g_root = root;
  set_home(g_root + "/_process");

  int qt_argc = 1;
  auto app = make_app(qt_argc, argv);
  pf::Application facade;
  radodora_register_linked_libraries();

  AlertRecorder::install();
  PanelRecorder::install();
  install_url_recorder();

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FixtureHomes);
  int rc = RUN_ALL_TESTS();
  // Panels a test left held go while the application object still exists.
  PanelRecorder::clear();
  // Work a test left on the queues (a page still building) ends before the statics go.
  pf::DispatchQueue::wait_for_background_work(30);

  pf::TestHooks::run_fixture_resets();
  if (!std::getenv("RADODORA_KEEP_TEST_HOME"))
    QDir(QString::fromStdString(g_root)).removeRecursively();
  return rc;
}

}  // namespace radodora::testing
