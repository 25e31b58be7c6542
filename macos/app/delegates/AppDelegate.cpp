#include "macos/app/delegates/AppDelegate.h"

#include <cstdio>

#include "libs/kamuvet/core/App.h"
#include "macos/app/views/ShellWindow.h"
#include "platform/foundation/UserDefaults.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::application_did_finish_launching() {
  const std::string banner = App::name().value_or("") + " " + version_string();
  std::fprintf(stdout, "%s\n", banner.c_str());
  std::fflush(stdout);
  shell_window_ = std::make_unique<ShellWindow>(App::name().value_or(""));
  shell_window_->show_window();
}

void AppDelegate::application_will_terminate() {
  platform::foundation::UserDefaults::standard()->synchronize();
}
