// The inspector's desktop half: the application's windows, the tree selectors of the platform's
// classes, the line of one item, what `restore` keeps of a view, and the blink.
#include <stdexcept>

#include "libs/roridurov/all/repl/Repl.h"
#include "libs/roridurov/all/repl/State.h"
#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/osx/Color.h"
#include "libs/roridurov/osx/ui/ViewDescription.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/appkit/WindowList.h"

namespace RoridUrov::Repl {

namespace {

pf::Value value_of(const std::shared_ptr<ak::Window>& w) {
  return w ? pf::Value(std::static_pointer_cast<pf::Object>(w)) : pf::Value();
}

pf::Value one(const pf::Value& v) {
  return pf::Value(pf::Array{v});
}

}  // namespace

pf::Value window(const pf::Value& index) {
  const auto windows = ak::WindowList::windows();
  if (index.truthy()) {
    if (!index.is_integer())
      throw std::invalid_argument("window: the index " + inspect_text(index) + " is no integer");
    int64_t i = index.as_integer();
    const auto count = static_cast<int64_t>(windows.size());
    if (i < 0) i += count;
    return i >= 0 && i < count ? value_of(windows[static_cast<size_t>(i)]) : pf::Value();
  }
  if (auto key = ak::WindowList::key_window()) return value_of(key);
  if (auto main = ak::WindowList::main_window()) return value_of(main);
  for (const auto& w : windows)
    if (w->content_view() && !w->content_view()->subviews().empty()) return value_of(w);
  return pf::Value();
}

pf::Value root() {
  const pf::Value w = window();
  // Without a window, nil is asked for its controller: the error of a missing operation.
  const auto win = w.object_as<ak::Window>();
  if (!win) throw pf::NoMethodError("windowController", "nil");
  auto* controller = dynamic_cast<pf::Object*>(win->window_controller());
  return controller ? pf::Value(controller->shared_from_this()) : pf::Value();
}

void register_default_tree_selectors() {
  register_tree_selector(ak::Layer::klass(), std::string("sublayers"));
  // There is no scene-node class on this platform.
  register_platform_tree_selectors();
}

void register_platform_tree_selectors() {
  register_tree_selector(ak::View::klass(), std::string("subviews"));
  register_tree_selector(ak::Window::klass(), std::nullopt, [](const pf::Value& item) {
    const auto content = detail::send_to(item, "contentView");
    return content.is_nil() ? pf::Value() : detail::send_to(content, "subviews");
  });
  register_tree_selector(ak::WindowController::klass(), std::nullopt, [](const pf::Value& item) {
    return one(detail::send_to(item, "window"));
  });
  register_tree_selector(ak::ViewController::klass(), std::nullopt, [](const pf::Value& item) {
    const auto controller = item.object_as<ak::ViewController>();
    if (!controller) throw pf::NoMethodError("view", inspect_text(item));
    return one(pf::Value(std::static_pointer_cast<pf::Object>(controller->view())));
  });
  register_tree_selector(ak::Menu::klass(), std::string("itemArray"));
  register_tree_selector(ak::MenuItem::klass(), std::nullopt, [](const pf::Value& item) {
    return one(detail::send_to(item, "submenu"));
  });
}

std::string draw_tree_item(const pf::Value& item) {
  if (auto view = item.object_as<ak::View>())
    return roridurov_to_s(*view, {{"superview", pf::Value(false)}});
  if (item.is_nil()) return {};
  if (auto object = item.object_as<pf::Object>()) {
    if (object->responds_to("to_s")) return object->send("to_s").to_s();
    return object->description();
  }
  return item.to_s();
}

pf::Value adjust_init(const pf::Value& item) {
  if (!item.object_as<ak::View>()) return pf::Value();
  pf::Dictionary record;
  record.set("frame", ak::to_value(detail::frame_of(item)));
  detail::state().restore = record;
  return pf::Value(record);
}

pf::Value blink(const pf::Value& color) {
  check_roridurov_view();
  const pf::Value item = detail::state().adjust_item;
  const ak::Rect item_frame = detail::frame_of(item);
  auto overlay = ak::View::make(ak::Rect(ak::Point{}, item_frame.size));
  std::optional<pf::Color> fill;
  if (auto c = color.object_as<pf::ColorObject>())
    fill = nscolor(c->color());
  else if (!color.is_nil())
    fill = nscolor_of(color);
  overlay->set_background_color(fill);
  overlay->set_alpha_value(0);

  const auto view = item.object_as<ak::View>();
  if (!view) throw pf::NoMethodError("window", inspect_text(item));
  if (ak::Window* w = view->window()) {
    const auto& content = w->content_view();
    overlay->set_frame(
        view->convert_rect_to_view(ak::Rect(ak::Point{}, item_frame.size), content.get()));
    content->add_subview(overlay);
  } else {
    view->add_subview(overlay);
  }

  // The completions hold the overlay weakly: closing its window mid-blink ends the blink quietly.
  const std::weak_ptr<ak::View> weak = overlay;
  constexpr double kBase = 0.2;
  auto group = [weak](double duration, double alpha, std::function<void()> then) {
    ak::AnimationContext::run_animation_group(
        [&](ak::AnimationContext& context) {
          context.set_duration(duration);
          context.animate_alpha_value(weak.lock(), alpha);
        },
        std::move(then));
  };
  group(kBase * 2, 1, [weak, group] {
    group(kBase, 0, [weak, group] {
      group(kBase, 1, [weak, group] {
        group(kBase, 0, [weak] {
          if (auto o = weak.lock()) o->remove_from_superview();
        });
      });
    });
  });
  return pf::Value();
}

}  // namespace RoridUrov::Repl
