#pragma once
// The main window's touch bar: show or hide the library, edit or save the shown note, and share
// what is shown. The Edit / Save button follows the editing flow that the toolbar forwards (its
// title, whether it is shown, its colour). Mixed into the main window's controller, which is also
// the delegate of the bar's sharing picker.

#include <memory>
#include <string>
#include <vector>

#include "macos/app/delegates/SharingServiceDelegate.h"
#include "platform/appkit/TouchBar.h"

class TouchbarMain : public SharingServiceDelegate {
 public:
  static constexpr const char* TOUCHBAR_ID = "com.tolvenhart.radodora.touchBar.main";
  static constexpr const char* TOUCHBAR_SIDEBAR_TOGGLE_ID =
      "com.tolvenhart.radodora.touchBarItem.sidebar_toggle";
  // These two identifiers are stored with the user's arrangement of the bar as they are written.
  static constexpr const char* TOUCHBAR_EDIT_ID = "com.tolvenhart.radodora.touchBarTiem.edit";
  static constexpr const char* TOUCHBAR_SHARING_ID = "com.tolvenhart.radodora.touchBarTiem.sharing";

  // The bar: the library toggle, the other items, a flexible space and Edit / Save; sharing is
  // there to be added.
  std::shared_ptr<platform::appkit::TouchBar> make_touch_bar();
  // A new item for one of the three item identifiers; none for any other.
  std::shared_ptr<platform::appkit::TouchBarItem> touch_bar_make_item_for_identifier(
      const std::string& identifier);
  // "show_document": titled "Edit", shown, the control colour; "start_editing": "Save", shown,
  // dark grey; "disable": hidden. Nothing before the button is made; another state is logged.
  void update_touchbar_edit_button(const std::string& state);
  // What the sharing item offers: the content area's content to share.
  std::vector<platform::appkit::SharingItem> items_for_sharing_service_picker_touch_bar_item();

  // The Edit / Save item made last (empty until it is asked for); its button is the item itself.
  const std::shared_ptr<platform::appkit::TouchBarItem>& touchbar_item_edit_button() const {
    return touchbar_item_edit_button_;
  }
  const std::shared_ptr<platform::appkit::TouchBarItem>& touchbar_edit_button() const {
    return touchbar_edit_button_;
  }

 private:
  std::shared_ptr<platform::appkit::TouchBarItem> touchbar_item_edit_button_;
  std::shared_ptr<platform::appkit::TouchBarItem> touchbar_edit_button_;
};
