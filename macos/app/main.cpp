// The application's entry: fixes the build mode, makes the application object, hands the files
// named on the command line to an instance that runs already on the library (and ends), else
// takes the library's lock (or, when another process holds it or no lock can be had, says so and
// ends), registers the libraries, runs the launch and hands control to the event loop.

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/repl/Console.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/LaunchProbe.h"
#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/Panels.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/LibraryLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OpenRequests.h"
#include "platform/foundation/Signals.h"
#include "platform/foundation/Workspace.h"
#include "platform/web/DrawingContext.h"
#include "platform/web/Schemes.h"

extern "C" void radodora_register_linked_libraries();

namespace {

// The files and folders named on the command line, as absolute paths (file URLs accepted).
std::vector<std::string> requested_paths() {
  std::vector<std::string> paths;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a.startsWith('-')) continue;
    const QUrl url(a);
    const QString local = url.isLocalFile() ? url.toLocalFile() : a;
    paths.push_back(QFileInfo(local).absoluteFilePath().toStdString());
  }
  return paths;
}

namespace pf = platform::foundation;

// What a launch may do on its library: a running instance took its files (this launch ends), it
// holds the library's lock (it is the instance), another process holds the lock and could not be
// handed the files, or no lock at all could be had.
struct Claim {
  enum class Kind { HandedOver, Holding, Refused, Unguarded } kind;
  pf::LibraryLock lock;
};

// Hands the files to the instance running on the library, else takes the library's lock. A
// process that holds the lock may still be starting, not listening yet: it is asked again for a
// while, and the lock is tried again (it may have ended meanwhile).
Claim claim_library(const std::string& library, const std::vector<std::string>& paths) {
  using Handover = pf::OpenRequests::Handover;
  const pf::Logger logger("launch", "Launch");
  if (library.empty()) {
    logger.error("No data folder for the library: other launches are not kept off it");
    return {Claim::Kind::Holding, {}};
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    const Handover handed = pf::OpenRequests::send_to_running(library, paths);
    if (handed == Handover::Taken) return {Claim::Kind::HandedOver, {}};
    pf::LibraryLock lock = pf::LibraryLock::take(library);
    if (lock.state() == pf::LibraryLock::State::Held)
      return {Claim::Kind::Holding, std::move(lock)};
    if (lock.state() == pf::LibraryLock::State::Failed) {
      for (const auto& problem : lock.problems())
        logger.error("The library's lock cannot be taken: " + problem);
      return {Claim::Kind::Unguarded, std::move(lock)};
    }
    // A request the listener did not take in time may still reach it: it is not sent again.
    if (handed != Handover::NoListener || std::chrono::steady_clock::now() >= deadline)
      return {Claim::Kind::Refused, std::move(lock)};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// An alert of a launch that ends before anything of the application was made, opened or written.
// A launch probe prints it instead of showing it.
void tell_before_quitting(const pf::AlertRequest& alert) {
  pf::Logger("launch", "Launch").error(alert.message, alert.informative);
  if (LaunchProbe::is_active()) {
    std::printf("launch-probe: alert %s\n%s\n", alert.message.c_str(), alert.informative.c_str());
    std::fflush(stdout);
    return;
  }
  platform::appkit::install_alert_presenter();
  pf::Alerts::run(alert);
}

// The alert of a launch that another process on the library keeps off it.
void tell_library_in_use(const std::string& library, int64_t holder, size_t files) {
  const std::string name = App::name().value_or("Radodora Markdown");
  const std::string which = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
  const std::string them = files == 1 ? "the file" : "the " + std::to_string(files) + " files";
  pf::AlertRequest alert;
  alert.style = pf::AlertStyle::Warning;
  alert.message = name + " is already running with this library.";
  alert.informative = "Another " + name + which + " has the library \u201c" + library +
                      "\u201d open, and this launch could not reach it" +
                      (files ? " to hand it " + them + " to open" : "") +
                      ". Only one can use a library at a time, so this launch quits without "
                      "opening anything.\n\nSwitch to the window of the one that is running" +
                      (files ? " and open " + them + " there" : "") + ", or quit it and open " +
                      name + " again.";
  alert.buttons = {"Quit"};
  tell_before_quitting(alert);
}

// The alert of a launch that could take the library's lock nowhere: it cannot know that no other
// process uses the library, and two on one index could corrupt it.
void tell_library_unguarded(const std::string& library, const std::vector<std::string>& problems) {
  const std::string name = App::name().value_or("Radodora Markdown");
  std::string why;
  for (const auto& problem : problems)
    why += "\n\u2022 " + problem;
  pf::AlertRequest alert;
  alert.style = pf::AlertStyle::Critical;
  alert.message = name + " cannot make sure that it is the only one using this library.";
  alert.informative = "No lock could be taken for the library \u201c" + library + "\u201d:" + why;
  alert.informative += "\n\nTwo " + name +
                       " processes on one library could damage its index, so "
                       "this launch quits without opening anything. A data folder on a file "
                       "system that offers locks, or a private runtime folder (XDG_RUNTIME_DIR), "
                       "lets it run.";
  alert.buttons = {"Quit"};
  tell_before_quitting(alert);
}

}  // namespace

int main(int argc, char** argv) {
  pf::BuildMode::set(RADODORA_BUILD_MODE);
  // The web engine must know the page schemes before the application object exists.
  platform::web::register_schemes();
  // Nothing before the first page needs the shared drawing context: the window comes first.
  platform::web::defer_shared_drawing_context();
  QApplication qt_app(argc, argv);
  // On a display where OpenGL would run on the processor, the pages are drawn without it.
  platform::web::draw_in_software_without_direct_rendering();
  QApplication::setApplicationName(QStringLiteral("radodora"));
  // The desktop entry that stands for the application (installed as "<identifier>.desktop").
  QApplication::setDesktopFileName(QString::fromStdString(App::identifier().value_or("")));
  // The name the desktop shows in window titles (after a window's own title) and task lists.
  QApplication::setApplicationDisplayName(QString::fromStdString(App::name().value_or("")));
  QApplication::setQuitOnLastWindowClosed(false);
  const std::vector<std::string> paths = requested_paths();
  // One instance per user and library: another one running on it takes the files, and this
  // launch ends; one that holds the library and cannot take them keeps this launch off it.
  const std::string library = DocumentPackage::default_package_path();
  Claim claim = claim_library(library, paths);
  if (claim.kind == Claim::Kind::HandedOver) return 0;
  if (claim.kind == Claim::Kind::Refused) {
    tell_library_in_use(library, claim.lock.holder(), paths.size());
    return 1;
  }
  if (claim.kind == Claim::Kind::Unguarded) {
    tell_library_unguarded(library, claim.lock.problems());
    return 1;
  }
  // Held as long as the process lives, past the end of main (a static, let go among the last
  // things at the exit; the kernel lets it go however the process ends).
  static const pf::LibraryLock library_lock = std::move(claim.lock);
  // Beside the library's opening and refresh, not in the window's first controls; only in the
  // launch that goes on (one that hands its files over or is refused ends at once).
  pf::Workspace::connect_session_bus_ahead();
  pf::Font::read_configuration_ahead();

  pf::Application application;
  radodora_register_linked_libraries();
  platform::appkit::install_alert_presenter();
  platform::appkit::install_panel_presenter();
  pf::Signals::quit_on_termination_signals();

  // The application object's actions come after the windows and before the delegate.
  platform::appkit::ApplicationActions application_actions;
  platform::appkit::ResponderChain::set_application_object(&application_actions);
  AppDelegate delegate;
  application.set_delegate(&delegate);
  delegate.answer_termination_requests(application);
  pf::OpenRequests::listen(library, [&delegate](const std::vector<std::string>& more) {
    delegate.application_open_urls(more);
  });
  // A development build started with RADODORA_CONSOLE=1 reads console commands on standard input
  // from here on (a first-launch question already runs the event loop).
  RoridUrov::Repl::Console::start_if_asked();
  delegate.application_will_finish_launching();
  if (!paths.empty()) delegate.application_open_urls(paths);
  delegate.application_did_finish_launching();
  const int status = application.run();
  RoridUrov::Repl::Console::stop();
  pf::OpenRequests::stop();
  delegate.application_will_terminate();
  // A page still building in the background ends before the program's statics are destroyed.
  pf::DispatchQueue::wait_for_background_work(10);
  application.set_delegate(nullptr);
  return delegate.is_launch_failed() ? 1 : status;
}
