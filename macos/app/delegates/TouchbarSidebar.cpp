/*
 * Builds the library's touch bar of four buttons from a small table local to the factory. The bar
 * lists the identifiers, and its callback turns each into a new item carrying the title, image,
 * action and label of the matching row. No target is set on the items.
 */
#include "macos/app/delegates/TouchbarSidebar.h"

#include "macos/app/delegates/SharingServiceDelegate.h"

namespace ak = platform::appkit;

std::shared_ptr<ak::TouchBar> TouchbarSidebar::make_touch_bar() {
  auto bar = std::make_shared<ak::TouchBar>();
  // Captures a bare pointer, so this object must outlive the bar.
  bar->make_item = [this](const std::string& id) { return touch_bar_make_item_for_identifier(id); };
  bar->customization_identifier = TOUCHBAR_SIDEBAR_ID;
  bar->default_item_identifiers = {TOUCHBAR_SPARK_ID, TOUCHBAR_NOTE_ID, TOUCHBAR_NOTECOLLECTION_ID,
                                   TOUCHBAR_SOURCE_ID};
  // Copies the list set just above, so the defaults must be assigned first; otherwise the allowed
  // list would be empty.
  bar->customization_allowed_item_identifiers = bar->default_item_identifiers;
  bar->customization_required_item_identifiers = {};
  return bar;
}

std::shared_ptr<ak::TouchBarItem> TouchbarSidebar::touch_bar_make_item_for_identifier(
    const std::string& identifier) {
  struct Recipe {
    const char* identifier;
    const char* title;
    const char* image;  // a symbol name; empty: a title button
    const char* action;
    const char* label;
  };
  // Each row must match an identifier in the bar's default list. The note identifier, for example,
  // gives a button titled "Note" with the "file" image and the action newNote:.
  static const Recipe recipes[] = {
      {TOUCHBAR_SPARK_ID, "Spark", "spark", "newSpark:", "New Spark"},
      {TOUCHBAR_NOTE_ID, "Note", "file", "newNote:", "Note"},
      {TOUCHBAR_NOTECOLLECTION_ID, "Folder", "folder", "newCollection:", "New Folder"},
      {TOUCHBAR_SOURCE_ID, "Add to Library", "", "newSource:", "Add to Library"},
  };
  for (const auto& r : recipes) {
    // Compares text, because one side is a std::string.
    if (identifier != r.identifier) continue;
    auto item = std::make_shared<ak::TouchBarItem>();
    item->identifier = identifier;
    item->title = r.title;
    item->image = r.image;
    item->action = r.action;
    // Left of the title, also on the button that has no image.
    item->image_position = ak::TouchBarItem::ImagePosition::ImageLeft;
    item->customization_label = r.label;
    return item;
  }
  // An identifier without a row gives no item.
  return nullptr;
}

std::vector<ak::SharingItem> TouchbarSidebar::items_for_sharing_service_picker_touch_bar_item() {
  return SharingServiceDelegate::content_to_share();
}
