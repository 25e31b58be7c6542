#include "platform/appkit/NextResponder.h"

#include "platform/appkit/Bindings.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"

namespace platform::appkit {

namespace {

// After the application object, the application responder; after that, none.
ResponderLink after_window_controller(Responder* from) {
  Responder* object = ResponderChain::application_object();
  Responder* delegate = ResponderChain::application_responder();
  if (object && from != object && from != delegate) return {nullptr, object};
  if (delegate && from != delegate) return {nullptr, delegate};
  return {};
}

ResponderLink after_window(Window& window) {
  if (Responder* controller = window.window_controller()) return {nullptr, controller};
  return after_window_controller(&window);
}

// What follows a view and its controller: the enclosing view, else the view's window.
ResponderLink after_view(const View& view) {
  if (const View* up = view.enclosing_view()) return {up, nullptr};
  Window* window = view.window();
  if (!window) window = Window::window_for_widget(view.widget());
  if (window) return {nullptr, window};
  return after_window_controller(nullptr);
}

}  // namespace

ResponderLink next_responder(const ResponderLink& link) {
  if (link.view) {
    if (ViewController* controller = link.view->view_controller()) return {nullptr, controller};
    return after_view(*link.view);
  }
  Responder* r = link.responder;
  if (!r) return {};
  if (auto* controller = dynamic_cast<ViewController*>(r)) {
    if (!controller->is_view_loaded()) return after_window_controller(nullptr);
    return after_view(*controller->view());
  }
  if (auto* window = dynamic_cast<Window*>(r)) return after_window(*window);
  // A window controller, the application object or the delegate.
  return after_window_controller(r);
}

namespace {

pf::Value as_value(const ResponderLink& link) {
  if (link.view)
    return pf::Value(std::const_pointer_cast<pf::Object>(link.view->shared_from_this()));
  if (auto* object = dynamic_cast<pf::Object*>(link.responder))
    return pf::Value(object->shared_from_this());
  return pf::Value();
}

}  // namespace

void register_next_responder() {
  namespace b = bind;
  b::method<View>(View::klass(), "nextResponder", 0, [](View& v, const pf::Args&) {
    return as_value(next_responder({&v, nullptr}));
  });
  b::method<ViewController>(ViewController::klass(), "nextResponder", 0,
                            [](ViewController& c, const pf::Args&) {
                              return as_value(next_responder({nullptr, &c}));
                            });
  b::method<Window>(Window::klass(), "nextResponder", 0, [](Window& w, const pf::Args&) {
    return as_value(next_responder({nullptr, &w}));
  });
}

}  // namespace platform::appkit
