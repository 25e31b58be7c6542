#pragma once
// The library's touch bar: a new spark entry, a new note, a new folder and a folder added to the
// library. Each button sends the File menu's action along the responder chain, so it acts on the
// library's selection as the menu command does. Mixed into the main window's split controller.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/SharingServicePicker.h"
#include "platform/appkit/TouchBar.h"

class TouchbarSidebar {
 public:
  static constexpr const char* TOUCHBAR_SIDEBAR_ID = "com.tolvenhart.radodora.touchBar.sidebar";
  static constexpr const char* TOUCHBAR_SPARK_ID = "com.tolvenhart.radodora.touchBar.spark";
  static constexpr const char* TOUCHBAR_NOTE_ID = "com.tolvenhart.radodora.touchBar.note";
  static constexpr const char* TOUCHBAR_NOTECOLLECTION_ID =
      "com.tolvenhart.radodora.touchBar.notecollection";
  static constexpr const char* TOUCHBAR_SOURCE_ID = "com.tolvenhart.radodora.touchBar.source";

  virtual ~TouchbarSidebar() = default;

  // The bar: Spark, Note, Folder and Add to Library, each of which may be removed.
  std::shared_ptr<platform::appkit::TouchBar> make_touch_bar();
  // A new item for one of the four item identifiers; none for any other.
  std::shared_ptr<platform::appkit::TouchBarItem> touch_bar_make_item_for_identifier(
      const std::string& identifier);
  // The content area's content to share (the bar itself holds no sharing item).
  std::vector<platform::appkit::SharingItem> items_for_sharing_service_picker_touch_bar_item();
};
