#pragma once
// The application's one main window: titled, closable, minimisable and resizable, 1000 by 600 at
// (240, 180) until a saved frame says otherwise, movable by its background, able to go full
// screen (the toolbar strip hides there), titled with the bundle's name until an item is shown.

#include <memory>

#include <string>

#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"

class MainWindow : public platform::appkit::Window {
 public:
  static constexpr unsigned WINDOW_STYLE = platform::appkit::kWindowStyleStandard;
  static platform::appkit::Rect DEFAULT_WINDOW_RECT();

  // The configured window, not yet on screen.
  static std::shared_ptr<MainWindow> create_main_window();
  // The title style: the title stays visible (the window manager draws it).
  void set_title_style();
};

// The window's controller: it holds the window and the controller of its content.
class WindowController {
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

 private:
  std::shared_ptr<MainWindow> window_;
  std::shared_ptr<platform::appkit::ViewController> content_;
};
