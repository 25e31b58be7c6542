#pragma once
// A control's action that calls a method of its controller while the controller lives: controls
// hold their actions, and a controller that holds its controls must not be kept alive by them.

#include <functional>
#include <memory>

template <class Controller>
std::function<void()> weak_action(Controller& controller, void (Controller::*method)()) {
  std::weak_ptr<Controller> weak =
      std::static_pointer_cast<Controller>(controller.shared_from_this());
  return [weak, method] {
    if (auto self = weak.lock()) ((*self).*method)();
  };
}
