#include "platform/appkit/Responder.h"

#include <QApplication>
#include <QWidget>

#include <exception>

#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {
Responder* g_application_responder = nullptr;
Responder* g_application_object = nullptr;
}  // namespace

Responder* ResponderChain::target_for_action(const std::string& action, const View* from) {
  if (action.empty()) return nullptr;
  const View* top = nullptr;
  for (const View* v = from; v; v = v->enclosing_view()) {
    // A view that takes actions itself (the editor's text view) comes before its controller.
    if (auto* responder = dynamic_cast<Responder*>(const_cast<View*>(v)))
      if (responder->responds_to_action(action)) return responder;
    if (auto* controller = v->view_controller())
      if (controller->responds_to_action(action)) return controller;
    top = v;
  }
  // Then the window that holds the views, and its controller.
  Window* window = top ? top->window() : nullptr;
  if (!window && from) window = Window::window_for_widget(from->widget());
  if (window) {
    if (window->responds_to_action(action)) return window;
    if (auto* controller = window->window_controller())
      if (controller->responds_to_action(action)) return controller;
  }
  if (g_application_object && g_application_object->responds_to_action(action))
    return g_application_object;
  if (g_application_responder && g_application_responder->responds_to_action(action))
    return g_application_responder;
  return nullptr;
}

const View* ResponderChain::first_responder_view() {
  QWidget* focus = QApplication::focusWidget();
  if (View* view = View::view_for_widget(focus)) return view;
  // No view has the focus: the chain starts at the active window's content.
  if (Window* window = Window::window_for_widget(QApplication::activeWindow()))
    return window->content_view().get();
  return nullptr;
}

bool ResponderChain::send_action(const std::string& action, Responder* target,
                                 UserInterfaceItem& sender, const View* from) {
  Responder* to =
      target && target->responds_to_action(action) ? target : target_for_action(action, from);
  if (!to) return false;
  try {
    to->perform_action(action, sender);
  } catch (const std::exception& e) {
    pf::Logger("appkit", "Responder").error("The action " + action + " failed: " + e.what());
  } catch (...) {
    pf::Logger("appkit", "Responder").error("The action " + action + " failed");
  }
  return true;
}

bool ResponderChain::validate(UserInterfaceItem& item, Responder* target, const View* from) {
  const std::string& action = item.action();
  Responder* to =
      target && target->responds_to_action(action) ? target : target_for_action(action, from);
  if (!to) return false;
  try {
    return to->validate_user_interface_item(item);
  } catch (const std::exception& e) {
    pf::Logger("appkit", "Responder").error("Validating " + action + " failed: " + e.what());
    return false;
  }
}

void ResponderChain::set_application_object(Responder* responder) {
  g_application_object = responder;
}

Responder* ResponderChain::application_object() {
  return g_application_object;
}

void ResponderChain::set_application_responder(Responder* responder) {
  g_application_responder = responder;
}

Responder* ResponderChain::application_responder() {
  return g_application_responder;
}

}  // namespace platform::appkit
