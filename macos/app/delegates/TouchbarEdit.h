#pragma once
// The editor's touch bar: headings, text styles and text tools for the Markdown editor. Its
// buttons send the editor's format actions along the responder chain, so they act on the editor
// text view while it has the keyboard focus. Mixed into the editor pane's controller.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/SharingServicePicker.h"
#include "platform/appkit/TouchBar.h"

class TouchbarEdit {
 public:
  static constexpr const char* TOUCHBAR_EDIT_ID = "com.tolvenhart.radodora.touchBar.edit";
  static constexpr const char* TOUCHBAR_HEADING_POPOVER_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover";
  static constexpr const char* TOUCHBAR_HEADING_H1_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h1";
  static constexpr const char* TOUCHBAR_HEADING_H2_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h2";
  static constexpr const char* TOUCHBAR_HEADING_H3_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h3";
  static constexpr const char* TOUCHBAR_HEADING_H4_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h4";
  static constexpr const char* TOUCHBAR_HEADING_H5_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h5";
  static constexpr const char* TOUCHBAR_HEADING_H6_ID =
      "com.tolvenhart.radodora.touchBarItem.heading.popover.h6";
  static constexpr const char* TOUCHBAR_STYLE_POPOVER_ID =
      "com.tolvenhart.radodora.touchBarItem.style";
  static constexpr const char* TOUCHBAR_STRONG_ID = "com.tolvenhart.radodora.touchBarItem.strong";
  static constexpr const char* TOUCHBAR_EMPHASIS_ID =
      "com.tolvenhart.radodora.touchBarItem.emphasis";
  static constexpr const char* TOUCHBAR_STRIKETHROUGH_ID =
      "com.tolvenhart.radodora.touchBarItem.strikethrough";
  static constexpr const char* TOUCHBAR_TOOLS_POPOVER_ID =
      "com.tolvenhart.radodora.touchBarItem.tools";
  static constexpr const char* TOUCHBAR_LINK_ID = "com.tolvenhart.radodora.touchBarItem.link";
  static constexpr const char* TOUCHBAR_BLOCKQUOTE_ID =
      "com.tolvenhart.radodora.touchBarItem.blockquote";
  static constexpr const char* TOUCHBAR_CODE_ID = "com.tolvenhart.radodora.touchBarItem.code";
  static constexpr const char* TOUCHBAR_INLINECODE_ID =
      "com.tolvenhart.radodora.touchBarItem.inlinecode";
  static constexpr const char* TOUCHBAR_IMAGE_ID = "com.tolvenhart.radodora.touchBarItem.image";
  static constexpr const char* TOUCHBAR_COMMENT_ID = "com.tolvenhart.radodora.touchBarItem.comment";
  static constexpr const char* TOUCHBAR_TABLE_ID = "com.tolvenhart.radodora.touchBarItem.table";
  static constexpr const char* TOUCHBAR_LOREM_ID = "com.tolvenhart.radodora.touchBarItem.lorem";

  virtual ~TouchbarEdit() = default;

  // The editor's bar: the other-items proxy, then Headings, Text Style, Link, Image, Blockquote
  // and Text Tools.
  std::shared_ptr<platform::appkit::TouchBar> make_touch_bar();
  // A new item for one of the bar's identifiers; none for any other.
  std::shared_ptr<platform::appkit::TouchBarItem> touch_bar_make_item_for_identifier(
      const std::string& identifier);

  // ---- Sharing ----
  // What a sharing item offers: the content area's content to share (the editor's text, its
  // selection when there is one, while a note is edited).
  std::vector<platform::appkit::SharingItem> items_for_sharing_service_picker_touch_bar_item();
};
