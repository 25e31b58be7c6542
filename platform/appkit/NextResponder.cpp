/*
 * Works out which link follows a given link of the responder chain, and converts links to values
 * and back. `next_responder` remembers no position: it reads the current views, windows and
 * controllers at each call, so a walk is a series of calls that ends with an empty link. The
 * methods registered at the end make a link of their receiver, ask for its successor and answer
 * that as a value.
 */
#include "platform/appkit/NextResponder.h"

#include "platform/appkit/Bindings.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"

namespace platform::appkit {

namespace {

// After the application object, the application responder; after that, none.
ResponderLink after_window_controller(Responder* from) {
  // `from` tells how far the walk has come. The application object leads to the delegate and the
  // delegate to an empty link; everything else leads to the application object. Without the test
  // against the delegate in the first condition the delegate would lead back to the application
  // object and the walk would never end. One object in both roles is visited once.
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
  // The window is looked up through the widget when the view itself names none; if that fails too,
  // the walk goes on at the application object.
  if (!window) window = Window::window_for_widget(view.widget());
  if (window) return {nullptr, window};
  return after_window_controller(nullptr);
}

}  // namespace

ResponderLink next_responder(const ResponderLink& link) {
  if (link.view) {
    // The controller's own step calls `after_view` on this same view, not `next_responder`, which
    // would answer the controller again.
    if (ViewController* controller = link.view->view_controller()) return {nullptr, controller};
    return after_view(*link.view);
  }
  Responder* r = link.responder;
  if (!r) return {};
  if (auto* controller = dynamic_cast<ViewController*>(r)) {
    // A controller without a loaded view has no place among the views, so its successor is the
    // application object.
    if (!controller->is_view_loaded()) return after_window_controller(nullptr);
    return after_view(*controller->view());
  }
  if (auto* window = dynamic_cast<Window*>(r)) return after_window(*window);
  // A window controller, the application object or the delegate.
  return after_window_controller(r);
}

namespace {

// The application object or the delegate by name, when it is no object of its own: one stand-in
// per responder, kept while that responder holds its place in the chain, so that the same link
// reads as the same object. The stand-in only compares the pointer, never follows it.
class ResponderStandIn : public PlatformObject {
 public:
  explicit ResponderStandIn(Responder* responder, bool application)
      : responder_(responder), application_(application) {}
  static pf::ClassInfo& application_class() {
    static pf::ClassInfo& c = pf::ClassRegistry::define("NSApplication", &PlatformObject::klass());
    return c;
  }
  static pf::ClassInfo& delegate_class() {
    static pf::ClassInfo& c = pf::ClassRegistry::define("NSResponder", &PlatformObject::klass());
    return c;
  }
  pf::ClassInfo& object_class() const override {
    return application_ ? application_class() : delegate_class();
  }
  Responder* responder() const { return responder_; }

 private:
  Responder* responder_;
  bool application_;
};

std::shared_ptr<ResponderStandIn> stand_in(Responder* responder) {
  static std::shared_ptr<ResponderStandIn> application, delegate;
  const bool is_application = responder == ResponderChain::application_object();
  auto& held = is_application ? application : delegate;
  if (!held || held->responder() != responder)
    held = std::make_shared<ResponderStandIn>(responder, is_application);
  return held;
}

pf::Value as_value(const ResponderLink& link) {
  // Links hold views as const while values hold plain objects, hence the cast. The view must
  // already be owned by a shared pointer, or `shared_from_this` throws.
  if (link.view)
    return pf::Value(std::const_pointer_cast<pf::Object>(link.view->shared_from_this()));
  if (auto* object = dynamic_cast<pf::Object*>(link.responder))
    return pf::Value(object->shared_from_this());
  if (link.responder)
    return pf::Value(std::static_pointer_cast<pf::Object>(stand_in(link.responder)));
  return pf::Value();
}

}  // namespace

pf::Value responder_value(const ResponderLink& link) {
  return as_value(link);
}

ResponderLink responder_link(const pf::Value& value) {
  if (!value.is_object()) return {};
  pf::Object* object = value.as_object().get();
  if (auto* view = dynamic_cast<View*>(object)) return {view, nullptr};
  if (auto* stand_in = dynamic_cast<ResponderStandIn*>(object))
    return {nullptr, stand_in->responder()};
  if (auto* responder = dynamic_cast<Responder*>(object)) return {nullptr, responder};
  return {};
}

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
  b::method<WindowController>(WindowController::klass(), "nextResponder", 0,
                              [](WindowController& c, const pf::Args&) {
                                return as_value(next_responder({nullptr, &c}));
                              });
  for (pf::ClassInfo* cls :
       {&ResponderStandIn::application_class(), &ResponderStandIn::delegate_class()})
    b::method<ResponderStandIn>(*cls, "nextResponder", 0, [](ResponderStandIn& r, const pf::Args&) {
      return as_value(next_responder({nullptr, r.responder()}));
    });
}

}  // namespace platform::appkit
