#include "macos/app/controllers/PreferencesController.h"

#include "macos/app/controllers/PreferencesAdvancedController.h"
#include "macos/app/controllers/PreferencesGeneralController.h"
#include "macos/app/controllers/PreferencesMarkdownController.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"

namespace ak = platform::appkit;

namespace {

struct SharedState {
  std::shared_ptr<PreferencesController> tab_controller;
  std::shared_ptr<ak::Window> window;
  std::shared_ptr<ak::WindowController> window_controller;
};

// Kept for the whole run and never destroyed: the window's widgets must not outlive the
// application object, which is gone before static objects are destroyed.
SharedState& shared_state() {
  static SharedState* state = new SharedState;
  return *state;
}

template <class Pane>
void add_pane(PreferencesController& tabs) {
  auto pane = std::make_shared<Pane>();
  tabs.add_child_view_controller(pane);
  auto item = tabs.tab_view_item_for_view_controller(*pane);
  item->set_label(Pane::TITLE());
  item->set_image(pane->toolbar_item_image());
}

// Wrapped text is as high as its lines at the width the constraints give it, which the solver
// works out first: solve until nothing changes any more.
void settle_layout(ak::View& view) {
  for (int pass = 0; pass < 4 && view.needs_layout(); ++pass)
    view.layout_subtree_if_needed();
}

}  // namespace

std::shared_ptr<ak::WindowController> PreferencesController::shared_instance() {
  auto& state = shared_state();
  if (!state.window_controller) {
    state.tab_controller = std::make_shared<PreferencesController>();
    state.tab_controller->set_tab_style(TabStyle::Toolbar);
    state.window = ak::Window::with_content_view_controller(state.tab_controller);
    state.window->set_style_mask(state.window->style_mask() & ~ak::kWindowStyleResizable);
    state.window_controller = ak::WindowController::make(state.window);
    add_pane<PreferencesGeneralController>(*state.tab_controller);
    add_pane<PreferencesMarkdownController>(*state.tab_controller);
    add_pane<PreferencesAdvancedController>(*state.tab_controller);
  }
  return state.window_controller;
}

void PreferencesController::reset_for_testing() {
  auto& state = shared_state();
  if (state.window) state.window->close();
  state.window_controller.reset();
  state.window.reset();
  state.tab_controller.reset();
}

std::shared_ptr<PreferencesController> PreferencesController::tab_controller() {
  return shared_state().tab_controller;
}

std::shared_ptr<ak::Window> PreferencesController::window() {
  return shared_state().window;
}

void PreferencesController::view_did_load() {
  TabViewController::view_did_load();
  initial_load_ = true;
}

namespace {

// The window's frame that fits the pane, its top-left corner where it is. The pane's own
// constraints are taken off (they would hold the pane at its old size while the window moves);
// the caller gives them back.
ak::Rect fitting_frame(ak::Window& w, ak::View& pane_view) {
  settle_layout(pane_view);
  const ak::Size fitting = pane_view.fitting_size();
  const std::vector<std::shared_ptr<ak::LayoutConstraint>> own = pane_view.constraints();
  for (const auto& constraint : own)
    pane_view.remove_constraint(constraint);
  const ak::Rect current = w.frame();
  ak::Rect target = w.frame_rect_for_content_rect(ak::Rect(pane_view.frame().origin, fitting));
  // The same left edge, and the top edge where it is (y grows upward).
  target.origin =
      ak::Point{current.origin.x, current.origin.y + current.size.height - target.size.height};
  return target;
}

}  // namespace

void PreferencesController::fit_window_to_pane(ak::View& pane_view) {
  // A pane that is not shown (another tab is selected) is in no window and sizes nothing.
  ak::Window* w = pane_view.window();
  if (!w) return;
  const std::vector<std::shared_ptr<ak::LayoutConstraint>> saved = pane_view.constraints();
  w->set_frame(fitting_frame(*w, pane_view), true);
  pane_view.add_constraints(saved);
}

void PreferencesController::tab_view_did_select_tab_view_item(ak::TabViewControllerItem& item) {
  TabViewController::tab_view_did_select_tab_view_item(item);
  const std::shared_ptr<ak::View>& tab_view = view();
  tab_view->set_hidden(true);
  ak::Window* w = tab_view->window();
  auto pane = item.view_controller();
  std::shared_ptr<ak::View> pane_view = item.view();
  if (!w || !pane || !pane_view) return;
  w->set_title(pane->title());

  if (initial_load_) {
    initial_load_ = false;
    fit_window_to_pane(*pane_view);
    tab_view->set_hidden(false);
    return;
  }
  const std::vector<std::shared_ptr<ak::LayoutConstraint>> saved = pane_view->constraints();
  const ak::Rect target = fitting_frame(*w, *pane_view);
  auto window = std::static_pointer_cast<ak::Window>(w->shared_from_this());
  std::weak_ptr<ak::View> weak_pane = pane_view;
  std::weak_ptr<ak::View> weak_tabs = tab_view;
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& context) { context.animate_window_frame(window, target); },
      [weak_pane, weak_tabs, saved] {
        if (auto pane = weak_pane.lock()) pane->add_constraints(saved);
        auto tabs = weak_tabs.lock();
        ak::AnimationContext::run_animation_group(
            [&](ak::AnimationContext& context) { context.fade_in(tabs); });
      });
}
