#include "platform/foundation/Application.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include "platform/foundation/Alerts.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Bundle.h"

namespace platform::foundation {

namespace {
Application* g_shared = nullptr;
}

ApplicationDelegate::~ApplicationDelegate() = default;

void ApplicationDelegate::show_alert(const std::string& message,
                                     const std::optional<std::string>& informative) {
  Alerts::run(AlertRequest{message, informative.value_or(""), AlertStyle::Informational, {"OK"}});
}

std::string ApplicationDelegate::version_string() const {
  auto& b = Bundle::main();
  return b.info_string("CFBundleShortVersionString").value_or("") + " (" +
         b.info_string("CFBundleVersion").value_or("") + ")";
}

Application::Application() {
  g_shared = this;
}
Application::~Application() {
  if (g_shared == this) g_shared = nullptr;
}

Application* Application::shared() {
  return g_shared;
}

namespace {
// The event loop ends at its next turn: also when asked before it started, or from inside a
// handler that is still running.
// `exit`, not `quit`: quitting was decided already, so no window may refuse it, and a modal
// dialog's loop that runs meanwhile ends too. Only loops that run are ended: with none running
// (a quit decided during the launch) the decision stays in `terminating_` and `run` never starts
// the loop, while Qt's application is left as it is, able to run loops again (a process that
// runs the application several times, as a test executable does).
// A test process whose `run` never started its loop ends none at all: there the exit would
// announce the quit to the toolkit (on which the web engine shuts down) and make every later local
// loop of the process return at once, so a quit decided in one test broke the tests after it.
void quit_event_loop(bool running) {
  if (!running && BuildMode::is("test")) return;
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app,
        [] {
          if (g_shared && g_shared->is_terminating() && QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}
}  // namespace

void Application::terminate() {
  if (terminating_) return;
  if (should_terminate) {
    auto answer = should_terminate();
    if (!answer) return;  // the delegate replies later
    if (!*answer) return;
  }
  terminating_ = true;
  quit_event_loop(running_);
}

void Application::reply_to_application_should_terminate(bool should) {
  if (!should || terminating_) return;
  terminating_ = true;
  quit_event_loop(running_);
}

void Application::reset_for_testing() {
  delegate_ = nullptr;
  should_terminate = nullptr;
  if (!terminating_) return;
  terminating_ = false;
  // A quit decided while a loop ran told every event loop of the thread to stop (Qt keeps that
  // until its application loop runs), so a modal dialog's loop in a later test would return at
  // once. One turn of the application loop clears it, after the quit's own queued call; its
  // signals are held back, so that nothing takes the turn for the end of the process.
  auto* app = QCoreApplication::instance();
  if (!app) return;
  QCoreApplication::sendPostedEvents();
  const QSignalBlocker quiet(app);
  QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

int Application::run() {
  if (terminating_ || !QCoreApplication::instance()) return 0;
  running_ = true;
  const int status = QCoreApplication::exec();
  running_ = false;
  return status;
}

}  // namespace platform::foundation
