/*
 * Puts one child controller's view in place of another's inside a container.
 * `transition_to_controller` resolves the effect name, then either swaps the views itself or hands
 * both children to the platform's transition and fits the new view once that ends. The replaceable
 * settings reader and the names already logged are kept for the life of the process.
 */
#include "macos/app/helpers/ViewControllerHelper.h"

#include <memory>
#include <set>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace ViewControllerHelper {

namespace {

// Returned by reference so that the setter can assign to it.
std::function<bool()>& animations_reader() {
  static std::function<bool()> reader;
  return reader;
}

bool animations_on() {
  // An empty reader tests false, which is how setting null brings the preference back.
  if (const auto& reader = animations_reader()) return reader();
  return Preferences::is_animations();
}

// The transition of an effect name; a name outside the table is `none`, logged the first time.
ViewControllerTransition parse_effect(const std::string& effect) {
  if (auto transition = transition_named(effect)) return *transition;
  static std::set<std::string> logged;
  // `insert` reports true only for a name not yet in the set, so a wrong name used on every swap
  // is logged once.
  if (logged.insert(effect).second)
    pf::Logger("radodora", "ViewControllerHelper")
        .error("Unknown transition \"" + effect + "\": shown without one");
  return ViewControllerTransition::none;
}

// The shared pointer that holds a child of the receiver.
std::shared_ptr<ak::ViewController> child_ref(ak::ViewController& receiver,
                                              ak::ViewController& child) {
  // The platform call takes shared pointers while the caller has plain references, so the owner is
  // found by address. A controller that is not yet a child of the receiver gives null, so both
  // must be added before an animated swap.
  for (const auto& c : receiver.child_view_controllers())
    if (c.get() == &child) return c;
  return nullptr;
}

}  // namespace

// Names must match exactly, including case: "cross_fade" is found, "Cross_Fade" is not.
std::optional<ViewControllerTransition> transition_named(std::string_view name) {
  for (const auto& entry : kViewControllerTransitions)
    if (entry.name == name) return entry.transition;
  return std::nullopt;
}

void set_animations_reader_for_testing(std::function<bool()> reader) {
  animations_reader() = std::move(reader);
}

void transition_to_controller(ak::ViewController& receiver, ak::ViewController* from,
                              ak::ViewController& to, const std::string& effect) {
  const ViewControllerTransition transition = parse_effect(effect);
  const auto& container = receiver.view();
  if (transition == ViewControllerTransition::none || !from) {
    const auto& view = to.view();
    if (!view->superview()) container->add_subview(view);
    // With `from` and `to` the same controller, removal would take out the view being shown. The
    // loaded test avoids creating a view only to remove it.
    if (from && from != &to && from->is_view_loaded() && from->view_if_loaded()->superview())
      from->view_if_loaded()->remove_from_superview();
    view->set_frame(container->bounds());
    return;
  }
  // Switching animations off changes only the options: "cross_fade" still goes through the
  // platform's transition, with the options of `none`, and not through the direct swap above.
  const unsigned options =
      options_of(animations_on() ? transition : ViewControllerTransition::none);
  // The platform keeps the old view's frame; the new view must end at the container's bounds as
  // they are when the transition ends, also after a resize meanwhile.
  std::weak_ptr<ak::View> weak_container = container;
  // Weak pointers keep the completion from holding views alive if they are let go while the
  // transition runs.
  std::weak_ptr<ak::View> weak_view = to.view();
  receiver.transition_from_view_controller(child_ref(receiver, *from), child_ref(receiver, to),
                                           options, [weak_container, weak_view] {
                                             auto c = weak_container.lock();
                                             auto v = weak_view.lock();
                                             // A later swap may have taken the view out or put it
                                             // elsewhere by now; its frame is then left alone.
                                             if (c && v && v->superview() == c.get())
                                               v->set_frame(c->bounds());
                                           });
}

}  // namespace ViewControllerHelper
