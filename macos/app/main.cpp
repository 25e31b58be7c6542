// The application's entry: fixes the build mode, makes the application object, registers the
// libraries, and hands control to the event loop.

#include <QApplication>

#include "libs/kamuvet/core/App.h"
#include "macos/app/delegates/AppDelegate.h"
#include "platform/appkit/AlertPresenter.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Signals.h"

extern "C" void radodora_register_linked_libraries();

int main(int argc, char** argv) {
  platform::foundation::BuildMode::set(RADODORA_BUILD_MODE);
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("radodora"));
  platform::foundation::Application application;
  radodora_register_linked_libraries();
  platform::appkit::install_alert_presenter();
  platform::foundation::Signals::quit_on_termination_signals();

  AppDelegate delegate;
  application.set_delegate(&delegate);
  delegate.application_did_finish_launching();
  const int status = QApplication::exec();
  delegate.application_will_terminate();
  application.set_delegate(nullptr);
  return status;
}
