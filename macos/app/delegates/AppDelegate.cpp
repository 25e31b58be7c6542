#include "macos/app/delegates/AppDelegate.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/views/ShellWindow.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;

AppDelegate::AppDelegate() {
  platform::appkit::ResponderChain::set_application_responder(this);
}

AppDelegate::~AppDelegate() {
  if (platform::appkit::ResponderChain::application_responder() == this)
    platform::appkit::ResponderChain::set_application_responder(nullptr);
}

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

void AppDelegate::set_main_controller(std::shared_ptr<MainController> controller) {
  main_controller_ = std::move(controller);
}

void AppDelegate::update_toolbar_title(const pf::Value& text_or_node) {
  std::string title;
  std::string file;
  if (auto text = text_or_node.text()) {
    title = *text;
  } else if (auto node = text_or_node.object_as<Concerns::NoteFilesystem>()) {
    title = node->filename();
    if (auto path = node->absolute_path()) {
      file = *path;
      // There is no subtitle line here: the last change follows the name.
      struct stat st {};
      if (::stat(path->c_str(), &st) == 0) {
        const double seconds =
            static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
        title += " \xE2\x80\x94 " + RoridUrov::string_with_style(pf::Date(seconds),
                                                                  pf::DateFormatterStyle::Medium,
                                                                  pf::DateFormatterStyle::Medium);
      }
    }
  } else {
    return;
  }
  window_title_ = title;
  represented_filename_ = file;
  if (shell_window_) {
    shell_window_->set_title(title);
    shell_window_->set_represented_filename(file);
  }
}
