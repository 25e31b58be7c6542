#pragma once
// The application delegate: owns the main window and answers what the rest of the system asks of
// the application (see platform::foundation::ApplicationDelegate).

#include <memory>

#include "platform/foundation/Application.h"

class ShellWindow;

class AppDelegate : public platform::foundation::ApplicationDelegate {
 public:
  AppDelegate();
  ~AppDelegate() override;

  // Launch: prints the start-up banner and shows the main window.
  void application_did_finish_launching();
  // Quit: flushes the settings.
  void application_will_terminate();

  // The window shown at launch (the empty shell until the main window is built).
  ShellWindow* shell_window() const { return shell_window_.get(); }

 private:
  std::unique_ptr<ShellWindow> shell_window_;
};
