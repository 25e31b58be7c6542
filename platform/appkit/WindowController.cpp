/*
 * Ties a window and its controller together in both directions: the controller shares ownership of
 * the window, and set_window keeps the window's link back in step. The factory builds the
 * controller before attaching the window, since the back link is made from shared_from_this, which
 * needs a shared owner to exist already.
 */
#include "platform/appkit/WindowController.h"

#include "platform/appkit/Bindings.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"

namespace platform::appkit {

std::shared_ptr<WindowController> WindowController::make(const std::shared_ptr<Window>& window) {
  auto controller = std::make_shared<WindowController>();
  if (window) controller->set_window(window);
  return controller;
}

pf::ClassInfo& WindowController::klass() {
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    auto& cls = pf::ClassRegistry::define("NSWindowController", &PlatformObject::klass());
    bind::method<WindowController>(cls, "window", 0, [](WindowController& self, const pf::Args&) {
      return bind::object_value(self.window());
    });
    bind::method<WindowController>(cls, "contentViewController", 0,
                                   [](WindowController& self, const pf::Args&) {
                                     return bind::object_value(self.content_view_controller());
                                   });
    return cls;
  }();
  return c;
}

void WindowController::set_window(std::shared_ptr<Window> window) {
  // The old window's link is cleared only if it still names this controller, so a window since
  // given to another controller keeps that one.
  if (window_ && window_->window_controller() == this) window_->set_window_controller(nullptr);
  window_ = std::move(window);
  if (window_)
    window_->set_window_controller(std::static_pointer_cast<WindowController>(shared_from_this()));
}

void WindowController::show_window() {
  if (window_) window_->make_key_and_order_front();
}

}  // namespace platform::appkit
