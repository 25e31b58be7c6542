/*
 * Builds the General pane: layout() adds the elements, and klass() registers for each of them a
 * style of the same name that sets its properties and constraints. Rows hang from one another
 * through row_label(), which places a label below a named element, and the controls of a row then
 * follow their label from left to right. The order on screen thus comes from these links and not
 * from the order of the add() calls. The root is sized last in that chain, below the media access
 * note and around the widest of three elements.
 */
#include "macos/app/views/layouts/PreferencesGeneralLayout.h"

#include "libs/diruzirev/Constraint.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/views/NSLabel.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Stepper.h"
#include "platform/appkit/View.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

constexpr int64_t kRightTextAlignment = static_cast<int64_t>(ak::TextAlignment::Right);
constexpr int64_t kSwitchButton = static_cast<int64_t>(ak::Button::Type::Switch);
// The platform's textured rounded bezel.
constexpr int64_t kTexturedRoundedBezelStyle = 11;

using PreferencesPaneStyle::system_font;

// A null image becomes an empty Value, so a symbol that is not found reaches send() as no value
// and not as an object holding a null pointer.
pf::Value image_value(const std::shared_ptr<ak::Image>& image) {
  return image ? pf::Value(std::static_pointer_cast<pf::Object>(image)) : pf::Value();
}

}  // namespace

pf::ClassInfo& PreferencesGeneralLayout::klass() {
  using L = PreferencesGeneralLayout;
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<L>("PreferencesGeneralLayout", DiruziRev::Layout::klass());
    // Names are plain strings here, in layout() and in the constraints, so the compiler does not
    // notice when one of them is misspelt or renamed in one place only.
    DiruziRev::define_style(cls, "root", &L::root_style);
    DiruziRev::define_style(cls, "behaviors_label", &L::behaviors_label_style);
    DiruziRev::define_style(cls, "miniview_scroll_checkbox", &L::miniview_scroll_checkbox_style);
    DiruziRev::define_style(cls, "sparks_append_top_checkbox",
                            &L::sparks_append_top_checkbox_style);
    DiruziRev::define_style(cls, "html_theme_label", &L::html_theme_label_style);
    DiruziRev::define_style(cls, "html_theme_menu", &L::html_theme_menu_style);
    DiruziRev::define_style(cls, "html_theme_button", &L::html_theme_button_style);
    DiruziRev::define_style(cls, "html_theme_duplicate_button",
                            &L::html_theme_duplicate_button_style);
    DiruziRev::define_style(cls, "editor_theme_label", &L::editor_theme_label_style);
    DiruziRev::define_style(cls, "editor_theme_menu", &L::editor_theme_menu_style);
    DiruziRev::define_style(cls, "editor_theme_button", &L::editor_theme_button_style);
    DiruziRev::define_style(cls, "editor_theme_duplicate_button",
                            &L::editor_theme_duplicate_button_style);
    DiruziRev::define_style(cls, "editor_max_width_label", &L::editor_max_width_label_style);
    DiruziRev::define_style(cls, "editor_max_width_field", &L::editor_max_width_field_style);
    DiruziRev::define_style(cls, "editor_max_width_stepper", &L::editor_max_width_stepper_style);
    DiruziRev::define_style(cls, "media_access_label", &L::media_access_label_style);
    DiruziRev::define_style(cls, "media_access_menu", &L::media_access_menu_style);
    DiruziRev::define_style(cls, "media_access_extra", &L::media_access_extra_style);
    DiruziRev::define_style(cls, "font_panel_label", &L::font_panel_label_style);
    DiruziRev::define_style(cls, "font_panel_example_label", &L::font_panel_example_label_style);
    DiruziRev::define_style(cls, "font_panel_button", &L::font_panel_button_style);
    return cls;
  }();
  return c;
}

void PreferencesGeneralLayout::layout() {
  root(sym("root"), {}, [this] {
    add(NSLabel::klass(), sym("behaviors_label"));
    add(ak::Button::klass(), sym("miniview_scroll_checkbox"));
    add(ak::Button::klass(), sym("sparks_append_top_checkbox"));
    add(NSLabel::klass(), sym("html_theme_label"));
    add(ak::PopUpButton::klass(), sym("html_theme_menu"));
    add(ak::Button::klass(), sym("html_theme_button"));
    add(ak::Button::klass(), sym("html_theme_duplicate_button"));
    add(NSLabel::klass(), sym("editor_theme_label"));
    add(ak::PopUpButton::klass(), sym("editor_theme_menu"));
    add(ak::Button::klass(), sym("editor_theme_button"));
    add(ak::Button::klass(), sym("editor_theme_duplicate_button"));
    // The width row is added before the font row but appears below it, because its label hangs
    // from font_panel_label.
    add(NSLabel::klass(), sym("editor_max_width_label"));
    add(ak::TextField::klass(), sym("editor_max_width_field"));
    add(ak::Stepper::klass(), sym("editor_max_width_stepper"));
    add(NSLabel::klass(), sym("media_access_label"));
    add(ak::PopUpButton::klass(), sym("media_access_menu"));
    add(NSLabel::klass(), sym("media_access_extra"));
    add(NSLabel::klass(), sym("font_panel_label"));
    add(NSLabel::klass(), sym("font_panel_example_label"));
    add(ak::Button::klass(), sym("font_panel_button"));
  });
}

void PreferencesGeneralLayout::root_style() {
  send("autoresizingMask",
       {pf::Value(static_cast<int64_t>(ak::kViewWidthSizable | ak::kViewHeightSizable))});
  constraints([this] {
    // The note is the lowest element of the last row. A row added below it has to take its place
    // here, or the root would end above the new row.
    bottom().equals(sym("media_access_extra"), sym("bottom")).plus(MARGIN);
    // As wide as its widest row: the editor font's example is written in that font, whose name
    // and size can reach past the check box's text.
    right().gte(sym("sparks_append_top_checkbox"), sym("right")).plus(MARGIN);
    // The three bounds hold together, so the one reaching furthest decides. If the checkbox ends
    // at 450, the example at 520 and the note at 430, the root's right edge lies at 520 plus
    // MARGIN or beyond.
    right().gte(sym("font_panel_example_label"), sym("right")).plus(MARGIN);
    right().gte(sym("media_access_extra"), sym("right")).plus(MARGIN);
  });
}

// Passing null for `above` marks the first row: its label starts at the top of the pane and is
// placed in the column without reference to another label. Each later label names the element it
// hangs from and is also tied to behaviors_label, so that the labels share one column.
void PreferencesGeneralLayout::row_label(const std::string& text, const char* above) {
  PreferencesPaneStyle::row_label(*this, text);
  // The block captures the bare pointer and not a copy of the text. Callers pass string literals,
  // which live as long as the program; a pointer into a temporary string could dangle if the block
  // ran later.
  constraints([this, above] {
    if (above)
      top().equals(sym(above), sym("bottom")).plus(VERTICAL_SPACE_BETWEEN_ITEMS);
    else
      top().equals(sym("superview")).plus(25);
    PreferencesPaneStyle::in_label_column(*this, above ? "behaviors_label" : nullptr);
  });
}

void PreferencesGeneralLayout::behaviors_label_style() {
  row_label("Behaviors:", nullptr);
}

void PreferencesGeneralLayout::miniview_scroll_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Allow folder previews to scroll");
  constraints([this] {
    // The checkbox shares the label's bottom edge and sits to its right, so the label decides the
    // height at which the row lies.
    bottom().equals(sym("behaviors_label"), sym("bottom"));
    left().equals(sym("behaviors_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::sparks_append_top_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Add new spark entries to beginning of file");
  constraints([this] {
    top()
        .equals(sym("miniview_scroll_checkbox"), sym("bottom"))
        .plus(VERTICAL_SPACE_BETWEEN_RELATED_ITEMS);
    // The second checkbox has no label of its own and takes its left edge from the same label as
    // the first, which keeps the two aligned.
    left().equals(sym("behaviors_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::html_theme_label_style() {
  // The Behaviors row is two lines high, so this row hangs from the second checkbox. Hanging it
  // from the Behaviors label would put it level with that checkbox or over it.
  row_label("Display Theme:", "sparks_append_top_checkbox");
}

void PreferencesGeneralLayout::html_theme_menu_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  // AppKit takes a font size of 0 to mean the standard system size.
  send("font", {system_font(0)});
  constraints([this] {
    center_y().equals(sym("html_theme_label"));
    left().equals(sym("html_theme_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

// Shared by the two theme rows. `menu` names the pop-up that the button follows: their tops are
// level and the button starts just right of it. As in row_label(), the pointer is captured as it
// is, so a string literal is needed.
void PreferencesGeneralLayout::reveal_button(const std::string& tool_tip, const char* menu) {
  send("setBezelStyle:", {kTexturedRoundedBezelStyle});
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("image", {image_value(SymbolImages::named_image("NSRevealFreestandingTemplate"))});
  send("toolTip", {tool_tip});
  constraints([this, menu] {
    top().equals(sym(menu));
    left().equals(sym(menu), sym("right")).plus(HORIZONTAL_SPACE_BETWEEN_RELATED_ITEMS);
  });
}

// Third control of a theme row: it is centred on the reveal button named by `reveal` and starts to
// its right. The chain is therefore menu, reveal button, duplicate button, and moving the menu
// moves the other two. The tool tip is the same for both themes.
void PreferencesGeneralLayout::duplicate_button(const char* reveal) {
  send("setBezelStyle:", {kTexturedRoundedBezelStyle});
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("image", {image_value(SymbolImages::symbol_image("duplicate"))});
  send("toolTip", {"Create a duplicate of selected theme"});
  constraints([this, reveal] {
    center_y().equals(sym(reveal));
    left().equals(sym(reveal), sym("right")).plus(HORIZONTAL_SPACE_BETWEEN_RELATED_ITEMS);
  });
}

void PreferencesGeneralLayout::html_theme_button_style() {
  // The button is tied to the pop-up of its own row. Naming the other theme's pop-up here would
  // move both this button and the duplicate button that follows it.
  reveal_button("Show the \"Display Theme\" folder in the file manager", "html_theme_menu");
}

void PreferencesGeneralLayout::html_theme_duplicate_button_style() {
  duplicate_button("html_theme_button");
}

void PreferencesGeneralLayout::editor_theme_label_style() {
  // This row hangs from the label above and not from the pop-up, so the distance is counted from
  // the label's bottom edge.
  row_label("Editor Theme:", "html_theme_label");
}

void PreferencesGeneralLayout::editor_theme_menu_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("font", {system_font(0)});
  constraints([this] {
    center_y().equals(sym("editor_theme_label"));
    left().equals(sym("editor_theme_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::editor_theme_button_style() {
  reveal_button("Show the \"Editor Theme\" folder in the file manager", "editor_theme_menu");
}

void PreferencesGeneralLayout::editor_theme_duplicate_button_style() {
  duplicate_button("editor_theme_button");
}

void PreferencesGeneralLayout::editor_max_width_label_style() {
  // Together with the font and media rows this fixes the order: editor theme, editor font, maximum
  // width, media access. To insert a row, give it the element above it and point the next row's
  // label at the new one.
  row_label("Editor Maximum Width:", "font_panel_label");
}

void PreferencesGeneralLayout::editor_max_width_field_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  constraints([this] {
    center_y().equals(sym("editor_max_width_label"));
    left().equals(sym("editor_max_width_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
    // The fixed width keeps the stepper, which follows the field's right edge, in place whatever
    // number the field shows.
    width().equals(75);
  });
}

void PreferencesGeneralLayout::editor_max_width_stepper_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  // The stepper moves between 300 and 10000 in steps of 10, which makes 970 steps from end to end.
  // These limits belong to the stepper; the field beside it is given none here.
  send("minValue", {300});
  send("maxValue", {10000});
  send("increment", {10});
  // Holding the mouse button down keeps the value changing, which matters over so long a range.
  send("autorepeat", {true});
  constraints([this] {
    center_y().equals(sym("editor_max_width_label"));
    left().equals(sym("editor_max_width_field"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::media_access_label_style() {
  row_label("Media Access Folder:", "editor_max_width_label");
}

void PreferencesGeneralLayout::media_access_menu_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("font", {system_font(0)});
  constraints([this] {
    center_y().equals(sym("media_access_label"));
    left().equals(sym("media_access_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::media_access_extra_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("font", {system_font(10)});
  // The line break is part of the text and keeps the note narrow; its right edge is one of the
  // three that bound the root's width.
  send("stringValue", {"Allow access to media files by selecting a folder\n(such as 'Pictures' or "
                       "your home folder)"});
  constraints([this] {
    // The note hangs from the pop-up but takes its left edge from the label, the same reference
    // the pop-up uses, so both start at one point.
    top().equals(sym("media_access_menu"), sym("bottom")).plus(5);
    left().equals(sym("media_access_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::font_panel_label_style() {
  // This row is measured from the reveal button of the editor theme row, so a change to that
  // button's height or position also shifts this row and the two below it.
  row_label("Editor Font:", "editor_theme_button");
}

void PreferencesGeneralLayout::font_panel_example_label_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  // Placeholder text, in the standard font until another value and font are set. The label has no
  // fixed width, so a longer font name pushes the root's right edge outwards.
  send("stringValue", {"font name"});
  send("font", {system_font(0)});
  constraints([this] {
    center_y().equals(sym("font_panel_button"));
    // The row reads label, button, example. The example comes last, so its changing length moves
    // no other control.
    left().equals(sym("font_panel_button"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesGeneralLayout::font_panel_button_style() {
  send("setBezelStyle:", {kTexturedRoundedBezelStyle});
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("title", {"Change Font"});
  send("image", {image_value(SymbolImages::named_image("NSActionTemplate"))});
  send("toolTip", {"Change Font"});
  constraints([this] {
    center_y().equals(sym("font_panel_label"));
    left().equals(sym("font_panel_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}
