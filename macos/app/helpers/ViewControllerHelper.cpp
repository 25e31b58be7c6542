#include "macos/app/helpers/ViewControllerHelper.h"

#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"

namespace ak = platform::appkit;

namespace ViewControllerHelper {

void transition_to_controller(ak::ViewController& receiver, ak::ViewController* from,
                              ak::ViewController& to, const std::string& /*effect*/) {
  const auto& container = receiver.view();
  const auto& view = to.view();
  if (!view->superview()) container->add_subview(view);
  if (from && from != &to && from->is_view_loaded() && from->view_if_loaded()->superview())
    from->view_if_loaded()->remove_from_superview();
  view->set_frame(container->bounds());
}

}  // namespace ViewControllerHelper
