#pragma once
// A window's controller ("NSWindowController"): it holds its window and the controller of the
// window's content, and stands after the window in the responder chain. Setting the window makes
// the window know its controller (held weakly there), so the chain and the inspector reach it.

#include <memory>

#include "platform/appkit/Messaging.h"
#include "platform/appkit/Responder.h"

namespace platform::appkit {

class ViewController;
class Window;

class WindowController : public PlatformObject, public Responder {
 public:
  // A controller of the window (none: set one later).
  static std::shared_ptr<WindowController> make(const std::shared_ptr<Window>& window = nullptr);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Shows the window and makes it the active one ("showWindow:"); nothing without a window.
  void show_window();
  const std::shared_ptr<Window>& window() const { return window_; }
  void set_window(std::shared_ptr<Window> window);
  const std::shared_ptr<ViewController>& content_view_controller() const { return content_; }
  void set_content_view_controller(std::shared_ptr<ViewController> controller) {
    content_ = std::move(controller);
  }

 private:
  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> content_;
};

}  // namespace platform::appkit
