#pragma once
// Swapping a container's child views: what the preview pane does when it shows another child
// controller. A swap takes one of two roads: the direct one (the new view is put in and fitted to
// the container, the old one taken out, nothing animated) for the effect `none` or a first
// child; otherwise the platform's transition between the two children, animated with the
// effect's options when the animations setting is on and with none when it is off.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/appkit/ViewController.h"

namespace ViewControllerHelper {

// The named transitions and their platform options; the table below is fixed at compile time.
enum class ViewControllerTransition : unsigned {
  none = platform::appkit::kTransitionNone,
  cross_fade = platform::appkit::kTransitionCrossfade,
  slide_up = platform::appkit::kTransitionSlideUp,
  slide_down = platform::appkit::kTransitionSlideDown,
  slide_left = platform::appkit::kTransitionSlideLeft,
  slide_right = platform::appkit::kTransitionSlideRight,
  slide_forward = platform::appkit::kTransitionSlideForward,
  slide_backward = platform::appkit::kTransitionSlideBackward,
  user_interaction = platform::appkit::kTransitionAllowUserInteraction,
  user_fade =
      platform::appkit::kTransitionAllowUserInteraction | platform::appkit::kTransitionCrossfade,
};

struct NamedTransition {
  std::string_view name;
  ViewControllerTransition transition;
};

// The ten names in their order.
inline constexpr std::array<NamedTransition, 10> kViewControllerTransitions{{
    {"none", ViewControllerTransition::none},
    {"cross_fade", ViewControllerTransition::cross_fade},
    {"slide_up", ViewControllerTransition::slide_up},
    {"slide_down", ViewControllerTransition::slide_down},
    {"slide_left", ViewControllerTransition::slide_left},
    {"slide_right", ViewControllerTransition::slide_right},
    {"slide_forward", ViewControllerTransition::slide_forward},
    {"slide_backward", ViewControllerTransition::slide_backward},
    {"user_interaction", ViewControllerTransition::user_interaction},
    {"user_fade", ViewControllerTransition::user_fade},
}};

// The transition of a name; nothing for a name outside the table.
std::optional<ViewControllerTransition> transition_named(std::string_view name);
// The platform options of a transition.
inline unsigned options_of(ViewControllerTransition transition) {
  return static_cast<unsigned>(transition);
}

// Shows `to`'s view in place of `from`'s inside the receiver's view. Direct road (effect `none`,
// or no `from`; the animations setting is not read): `to`'s view is added when it has no
// superview, `from`'s view (another controller's, when in a superview) is taken out, and `to`'s
// view is fitted to the receiver's bounds, in that order. Otherwise the receiver's platform
// transition from `from` to `to` runs with the effect's options (none when animations are off),
// and `to`'s view ends at the receiver's bounds as they are at the end. An effect name outside
// the table is taken as `none` (and logged, once per name).
void transition_to_controller(platform::appkit::ViewController& receiver,
                              platform::appkit::ViewController* from,
                              platform::appkit::ViewController& to,
                              const std::string& effect = "none");

// Replaces how the animations setting is read (tests count the reads); null: the preference.
void set_animations_reader_for_testing(std::function<bool()> reader);

}  // namespace ViewControllerHelper
