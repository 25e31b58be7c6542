// The application's entry: fixes the build mode, makes the application object, hands the files
// named on the command line to an instance that runs already (and ends), else registers the
// libraries, runs the launch and hands control to the event loop.

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <string>
#include <vector>

#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/repl/Console.h"
#include "macos/app/delegates/AppDelegate.h"
#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/Panels.h"
#include "platform/appkit/ProgressPresenter.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OpenRequests.h"
#include "platform/foundation/Signals.h"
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

}  // namespace

int main(int argc, char** argv) {
  namespace pf = platform::foundation;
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
  // Another launch is running: it takes the files, and this one ends.
  if (pf::OpenRequests::send_to_running(paths)) return 0;

  pf::Application application;
  radodora_register_linked_libraries();
  platform::appkit::install_alert_presenter();
  platform::appkit::install_panel_presenter();
  platform::appkit::install_progress_presenter();
  pf::Signals::quit_on_termination_signals();

  // The application object's actions come after the windows and before the delegate.
  platform::appkit::ApplicationActions application_actions;
  platform::appkit::ResponderChain::set_application_object(&application_actions);
  AppDelegate delegate;
  application.set_delegate(&delegate);
  delegate.answer_termination_requests(application);
  pf::OpenRequests::listen(
      [&delegate](const std::vector<std::string>& more) { delegate.application_open_urls(more); });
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
