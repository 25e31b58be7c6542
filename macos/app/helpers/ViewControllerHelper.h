#pragma once
// Swapping a container's child views: what the preview pane (and later the content area) does
// when it shows another child controller.

#include <string>

namespace platform::appkit {
class ViewController;
}

namespace ViewControllerHelper {

// Shows `to`'s view in place of `from`'s inside the receiver's view, at the receiver's bounds:
// `to`'s view is added when it has no superview; `from`'s view (another controller's) is taken
// out of its superview. The effect names an animation; every effect is shown directly for now,
// as "none" is.
void transition_to_controller(platform::appkit::ViewController& receiver,
                              platform::appkit::ViewController* from,
                              platform::appkit::ViewController& to,
                              const std::string& effect = "none");

}  // namespace ViewControllerHelper
