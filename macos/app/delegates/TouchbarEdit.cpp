/*
 * Builds the editor's touch bar from a fixed table that maps an identifier to an item's kind,
 * look, action and label. The bar itself holds only identifiers and a callback; when the callback
 * is asked for one, the factory looks it up in the table and makes a fresh item. A popover gets an
 * inner bar that uses the same factory, so the buttons inside come from the same table as those on
 * the main bar. Sharing content is passed through from the sharing delegate.
 */
#include "macos/app/delegates/TouchbarEdit.h"

#include <vector>

#include "macos/app/delegates/SharingServiceDelegate.h"

namespace ak = platform::appkit;

namespace {

using Kind = ak::TouchBarItem::Kind;

// One row of the item table. Text that does not apply to a row is an empty string, not null.
struct Recipe {
  const char* identifier;
  Kind kind;
  const char* title;  // a titled button
  const char* image;  // an image button, or a popover's collapsed image
  const char* action;
  const char* label;
  // The identifiers shown inside a popover, in order; empty for buttons. Each one needs a row of
  // its own, or the factory returns null for it.
  std::vector<const char*> popover_items;
};

// The table is built on the first call and then shared by reference. Identifiers must be unique,
// because the lookup stops at the first match.
const std::vector<Recipe>& recipes() {
  using T = TouchbarEdit;
  static const std::vector<Recipe> all{
      {T::TOUCHBAR_HEADING_POPOVER_ID, Kind::Popover, "", "NSTouchBarListViewTemplate", "",
       "Headings",
       {T::TOUCHBAR_HEADING_H1_ID, T::TOUCHBAR_HEADING_H2_ID, T::TOUCHBAR_HEADING_H3_ID,
        T::TOUCHBAR_HEADING_H4_ID, T::TOUCHBAR_HEADING_H5_ID, T::TOUCHBAR_HEADING_H6_ID}},
      {T::TOUCHBAR_HEADING_H1_ID, Kind::Button, "# h1", "", "formatHeading1:", "Heading 1", {}},
      {T::TOUCHBAR_HEADING_H2_ID, Kind::Button, "## h2", "", "formatHeading2:", "Heading 2", {}},
      {T::TOUCHBAR_HEADING_H3_ID, Kind::Button, "### h3", "", "formatHeading3:", "Heading 3", {}},
      {T::TOUCHBAR_HEADING_H4_ID, Kind::Button, "#### h4", "", "formatHeading4:", "Heading 4", {}},
      {T::TOUCHBAR_HEADING_H5_ID, Kind::Button, "##### h5", "", "formatHeading5:", "Heading 5", {}},
      {T::TOUCHBAR_HEADING_H6_ID, Kind::Button, "###### h6", "", "formatHeading6:", "Heading 6",
       {}},
      {T::TOUCHBAR_STYLE_POPOVER_ID, Kind::Popover, "", "textstyle", "", "Text Style",
       {T::TOUCHBAR_STRONG_ID, T::TOUCHBAR_EMPHASIS_ID, T::TOUCHBAR_STRIKETHROUGH_ID}},
      {T::TOUCHBAR_STRONG_ID, Kind::Button, "", "NSTouchBarTextBoldTemplate", "formatBold:",
       "Strong", {}},
      {T::TOUCHBAR_EMPHASIS_ID, Kind::Button, "", "NSTouchBarTextItalicTemplate", "formatItalic:",
       "Emphasis", {}},
      {T::TOUCHBAR_STRIKETHROUGH_ID, Kind::Button, "", "NSTouchBarTextStrikethroughTemplate",
       "formatStrikethrough:", "Strikethrough", {}},
      {T::TOUCHBAR_TOOLS_POPOVER_ID, Kind::Popover, "", "TextToolsTemplate", "", "Text Tools",
       {T::TOUCHBAR_CODE_ID, T::TOUCHBAR_INLINECODE_ID, T::TOUCHBAR_COMMENT_ID,
        T::TOUCHBAR_TABLE_ID, T::TOUCHBAR_LOREM_ID, T::TOUCHBAR_LINK_ID, T::TOUCHBAR_IMAGE_ID,
        T::TOUCHBAR_BLOCKQUOTE_ID}},
      {T::TOUCHBAR_LINK_ID, Kind::Button, "", "link", "formatLink:", "Link", {}},
      {T::TOUCHBAR_BLOCKQUOTE_ID, Kind::Button, "\u275D", "", "formatBlockquote:", "Blockquote",
       {}},
      {T::TOUCHBAR_CODE_ID, Kind::Button, "", "code", "formatCodeBlock:", "Code", {}},
      {T::TOUCHBAR_INLINECODE_ID, Kind::Button, "", "InlineCodeTemplate", "formatInlineCode:",
       "Inline Code", {}},
      {T::TOUCHBAR_IMAGE_ID, Kind::Button, "", "image", "formatImage:", "Image", {}},
      {T::TOUCHBAR_COMMENT_ID, Kind::Button, "", "comment", "formatComment:", "Comment", {}},
      {T::TOUCHBAR_TABLE_ID, Kind::Button, "", "table", "formatInsertTable:", "Table", {}},
      {T::TOUCHBAR_LOREM_ID, Kind::Button, "Lorem", "", "formatLorem:", "Lorem", {}},
  };
  return all;
}

}  // namespace

// The callback holds a bare pointer to this object, so the object must outlive the bar and the
// popover bars made through it.
std::shared_ptr<ak::TouchBar> TouchbarEdit::make_touch_bar() {
  auto bar = std::make_shared<ak::TouchBar>();
  bar->make_item = [this](const std::string& id) { return touch_bar_make_item_for_identifier(id); };
  bar->customization_identifier = TOUCHBAR_EDIT_ID;
  // The order here is the order on the bar. Link, Image and Blockquote stand here directly and
  // also inside the Text Tools popover; each place asks the factory for its own item.
  bar->default_item_identifiers = {ak::kTouchBarItemIdentifierOtherItemsProxy,
                                   TOUCHBAR_HEADING_POPOVER_ID,
                                   TOUCHBAR_STYLE_POPOVER_ID,
                                   TOUCHBAR_LINK_ID,
                                   TOUCHBAR_IMAGE_ID,
                                   TOUCHBAR_BLOCKQUOTE_ID,
                                   TOUCHBAR_TOOLS_POPOVER_ID};
  // Names all twenty rows of the table, so a button that normally sits inside a popover, such as
  // Heading 1, can also be put on the bar by itself. A new row has to be added here as well before
  // users can choose it.
  bar->customization_allowed_item_identifiers = {
      TOUCHBAR_STYLE_POPOVER_ID, TOUCHBAR_STRONG_ID,     TOUCHBAR_EMPHASIS_ID,
      TOUCHBAR_STRIKETHROUGH_ID, TOUCHBAR_TOOLS_POPOVER_ID, TOUCHBAR_LINK_ID,
      TOUCHBAR_BLOCKQUOTE_ID,    TOUCHBAR_CODE_ID,       TOUCHBAR_INLINECODE_ID,
      TOUCHBAR_IMAGE_ID,         TOUCHBAR_COMMENT_ID,    TOUCHBAR_TABLE_ID,
      TOUCHBAR_LOREM_ID,         TOUCHBAR_HEADING_POPOVER_ID, TOUCHBAR_HEADING_H1_ID,
      TOUCHBAR_HEADING_H2_ID,    TOUCHBAR_HEADING_H3_ID, TOUCHBAR_HEADING_H4_ID,
      TOUCHBAR_HEADING_H5_ID,    TOUCHBAR_HEADING_H6_ID};
  return bar;
}

// Searches the table from the top. The heading popover's identifier, for example, gives an item
// whose inner bar lists six identifiers; asking that inner bar for the first one comes back here
// and gives the "# h1" button with the action formatHeading1:.
std::shared_ptr<ak::TouchBarItem> TouchbarEdit::touch_bar_make_item_for_identifier(
    const std::string& identifier) {
  for (const Recipe& recipe : recipes()) {
    // The left side is a std::string, so this compares the characters and not the pointers.
    if (identifier != recipe.identifier) continue;
    auto item = std::make_shared<ak::TouchBarItem>();
    item->identifier = recipe.identifier;
    item->kind = recipe.kind;
    item->title = recipe.title;
    item->image = recipe.image;
    item->action = recipe.action;
    item->customization_label = recipe.label;
    // Only the identifiers are filled in now. The inner buttons are made when the inner bar's own
    // callback is called.
    if (recipe.kind == Kind::Popover) {
      item->popover_bar = std::make_shared<ak::TouchBar>();
      item->popover_bar->make_item = [this](const std::string& id) {
        return touch_bar_make_item_for_identifier(id);
      };
      for (const char* inner : recipe.popover_items)
        item->popover_bar->default_item_identifiers.emplace_back(inner);
    }
    return item;
  }
  return nullptr;
}

// Called on the class, since this type does not derive from the sharing delegate.
std::vector<ak::SharingItem> TouchbarEdit::items_for_sharing_service_picker_touch_bar_item() {
  return SharingServiceDelegate::content_to_share();
}
