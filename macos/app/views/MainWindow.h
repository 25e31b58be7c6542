#pragma once
// The application's one main window: titled, closable, minimisable and resizable, its content
// reaching under the title bar, a primary window in full screen (where the toolbar strip hides and
// comes back with the pointer at the top edge), 1000 by 600 at (240, 180) until a saved frame
// says otherwise, movable by its background, titled with the bundle's name until an item is
// shown. Its toolbar style follows the compact-title setting as it was when the window was made.

#include <memory>
#include <string>

#include "macos/app/delegates/TouchbarMain.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"

class MainWindow : public platform::appkit::Window {
 public:
  static constexpr unsigned WINDOW_STYLE = platform::appkit::kWindowStyleStandard;
  static platform::appkit::Rect DEFAULT_WINDOW_RECT();

  // The configured window, not yet on screen.
  static std::shared_ptr<MainWindow> create_main_window();
  // The toolbar style: compact (small, no text) with the compact-title setting, unified
  // otherwise; the title stays visible (the window manager draws it).
  void set_title_style();
  // In full screen the toolbar hides too: the proposed options, with the auto-hidden toolbar.
  unsigned will_use_full_screen_presentation_options(unsigned proposed) override;
};

// The window's controller: it holds the window and the controller of its content, and provides
// the main touch bar (with its sharing picker).
class WindowController : public TouchbarMain {
 public:
  explicit WindowController(std::shared_ptr<MainWindow> window) : window_(std::move(window)) {}
  const std::shared_ptr<MainWindow>& window() const { return window_; }
  const std::shared_ptr<platform::appkit::ViewController>& content_view_controller() const {
    return content_;
  }
  void set_content_view_controller(std::shared_ptr<platform::appkit::ViewController> c) {
    content_ = std::move(c);
  }
  // The window's frame is brought back from, and kept under, this name.
  void set_window_frame_autosave_name(const std::string& name) {
    window_->set_frame_autosave_name(name);
  }

 protected:
  platform::appkit::Window* sharing_window() const override { return window_.get(); }

 private:
  std::shared_ptr<MainWindow> window_;
  std::shared_ptr<platform::appkit::ViewController> content_;
};
