// What each kind of row shows (icon, tint, alias button and its entries, editability, the name as
// written), names in the dark appearance, the geometry of a cell, and cells made for visible rows
// only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>

#include <filesystem>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/views/OutlineDataCellView.h"
#include "macos/app/views/OutlineSourceCellView.h"
#include "macos/app/views/OutlineSourceRowView.h"
#include "macos/app/views/layouts/OutlineSourceCellLayout.h"
#include "macos/app/views/layouts/OutlineSourceRowLayout.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/PopUpButton.h"
#include "tests/macos/app/SidebarTest.h"
#include "tests/support/ColourPixels.h"

namespace sidebar_test {
namespace {

namespace fs = std::filesystem;
using SidebarCells = SidebarTest;

// Which picture an image shows: a symbol's file name, or the desktop icon's names.
std::string picture(const std::shared_ptr<ak::Image>& image) {
  // A null image yields "none", which contains no expected icon name, so a cell without an icon
  // fails the comparison instead of crashing the test.
  if (!image) return "none";
  const std::string& source = image->source_name();
  // Cuts a path down to its last part: "symbols/nosign.svg" gives "nosign.svg". A name without a
  // slash comes back whole.
  const auto slash = source.find_last_of('/');
  return slash == std::string::npos ? source : source.substr(slash + 1);
}

// The tint alone is not enough: an image still marked as a template is reported as not tinted. A
// null image or one without a tint gives false before anything is dereferenced.
bool is_error_tinted(const std::shared_ptr<ak::Image>& image) {
  return image && image->tint() && *image->tint() == SidebarDelegate::ERROR_TINT() &&
         !image->is_template();
}

// One case of the table: a node and what its cell must show. The fields face, face_tinted, entries
// and tooltips are compared only when alias_button is true, so cases without a button leave them
// empty. Entries and tooltips run in parallel, one of each per menu item.
struct Kind {
  const char* label;
  NodePtr node;
  std::string icon;  // what `picture` gives, or a fragment of it
  bool icon_tinted;
  bool alias_button;  // shown
  std::string face;   // the button's symbol
  bool face_tinted;
  std::vector<std::string> entries;   // titles of the alias menu
  std::vector<std::string> tooltips;  // their tool tips
  bool editable;
  std::string text;
};

// Builds one node of each kind in a single source, reloads once, then compares every cell with its
// table entry. The order matters: aliases and the outside file are made while their targets exist,
// and the targets are deleted before the reload, so the cells are built from the final state on
// disk.
TEST_F(SidebarCells, EachKindOfItemShowsWhatItIs) {
  auto source = add_source("Kinds");
  auto root = source->root_collection();
  auto plain = note(root, "Plain");
  auto fixed = note(root, "Fixed");
  fixed->set_value("is_readonly", pf::Value(true));
  auto original = note(root, "Original");
  auto linked = original->create_alias(root);
  auto lost_original = note(root, "Lost");
  auto orphan = lost_original->create_alias(root);
  // Only the file goes; the alias made from it stays in the tree and must show the error icon and
  // a tinted, empty alias button.
  fs::remove(*lost_original->absolute_path());
  auto many = note(root, "Many");
  auto a = folder(root, "A");
  auto b = folder(root, "B");
  // Two aliases sit in folders and one beside the original, so the tool tips must tell them apart
  // by path. The menu is expected in this order of creation.
  auto alias1 = many->create_alias(a);
  auto alias2 = many->create_alias(b);
  auto alias3 = many->create_alias(root);
  auto markup = note(root, "<b>x</b>");
  const std::string outside = radodora::testing::fixture_folder("Outside") + "/gone.md";
  radodora::testing::write_file(outside, "x\n");
  auto opened = data_source().create_open_file(pf::Url::file_url(outside));
  ASSERT_TRUE(opened);
  // The node was made while the file existed, so what is tested is a file that vanished after
  // being opened.
  fs::remove(outside);
  sidebar().reload_sidebar_data();

  // Tool tips start with the source's name and go on with the path inside it: the alias in folder
  // A reads "Kinds : A/" and its file name.
  const std::string kinds = "Kinds : ";
  const std::vector<Kind> table = {
      {"ordinary", plain, "text-", false, false, "", false, {}, {}, true, "Plain"},
      {"read-only", fixed, "text-", false, false, "", false, {}, {}, false, "Fixed"},
      {"alias of an existing note", linked, "text-", false, true,
       "arrowshape.turn.up.right.circle.fill.svg", false, {"Original"}, {kinds + "Original.md"},
       true, linked->name().value_or("")},
      {"alias whose original is gone", orphan, "nosign.svg", true, true,
       "arrowshape.turn.up.right.circle.fill.svg", true, {}, {}, true, orphan->name().value_or("")},
      {"original of three aliases", many, "text-", false, true,
       "arrowshape.turn.up.left.2.circle.fill.svg", false,
       {alias1->name().value_or(""), alias2->name().value_or(""), alias3->name().value_or("")},
       {kinds + "A/" + alias1->filename(), kinds + "B/" + alias2->filename(),
        kinds + alias3->filename()},
       true, "Many"},
      {"inbox", special("inbox"), "tray.fill.svg", false, false, "", false, {}, {}, true, "Inbox"},
      {"spark file", special("spark_file"), "sparkles.rectangle.stack.svg", false, false, "", false,
       {}, {}, true, "Spark File"},
      {"documentation", special("documentation"), "info.circle.svg", false, false, "", false, {},
       {}, false, special("documentation")->name().value_or("")},
      {"open files", special("open_files"), "square.stack.svg", false, false, "", false, {}, {},
       true, "Open Files"},
      {"a file opened from outside that is gone", opened, "nosign.svg", true, false, "", false, {},
       {}, true, "gone"},
      {"a name that looks like markup", markup, "text-", false, false, "", false, {}, {}, true,
       markup->name().value_or("")},
  };
  // The slash in the title becomes a dash in the note's name, while the angle brackets stay. The
  // cell must show that text literally, not as formatting.
  EXPECT_EQ(markup->name(), "<b>x<-b>");
  for (const auto& k : table) {
    SCOPED_TRACE(k.label);
    // A failed ASSERT leaves the whole test, so later cases go unchecked; the EXPECT lines below
    // let the loop carry on.
    ASSERT_TRUE(k.node);
    auto c = data_cell(k.node);
    ASSERT_TRUE(c);
    const auto icon = c->image_view()->image();
    // A substring search, so "text-" accepts any icon whose file name contains it, while a full
    // name such as "nosign.svg" must appear whole.
    EXPECT_NE(picture(icon).find(k.icon), std::string::npos) << picture(icon);
    EXPECT_EQ(is_error_tinted(icon), k.icon_tinted);
    const auto button = c->alias_btn();
    EXPECT_EQ(!button->is_hidden(), k.alias_button);
    if (k.alias_button) {
      EXPECT_FALSE(button->uses_item_from_menu());
      EXPECT_EQ(picture(button->face_image()), k.face);
      EXPECT_EQ(is_error_tinted(button->face_image()), k.face_tinted);
      EXPECT_EQ(button->face_title(), "");
      std::vector<std::string> titles, tips;
      for (const auto& e : button->menu()->item_array()) {
        titles.push_back(e->title());
        tips.push_back(e->tool_tip());
        // Without a target of its own, an action in AppKit is looked up along the responder chain,
        // so the entry holds no pointer to its receiver.
        EXPECT_EQ(e->action(), "show_aliased:");
        EXPECT_EQ(e->target(), nullptr);
      }
      // Comparing whole vectors checks number and order too. For the alias whose original is gone
      // both are empty, though its button is shown.
      EXPECT_EQ(titles, k.entries);
      EXPECT_EQ(tips, k.tooltips);
      EXPECT_FALSE(button->menu()->shows_state_column());
    }
    EXPECT_EQ(c->text_field()->is_editable(), k.editable);
    EXPECT_EQ(c->text_field()->string_value(), k.text);
    // The stored string and the drawn text are compared separately; the markup case would differ
    // here if the field interpreted tags.
    EXPECT_EQ(c->text_field()->displayed_text(), k.text);
  }

  // An alias entry goes to its note, found by identity after a reload as well.
  auto entry = data_cell(many)->alias_btn()->menu()->item_at_index(1);
  // The entry was taken from the menu before this reload and is chosen after it, so it must still
  // lead to the right note although the cells have been requested anew.
  sidebar().reload_sidebar_data();
  // Replaces the interactive menu with a fixed choice: the runner ignores the menu it is given and
  // returns the entry at index 1, which belongs to alias2.
  ak::Menu::set_runner_for_testing([&](ak::Menu&) { return entry; });
  data_cell(many)->alias_btn()->perform_click();
  EXPECT_EQ(delegate().selected_item(), alias2);
}

// Checks the same note's name colour before and after the preference changes, along with the
// appearance of the outline and its scroller.
TEST_F(SidebarCells, NamesTurnWhiteWhenTheDarkAppearanceIsChosen) {
  auto source = add_source("Appearance");
  auto n = note(source->root_collection(), "Note");
  sidebar().reload_sidebar_data();
  auto light = data_cell(n)->text_field()->text_color();
  ASSERT_TRUE(light);
  EXPECT_EQ(light->system_name(), "controlTextColor");
  EXPECT_FALSE(sidebar().view()->effective_appearance_name().empty());
  EXPECT_FALSE(ak::is_dark_appearance(outline().effective_appearance_name()));

  // The preference is stored before the notification goes out, and pending Qt events are then run,
  // so work queued by the change is finished before the checks read the result.
  Preferences::set_dark_theme(pf::Value(true));
  App::notification_center().post("PrefAppearanceChanged");
  QApplication::processEvents();
  EXPECT_TRUE(ak::is_dark_appearance(outline().effective_appearance_name()));
  ASSERT_TRUE(sidebar().scroll_view()->vertical_scroller_appearance());
  EXPECT_TRUE(ak::is_dark_appearance(*sidebar().scroll_view()->vertical_scroller_appearance()));
  // Every row was made again, names in white; source rows keep their own colour.
  auto dark = data_cell(n)->text_field()->text_color();
  ASSERT_TRUE(dark);
  EXPECT_EQ(ak::qcolor(*dark), QColor(Qt::white));
  // White is set here as a plain colour, not as a named system colour like the one used in the
  // light appearance.
  EXPECT_TRUE(dark->system_name().empty());
  EXPECT_FALSE(cell(source->root_collection())->text_field()->text_color());
}

// Fixes the cell's columns: icon from 0 to 20, name from 24 to 24 short of the right edge, button
// in the last 24. At width 300 the name runs from 24 to 276.
TEST_F(SidebarCells, TheNameFieldIsCentredBetweenIconAndAliasButton) {
  auto source = add_source("Geometry");
  auto n = note(source->root_collection(), "A note with a long name");
  // At 48 the two margins of 24 meet and the name field is exactly 0 wide; any narrower and these
  // sums would ask for a negative width.
  for (double width : {48.0, 300.0}) {
    // The expected frames are the same in both passes: hiding the button does not hand its space
    // to the name.
    for (bool with_button : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + (with_button ? " with button" : " without"));
      // The cell is requested directly from the delegate, which gives a new view each time, so the
      // changed width and hidden state do not carry over to the next pass.
      auto c = std::dynamic_pointer_cast<OutlineDataCellView>(delegate().cell_for_node(n));
      ASSERT_TRUE(c);
      c->alias_btn()->set_hidden(!with_button);
      c->set_frame(ak::Rect(0, 0, width, 26));
      // Frames are read only after this call, which settles the subviews for the size just set.
      c->layout_subtree_if_needed();
      const auto image = c->image_view()->frame();
      const auto text = c->text_field()->frame();
      const auto button = c->alias_btn()->frame();
      EXPECT_DOUBLE_EQ(image.origin.x, 0);
      EXPECT_DOUBLE_EQ(image.size.width, 20);
      // The icon shares the name field's top and height, so both stay centred on the same line.
      EXPECT_DOUBLE_EQ(image.origin.y, text.origin.y);
      EXPECT_DOUBLE_EQ(image.size.height, text.size.height);
      EXPECT_DOUBLE_EQ(text.origin.x, 24);
      EXPECT_DOUBLE_EQ(text.origin.x + text.size.width, width - 24);
      // Half of the height of 26 is 13; the half point of tolerance allows for a text height that
      // does not divide evenly.
      EXPECT_NEAR(text.origin.y + text.size.height / 2, 13, 0.5);
      EXPECT_DOUBLE_EQ(button.origin.x, width - 24);
      EXPECT_DOUBLE_EQ(button.origin.x + button.size.width, width);
      EXPECT_DOUBLE_EQ(button.origin.y, 0);
      EXPECT_DOUBLE_EQ(button.size.height, 26);
      // Subviews back to front: icon, name, button; the name is cut with an ellipsis.
      ASSERT_EQ(c->subviews().size(), 3u);
      EXPECT_EQ(c->subviews()[0], c->image_view());
      EXPECT_EQ(c->subviews()[1], c->text_field());
      EXPECT_EQ(c->subviews()[2], c->alias_btn());
      EXPECT_EQ(c->text_field()->line_break_mode(), ak::LineBreakMode::TruncatingTail);
      EXPECT_EQ(c->alias_btn()->arrow_position(), ak::PopUpArrowPosition::NoArrow);
      EXPECT_FALSE(c->alias_btn()->is_bordered());
    }
  }
  // Two requests for one row's cell give two views.
  EXPECT_NE(delegate().cell_for_node(n), delegate().cell_for_node(n));
}

// A name being edited draws an emoji typed into it in colour, as the row draws it once named:
// the text fonts' outline glyphs for many emoji (U+1F600 is in DejaVu Sans) would come first.
TEST_F(SidebarCells, AnEmojiTypedIntoTheNameBeingEditedIsDrawnInColour) {
  auto source = add_source("Emoji");
  auto n = note(source->root_collection(), "Note");
  sidebar().reload_sidebar_data();
  auto field = start_renaming(n);
  ASSERT_TRUE(field) << "the name is being edited";
  QLineEdit* edit = field->line_edit();
  edit->end(false);  // the caret after the name, nothing selected
  radodora::testing::type_text(edit, " ");
  // The baseline is counted with the space already typed, so colour the field shows without the
  // emoji is not credited to it.
  const int plain = radodora::testing::colour_pixels(edit->grab().toImage());
  radodora::testing::type_text(edit, QString::fromUtf8("\xF0\x9F\x98\x80"));
  // Confirms the four UTF-8 bytes arrived as one character after the space, so a failed pixel
  // count below points to drawing and not to typing.
  ASSERT_EQ(edit->text().toStdString(), "Note \xF0\x9F\x98\x80");
  EXPECT_GT(radodora::testing::colour_pixels(edit->grab().toImage()), plain + 20);
  // Typed before it, the picture moves on and stays in colour.
  edit->home(false);
  radodora::testing::type_text(edit, "A ");
  EXPECT_GT(radodora::testing::colour_pixels(edit->grab().toImage()), plain + 20);
  // Escape drops the edit: the field held the longer text, yet the note keeps its old name.
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(field->is_editing());
  EXPECT_EQ(n->name(), "Note");
}

// The other source cell: a name field inset 5 and 50 from the sides and 15 from the top, and the
// 40-by-20 "Show" button 8 from the right and 5 above the bottom, at any width.
TEST_F(SidebarCells, TheSourceCellLaysOutItsNameAndButton) {
  // At width 120 the name spans 5 to 70 and the button 72 to 112; at 300 they span 5 to 250 and
  // 252 to 292. The gap of 2 stays the same.
  for (double width : {120.0, 300.0}) {
    SCOPED_TRACE(width);
    auto c = OutlineSourceCellView::make();
    // The layout receives the cell under the key "root" and fills it in build(). The test keeps no
    // reference to the layout, so the cell's subviews must remain usable without one held here.
    std::make_shared<OutlineSourceCellLayout>(
        pf::Dictionary{{"root", pf::Value(std::static_pointer_cast<pf::Object>(c))}})
        ->build();
    ASSERT_TRUE(c->text_field());
    ASSERT_TRUE(c->show_hide_button());
    c->set_frame(ak::Rect(0, 0, width, 40));
    c->layout_subtree_if_needed();
    const auto text = c->text_field()->frame();
    const auto button = c->show_hide_button()->frame();
    EXPECT_DOUBLE_EQ(text.origin.x, 5);
    EXPECT_DOUBLE_EQ(text.origin.x + text.size.width, width - 50);
    EXPECT_DOUBLE_EQ(text.origin.y, 15);
    EXPECT_DOUBLE_EQ(text.origin.y + text.size.height, 40);
    EXPECT_DOUBLE_EQ(button.size.width, 40);
    EXPECT_DOUBLE_EQ(button.size.height, 20);
    EXPECT_DOUBLE_EQ(button.origin.x + button.size.width, width - 8);
    EXPECT_DOUBLE_EQ(button.origin.y + button.size.height, 40 - 5);
    EXPECT_FALSE(c->text_field()->is_editable());
    EXPECT_FALSE(c->text_field()->is_selectable());
    EXPECT_DOUBLE_EQ(c->text_field()->font_size(), 14);
    ASSERT_TRUE(c->text_field()->background_color());
    // A background colour is present but fully transparent, which is different from having none.
    EXPECT_EQ(c->text_field()->background_color()->alpha_component(), 0);
    EXPECT_EQ(c->show_hide_button()->title(), "Show");
    EXPECT_FALSE(c->show_hide_button()->is_bordered());
    EXPECT_DOUBLE_EQ(c->show_hide_button()->font_size(), 11);
  }
  auto row = OutlineSourceRowView::make();
  std::make_shared<OutlineSourceRowLayout>(
      pf::Dictionary{{"root", pf::Value(std::static_pointer_cast<pf::Object>(row))}})
      ->build();
  ASSERT_EQ(row->subviews().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<ak::Button>(row->subviews()[0]));
  EXPECT_EQ(OutlineSourceRowLayout::ROW_HEIGHT, 40);
  EXPECT_DOUBLE_EQ(OutlineSourceRowLayout::BACKGROUND_COLOR_LIGHT().alpha_component(), 0.3);
  EXPECT_DOUBLE_EQ(OutlineSourceRowLayout::BACKGROUND_COLOR_DARK().alpha_component(), 0.7);
}

// Counts the cells the delegate makes, first when a folder of 400 notes is expanded and then when
// the outline jumps to its end. Neither step may make more cells than there are rows in view.
TEST_F(SidebarCells, CellsAreMadeForVisibleRowsOnly) {
  auto source = add_source("Many Notes");
  const std::string dir = *source->collection_folder_path() + "/Big";
  fs::create_directories(dir);
  for (int i = 0; i < 400; ++i)
    radodora::testing::write_file(dir + "/Note " + std::to_string(i) + ".md", "x\n");
  // The notes were written straight to disk, so the collection has to read its folder again before
  // the outline reloads from it.
  source->root_collection()->refresh(std::nullopt);
  sidebar().reload_sidebar_data();
  auto big = source->root_collection()->children().front();
  // Taken after the reload, so cells made for the collapsed outline are not counted against the
  // expansion.
  const int64_t before = delegate().cell_views_made();
  // Called for its effect, not its result: the parents must be open before the folder has a row to
  // expand.
  outline().row_for_item_expand_parents(big);
  outline().expand_item(big);
  ASSERT_GT(outline().number_of_rows(), 400);
  const auto [first, last] = outline().rows_in_visible_rect();
  // Both ends of the range are included: rows 0 to 19 make 20.
  const int64_t visible = last - first + 1;
  // Keeps the next check meaningful: if the view were tall enough for hundreds of rows, making a
  // cell for each would pass.
  EXPECT_LT(visible, 40);
  EXPECT_LE(delegate().cell_views_made() - before, visible);
  // Scrolling to the end makes the rows that come into sight, not the ones passed.
  const int64_t scrolled_from = delegate().cell_views_made();
  // Rows count from zero, so the last is one less than their number.
  outline().scroll_row_to_visible(outline().number_of_rows() - 1);
  EXPECT_LE(delegate().cell_views_made() - scrolled_from, visible);
}

}  // namespace
}  // namespace sidebar_test
