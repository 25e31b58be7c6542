/*
 * Builds the blank layout's view and raises the redraw flag that the next refresh clears.
 */
#include "macos/app/controllers/EmptyContentController.h"

#include "macos/app/views/layouts/EmptyContentLayout.h"
#include "platform/appkit/View.h"

void EmptyContentController::load_view() {
  needs_redraw_ = true;
  layout_ = std::make_shared<EmptyContentLayout>();
  set_view(layout_->view().object_as<platform::appkit::View>());
}
