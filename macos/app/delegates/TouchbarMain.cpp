/*
 * Builds the main window's touch bar and keeps its Edit / Save button in step with the editing
 * state. The factory makes items on request and remembers the latest Edit / Save item in two
 * fields that point to the same object. State changes arrive later as strings and alter that
 * remembered item in place. The toggle and edit buttons get explicit targets, found through the
 * application delegate when the item is made.
 */
#include "macos/app/delegates/TouchbarMain.h"

#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

// The catalogue's control colour and its dark grey.
pf::Color control_color() {
  return pf::Color::system("controlColor").value_or(pf::Color::white(0.87, 1.0));
}
pf::Color dark_gray_color() {
  // The divisions must stay in floating point: 1 / 3 in integers would be 0, which is black.
  return pf::Color::system("darkGrayColor").value_or(pf::Color::white(1.0 / 3.0, 1.0));
}

// Null when there is no application delegate or it has no main controller, so callers must check.
MainController* main_controller() {
  auto* delegate = App::delegate();
  return delegate ? delegate->main_controller() : nullptr;
}

}  // namespace

std::shared_ptr<ak::TouchBar> TouchbarMain::make_touch_bar() {
  auto bar = std::make_shared<ak::TouchBar>();
  bar->make_item = [this](const std::string& id) { return touch_bar_make_item_for_identifier(id); };
  bar->customization_identifier = TOUCHBAR_ID;
  bar->default_item_identifiers = {TOUCHBAR_SIDEBAR_TOGGLE_ID,
                                   ak::kTouchBarItemIdentifierOtherItemsProxy,
                                   ak::kTouchBarItemIdentifierFlexibleSpace, TOUCHBAR_EDIT_ID};
  // The sharing item is allowed here but is not among the defaults, so it appears only once the
  // user adds it.
  bar->customization_allowed_item_identifiers = {TOUCHBAR_SIDEBAR_TOGGLE_ID, TOUCHBAR_EDIT_ID,
                                                 TOUCHBAR_SHARING_ID};
  bar->customization_required_item_identifiers = {};
  return bar;
}

std::shared_ptr<ak::TouchBarItem> TouchbarMain::touch_bar_make_item_for_identifier(
    const std::string& identifier) {
  // Made before the identifier is known to be valid; for an unknown one it is simply dropped and
  // null is returned.
  auto item = std::make_shared<ak::TouchBarItem>();
  item->identifier = identifier;
  auto* main = main_controller();
  if (identifier == TOUCHBAR_SIDEBAR_TOGGLE_ID) {
    item->image = "NSTouchBarSidebarTemplate";
    item->action = "toggleSidebar:";
    // Without a main controller the item is still returned, with no target set here.
    if (main) item->set_target(std::static_pointer_cast<MainController>(main->shared_from_this()));
    item->customization_label = "Toggle Sidebar";
    return item;
  }
  // This constant names an item, while the one of the same name in TouchbarEdit names a whole bar.
  if (identifier == TOUCHBAR_EDIT_ID) {
    // A second request replaces the remembered item, and later state updates reach only the new
    // one.
    touchbar_item_edit_button_ = item;
    touchbar_edit_button_ = item;
    item->title = "Edit";
    item->action = "edit_or_save_menu:";
    if (main && main->content_controller()) item->set_target(main->content_controller());
    item->customization_label = "Edit";
    return touchbar_item_edit_button_;
  }
  if (identifier == TOUCHBAR_SHARING_ID) {
    item->kind = ak::TouchBarItem::Kind::SharingServicePicker;
    item->customization_label = "Sharing";
    // The content is gathered when the callback runs, not when the item is made.
    item->items_for_sharing = [this] { return items_for_sharing_service_picker_touch_bar_item(); };
    return item;
  }
  return nullptr;
}

void TouchbarMain::update_touchbar_edit_button(const std::string& state) {
  if (!touchbar_edit_button_) return;
  auto& button = *touchbar_edit_button_;
  if (state == "show_document") {
    button.title = "Edit";
    button.hidden = false;
    button.bezel_color = control_color();
  } else if (state == "start_editing") {
    button.title = "Save";
    button.hidden = false;
    button.bezel_color = dark_gray_color();
  } else if (state == "disable") {
    // Title and colour stay as they were; both other states set all three properties, so nothing
    // stale shows when the button returns.
    button.hidden = true;
  } else {
    pf::Log::nslog("update_touchbar_edit_button: invalid state: " + state);
  }
}

std::vector<ak::SharingItem> TouchbarMain::items_for_sharing_service_picker_touch_bar_item() {
  return content_to_share();
}
