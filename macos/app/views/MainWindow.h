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
#include "platform/appkit/WindowController.h"

class MainWindow : public platform::appkit::Window {
 public:
  static constexpr unsigned WINDOW_STYLE = platform::appkit::kWindowStyleStandard;
  static platform::appkit::Rect DEFAULT_WINDOW_RECT();

  // The configured window, not yet on screen.
  static std::shared_ptr<MainWindow> create_main_window();
  // The toolbar style, from the compact-title setting as it is now: unified compact (the toolbar's
  // compact look: a lower strip with small controls and no item labels) with it, unified (the
  // regular look) without it; the title stays visible (the window manager draws it). Called once,
  // when the window is made.
  void set_title_style();
  // In full screen the toolbar hides too: the proposed options, with the auto-hidden toolbar.
  unsigned will_use_full_screen_presentation_options(unsigned proposed) override;
};

// The window's controller: it holds the window and the controller of its content, and is the
// window's own controller ("NSWindowController"), so the window reaches it and it stands after
// the window in the responder chain. It also provides the main touch bar (with its sharing
// picker).
class WindowController : public platform::appkit::WindowController, public TouchbarMain {
 public:
  static std::shared_ptr<WindowController> make(const std::shared_ptr<MainWindow>& window);
  std::shared_ptr<MainWindow> window() const {
    return std::static_pointer_cast<MainWindow>(platform::appkit::WindowController::window());
  }
  // The window's frame is brought back from, and kept under, this name.
  void set_window_frame_autosave_name(const std::string& name) {
    window()->set_frame_autosave_name(name);
  }

 protected:
  platform::appkit::Window* sharing_window() const override {
    return platform::appkit::WindowController::window().get();
  }
};
