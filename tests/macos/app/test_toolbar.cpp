// The main window's toolbar, its menus, sharing and the touch bars, on the assembled window over a
// real library: the items in order and handed out by identifier, the edit-button states step by
// step, the window's title and subtitle, the Back and Headers menus, the theme submenus, sharing
// through a stand-in mail program, and the touch-bar models of the window, the library and the
// editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/delegates/MenuActions.h"
#include "macos/app/delegates/TouchbarEdit.h"
#include "macos/app/delegates/TouchbarMain.h"
#include "macos/app/delegates/TouchbarSidebar.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/SegmentedControl.h"
#include "platform/appkit/SharingServicePicker.h"
#include "platform/appkit/Toolbar.h"
#include "platform/appkit/TouchBar.h"
#include "platform/foundation/FileOperations.h"
#include "tests/macos/app/ContentAreaTest.h"
#include "tests/support/Clipboard.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;
using Fields = AppDelegate::ToolbarFields;

// Both are held as std::string so they can stand in the string lists compared with
// item_identifiers(), and beside the other std::string elements in the loop over identifiers that
// must yield no item.
const std::string kSeparator = ak::kToolbarSidebarTrackingSeparatorItemIdentifier;
const std::string kFlexible = ak::kToolbarFlexibleSpaceItemIdentifier;

// Adds to the content-area fixture what a toolbar test needs: alert messages are collected instead
// of shown, and the app object is registered as the application's responder. Both are set after
// the base SetUp, which prepares the window and library that the helpers below read.
class ToolbarTest : public ContentAreaTest {
 protected:
  void SetUp() override {
    ContentAreaTest::SetUp();
    // Answers 0 to whatever is asked and keeps only the message line. A test that needs the
    // informative text has to install its own interceptor, as the one about a missing mail program
    // does.
    pf::Alerts::set_interceptor([this](const pf::AlertRequest& r) {
      alerts.push_back(r.message);
      return 0;
    });
    ak::ResponderChain::set_application_responder(&app);
  }
  void TearDown() override {
    // Runners installed by the tests capture locals and the fixture by reference, so none may stay
    // installed once the test body is over. This and the responder are cleared before the base
    // class takes down the app they refer to.
    ak::Menu::set_runner_for_testing(nullptr);
    ak::ResponderChain::set_application_responder(nullptr);
    ContentAreaTest::TearDown();
  }

  const Fields& f() { return app.toolbar_fields(); }
  std::vector<std::string> ids() { return app.tool_bar()->item_identifiers(); }
  // The identifiers after the title item.
  std::vector<std::string> after_title() {
    // The list is copied once because the iterator and end() must belong to the same vector. It
    // needs file_title to be among the items. With nothing being edited the result is edit_button,
    // header_button, share_button.
    auto all = ids();
    auto at = std::find(all.begin(), all.end(), "file_title");
    return {at + 1, all.end()};
  }
  // The items a menu lists when it opens (updated as it opens, hidden items left out).
  std::vector<std::shared_ptr<ak::MenuItem>> open_menu(const std::shared_ptr<ak::Menu>& menu) {
    // The update fills the menu as an opening would. The items come back as shared pointers, so a
    // caller may go on using them after a later opening has rebuilt the menu; the Back menu test
    // does so with its third item.
    menu->update(nullptr);
    std::vector<std::shared_ptr<ak::MenuItem>> shown;
    for (const auto& item : menu->item_array())
      if (!item->is_hidden()) shown.push_back(item);
    return shown;
  }
  static std::vector<std::string> titles(const std::vector<std::shared_ptr<ak::MenuItem>>& items) {
    std::vector<std::string> out;
    // A separator is written as "-", so one comparison of string lists checks both the titles and
    // where the separators stand.
    for (const auto& i : items)
      out.push_back(i->is_separator_item() ? "-" : i->title());
    return out;
  }
  // A new note in the first source, listed in the sidebar.
  NodePtr add_note(const std::string& name, const std::string& text) {
    // The order matters: the file must be on disk before the refresh can bring it into the index,
    // and the node must be in the index before the sidebar is reloaded. The result is null when no
    // child carries the name, so callers assert on it before use.
    t::write_file(*one->root_collection()->absolute_path() + "/" + name + ".md", text);
    one->root_collection()->refresh(std::nullopt);
    sidebar().reload_sidebar_data();
    for (const auto& c : one->root_collection()->children())
      if (c->name().value_or("") == name) return c;
    return nullptr;
  }
  // The node's date as the subtitle shows it: its `updated_at`.
  static std::string node_date(const NodePtr& node) {
    // A value that is not a date gives an empty string. Two empty strings would compare equal,
    // which is why the title test first asserts that the note's date is not empty.
    const pf::Value updated = node->value("updated_at");
    return updated.is_date() ? RoridUrov::string_with_style(updated.as_date(),
                                                            pf::DateFormatterStyle::Medium,
                                                            pf::DateFormatterStyle::Medium)
                             : std::string();
  }

  // Messages in the order they came. Nothing here empties the list between two parts of a test, so
  // a test that counts twice has to clear it itself.
  std::vector<std::string> alerts;
};

// The main window made with the compact-title setting on.
class CompactTitleTest : public ToolbarTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp: the window is made there and takes its style from the
    // setting at that moment. Stored afterwards, it would leave the window in the regular style.
    Preferences::set_compact_title_sidebar(pf::Value(true));
    ToolbarTest::SetUp();
  }
};

// What a user sees of the main window's toolbar: the strip's height, the Edit button's height and
// font, the sidebar button's height, and how many item labels show.
struct ToolbarLook {
  // Height of the strips above the content with the menu bar's share taken off, so that it can be
  // compared directly with the toolbar's own height.
  double strip = 0;
  int edit_height = 0;
  double edit_font = 0;
  int sidebar_height = 0;
  size_t labels = 0;
};

// Measures the toolbar in one fixed state, so that two looks taken at different times differ only
// by style. It changes the toolbar on the way: it is put in the show_document state and pending
// events are run, so that the layout has settled before any height is read.
ToolbarLook look_of(AppDelegate& app) {
  app.update_toolbar_edit_btn("show_document");
  QApplication::processEvents();
  const auto& f = app.toolbar_fields();
  ToolbarLook look;
  // strips_height() counts the menu bar too, so the bar's size hint is subtracted, or 0 when the
  // window has no menu bar widget.
  look.strip = app.main_window()->strips_height() -
               (app.main_window()->menu_bar_widget()
                    ? app.main_window()->menu_bar_widget()->sizeHint().height()
                    : 0);
  look.edit_height = f.toolbar_edit_save_btn->widget()->height();
  look.edit_font = f.toolbar_edit_save_btn->widget()->font().pointSizeF();
  look.sidebar_height = f.toolbar_sidebar_btn->widget()->height();
  // isVisibleTo() asks whether a label would show if the toolbar did, so the count also holds
  // while the window itself is not on screen. isVisible() would answer false for every label in
  // that case.
  for (const QWidget* label :
       app.tool_bar()->tool_bar()->findChildren<QWidget*>("toolbar_item_label"))
    if (label->isVisibleTo(app.tool_bar()->tool_bar())) ++look.labels;
  return look;
}

TEST_F(ToolbarTest, WithoutTheCompactTitleSettingTheToolbarHasItsRegularLook) {
  EXPECT_EQ(window().toolbar_style(), ak::kWindowToolbarStyleUnified);
  EXPECT_FALSE(app.tool_bar()->is_compact());
  const ToolbarLook look = look_of(app);
  EXPECT_EQ(look.strip, app.tool_bar()->height());
  EXPECT_GT(look.edit_height, ak::Toolbar::kCompactControlHeight);
  EXPECT_EQ(look.edit_font, QApplication::font().pointSizeF());
  EXPECT_EQ(look.labels, 0u) << "icons only";
}

TEST_F(CompactTitleTest, TheCompactTitleSettingMakesTheToolbarLowerWithSmallControls) {
  EXPECT_EQ(window().toolbar_style(), ak::kWindowToolbarStyleUnifiedCompact);
  EXPECT_TRUE(app.tool_bar()->is_compact());
  const ToolbarLook compact = look_of(app);
  EXPECT_LE(compact.edit_height, ak::Toolbar::kCompactControlHeight);
  EXPECT_LE(compact.sidebar_height, ak::Toolbar::kCompactControlHeight);
  EXPECT_LT(compact.edit_font, QApplication::font().pointSizeF());
  EXPECT_EQ(compact.labels, 0u);
  // The lower toolbar has to give its space to the content: the view's height is the content
  // height less all strips, with none counted twice.
  EXPECT_EQ(window().content_view()->frame().size.height,
            window().content_size().height - window().strips_height());

  // The setting is read when the window is made: turning it off changes nothing until then.
  Preferences::set_compact_title_sidebar(pf::Value(false));
  // The stored setting is now off while the window is still compact, so the same strip height as
  // before shows that the window does not read the setting again.
  const ToolbarLook later = look_of(app);
  EXPECT_EQ(later.strip, compact.strip);
  EXPECT_TRUE(app.tool_bar()->is_compact());

  // The same window in the regular style, side by side.
  window().set_toolbar_style(ak::kWindowToolbarStyleUnified);
  // Only the style changed on this one window, so the strict comparisons below measure the style
  // and not a difference between two windows.
  const ToolbarLook regular = look_of(app);
  EXPECT_LT(compact.strip, regular.strip);
  EXPECT_LT(compact.edit_height, regular.edit_height);
  EXPECT_LT(compact.sidebar_height, regular.sidebar_height);
  EXPECT_LT(compact.edit_font, regular.edit_font);
}

// ---- Items -------------------------------------------------------------------------------------

TEST_F(ToolbarTest, TheToolbarShowsItsItemsInOrderAndHandsOutTheSameItemEveryTime) {
  ASSERT_TRUE(app.tool_bar());
  EXPECT_EQ(app.tool_bar()->identifier(), "main_toolbar");
  EXPECT_EQ(app.tool_bar()->display_mode(), ak::ToolbarDisplayMode::IconOnly);
  EXPECT_FALSE(app.tool_bar()->allows_user_customization());
  EXPECT_EQ(window().toolbar(), app.tool_bar());
  // Nothing shown yet: the disabled layout, Edit left out.
  app.update_toolbar_edit_btn("show_document");
  EXPECT_EQ(ids(), (std::vector<std::string>{"sidebar_button", kSeparator, "back_forward_button",
                                             kFlexible, "file_title", "edit_button",
                                             "header_button", "share_button"}));
  EXPECT_EQ(app.toolbar_default_item_identifiers(), ids());
  auto allowed = ids();
  // Index 6 is the place right after edit_button (0 sidebar, 1 separator, 2 back and forward, 3
  // flexible space, 4 title, 5 edit). This is the order of the allowed list only; while editing,
  // the toolbar shows cancel_button before edit_button.
  allowed.insert(allowed.begin() + 6, "cancel_button");
  EXPECT_EQ(app.toolbar_allowed_item_identifiers(), allowed);

  // Cancel: one object, twice, though not shown.
  auto cancel = app.toolbar_item_for_identifier("cancel_button", false);
  ASSERT_TRUE(cancel);
  // Compares pointers, not contents: the item must be the same object for either value of the
  // second argument, because the edit-button states take it out of the toolbar and put it back.
  EXPECT_EQ(app.toolbar_item_for_identifier("cancel_button", true), cancel);
  // The item's label and the title on its button are separate texts: the label reads "Edit"
  // although the button says "Cancel".
  EXPECT_EQ(cancel->label(), "Edit");
  EXPECT_EQ(cancel->tag(), AppDelegate::TAG_CANCEL_BUTTON);
  EXPECT_EQ(f().toolbar_cancel_btn->title(), "Cancel");
  for (const char* id : {"sidebar_button", "back_forward_button", "file_title", "edit_button",
                         "share_button", "header_button"})
    EXPECT_EQ(app.toolbar_item_for_identifier(id, true), app.toolbar_item_for_identifier(id, false))
        << id;
  // The flexible space and the tracking separator are in the toolbar's list, yet the app makes no
  // item for them and answers null, just as for an unknown or an empty identifier.
  for (const std::string& id : {std::string("live_preview_button"), std::string("unknown"),
                                kFlexible, kSeparator, std::string("")})
    EXPECT_EQ(app.toolbar_item_for_identifier(id, true), nullptr) << id;
  EXPECT_EQ(f().toolbar_item_live_preview_btn, nullptr);

  // The tags, labels and controls of the table.
  struct Row {
    std::shared_ptr<ak::ToolbarItem> item;
    int64_t tag;
    const char* label;
  };
  // The rows are checked against the live items, so the tags and labels are fixed values here. The
  // label also serves as the failure text, which is why a failure for the title item prints
  // nothing after the numbers.
  for (const Row& r : std::vector<Row>{{f().toolbar_item_sidebar_btn, 5, "Sidebar"},
                                       {f().toolbar_item_back_forward_btn, 3, "Back"},
                                       {f().toolbar_item_file_title, 1, ""},
                                       {f().toolbar_item_edit_btn, 2, "Edit"},
                                       {f().toolbar_item_share_btn, 6, "Share"},
                                       {f().toolbar_item_header_btn, 7, "Headers"}}) {
    EXPECT_EQ(r.item->tag(), r.tag) << r.label;
    EXPECT_EQ(r.item->label(), r.label);
  }
  EXPECT_TRUE(f().toolbar_item_back_forward_btn->is_navigational());
  EXPECT_EQ(f().toolbar_back_forward_btn->width_for_segment(0), 24);
  EXPECT_EQ(f().toolbar_back_forward_btn->width_for_segment(1), 24);
  EXPECT_EQ(f().toolbar_back_forward_btn->menu_for_segment(0), f().back_menu);
  EXPECT_EQ(f().toolbar_back_forward_btn->menu_for_segment(1), f().forward_menu);
  EXPECT_TRUE(f().toolbar_share_btn->sends_action_on_mouse_down());
  EXPECT_TRUE(f().toolbar_sidebar_btn->image());
  EXPECT_TRUE(f().toolbar_share_btn->image());
  EXPECT_TRUE(f().toolbar_header_btn->pulls_down());
  EXPECT_FALSE(f().toolbar_header_btn->uses_item_from_menu());
  EXPECT_EQ(f().toolbar_header_btn->arrow_position(), ak::PopUpArrowPosition::NoArrow);
  EXPECT_TRUE(f().toolbar_header_btn->face_image());
  EXPECT_EQ(f().toolbar_header_btn->face_title(), "");
  EXPECT_FALSE(f().toolbar_label->is_editable());
  EXPECT_FALSE(f().toolbar_label->is_selectable());
  EXPECT_EQ(f().toolbar_label->string_value(), "");

  // Built once: building again changes no item or control.
  const auto edit_item = f().toolbar_item_edit_btn;
  // Both pointers are copied before the second build. A reference to the fields would be compared
  // with itself afterwards and could not show a replaced control.
  const auto edit_button = f().toolbar_edit_save_btn;
  app.create_toolbar_items();
  EXPECT_EQ(f().toolbar_item_edit_btn, edit_item);
  EXPECT_EQ(f().toolbar_edit_save_btn, edit_button);

  // The library toggle reaches the main controller.
  const bool collapsed = main->split_view_items().front()->is_collapsed();
  f().toolbar_sidebar_btn->perform_click();
  EXPECT_NE(main->split_view_items().front()->is_collapsed(), collapsed);
  // The title follows the appearance.
  Preferences::set_dark_theme(pf::Value(true));
  // Storing the preference and announcing it are two steps. The label's colour is checked after
  // the announcement, and both appearances are tried so that a colour fixed at creation would fail
  // one of them.
  App::notification_center().post("PrefAppearanceChanged");
  EXPECT_EQ(f().toolbar_label->text_color(), RoridUrov::nscolor("#ddd"));
  Preferences::set_dark_theme(pf::Value(false));
  App::notification_center().post("PrefAppearanceChanged");
  EXPECT_EQ(f().toolbar_label->text_color(), RoridUrov::nscolor("#333"));
}

// ---- The edit-button states --------------------------------------------------------------------

struct Step {
  // The steps run on one toolbar in the order of the table, so a row depends on the rows before
  // it. "disable" expects the title "Save", for instance, only because editing came just before;
  // it does not touch the title itself.
  const char* state;
  std::vector<std::string> after_title;
  const char* button_title;
  bool edit_enabled;
  bool headers_enabled;
  const char* subtitle;  // "date": the note's file time; "": unchanged from before
  bool touch_bar_told;
};

TEST_F(ToolbarTest, TheEditButtonStatesFollowTheirTableStepByStep) {
  auto b = note("B");
  select(b);
  // The main touch bar's Edit button exists, so that being told shows.
  auto* controller = app.window_controller();
  // The touch bar's button exists only once its item has been requested. Until then state updates
  // have nothing to act on, and the rows that expect the touch bar to be told would fail.
  ASSERT_TRUE(controller->touch_bar_make_item_for_identifier(TouchbarMain::TOUCHBAR_EDIT_ID));
  const auto& touch = controller->touchbar_edit_button();
  // show_document, start_editing and disable each come twice in a row at some point: the second
  // time must leave the same list, so no item may be inserted or removed twice. The last row is a
  // misspelt state, which must keep the layout, title and enabled flags that the row before it
  // set.
  const std::vector<Step> steps = {
      {"show_document",
       {"edit_button", "header_button", "share_button"},
       "Edit",
       true,
       true,
       "date",
       true},
      {"show_document",
       {"edit_button", "header_button", "share_button"},
       "Edit",
       true,
       true,
       "date",
       true},
      {"start_editing",
       {"cancel_button", "edit_button", "header_button", "share_button"},
       "Save",
       false,
       false,
       "",
       true},
      {"start_editing",
       {"cancel_button", "edit_button", "header_button", "share_button"},
       "Save",
       false,
       false,
       "",
       true},
      {"document_dirty",
       {"cancel_button", "edit_button", "header_button", "share_button"},
       "Save",
       true,
       false,
       "Edited",
       false},
      {"document_clean",
       {"cancel_button", "edit_button", "header_button", "share_button"},
       "Save",
       false,
       false,
       "date",
       false},
      {"disable", {"header_button", "share_button"}, "Save", false, false, "", true},
      {"disable", {"header_button", "share_button"}, "Save", false, false, "", true},
      {"show_document",
       {"edit_button", "header_button", "share_button"},
       "Edit",
       true,
       true,
       "date",
       true},
      {"shw_document",
       {"edit_button", "header_button", "share_button"},
       "Edit",
       true,
       true,
       "",
       false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(std::to_string(i) + " " + s.state);
    // A mark that shows whether the touch bar was told.
    touch->title = "untold";
    // Reset together with the title, because "disable" leaves hidden set and the next round would
    // then count as told without having been.
    touch->hidden = false;
    // A marker for rows whose subtitle is "": they expect to read "before" again, which tells an
    // untouched subtitle from one that was set to an empty text.
    window().set_subtitle("before");
    const auto before = ids();
    t::LogCapture log;
    app.update_toolbar_edit_btn(s.state, pf::Value(std::static_pointer_cast<pf::Object>(b)));
    EXPECT_EQ(after_title(), s.after_title);
    // The title item stays where it was.
    const auto now = ids();
    // Four items stand before the title (sidebar, separator, back and forward, flexible space).
    // Inserting or removing Cancel and Edit happens behind it, so its index must stay 4 in each
    // state.
    EXPECT_EQ(std::find(now.begin(), now.end(), "file_title") - now.begin(), 4);
    EXPECT_EQ(f().toolbar_edit_save_btn->title(), s.button_title);
    EXPECT_EQ(f().toolbar_item_edit_btn->is_enabled(), s.edit_enabled);
    EXPECT_EQ(f().toolbar_header_btn->is_enabled(), s.headers_enabled);
    const std::string subtitle = std::string(s.subtitle) == "date" ? node_date(b)
                                 : std::string(s.subtitle).empty() ? std::string("before")
                                                                   : std::string(s.subtitle);
    EXPECT_EQ(window().subtitle(), subtitle);
    // Two signs are needed. "disable" hides the touch bar's button and keeps its title, so there
    // the title still reads "untold" and only hidden gives it away; the other states that tell the
    // touch bar overwrite the title.
    const bool told = touch->title != "untold" || touch->hidden;
    EXPECT_EQ(told, s.touch_bar_told);
    const bool misspelt = std::string(s.state) == "shw_document";
    // The capture is made anew in each round, so the count belongs to this step alone: one entry
    // for the misspelt state, none for any valid one.
    EXPECT_EQ(log.count("update_toolbar_edit_btn: invalid state: shw_document"),
              misspelt ? 1u : 0u);
    if (misspelt) {
      EXPECT_EQ(ids(), before);
    }
  }
  // Stopping the editor changes nothing, not even the touch bar.
  touch->title = "untold";
  const auto before = ids();
  app.update_toolbar_edit_btn("stop_editing");
  EXPECT_EQ(ids(), before);
  EXPECT_EQ(touch->title, "untold");
  // A returning item kept its control: the same button object.
  EXPECT_TRUE(f().toolbar_item_edit_btn->view() == f().toolbar_edit_save_btn);
}

TEST_F(ToolbarTest, TheTitleNamesANodesFileAndAPlainTextKeepsTheFileAndSubtitle) {
  auto c = note("C");
  // The subtitle is the time the library stored for the node, not its file's time.
  ASSERT_TRUE(pf::FileOperations::set_modification_time_ns(file_of("C"), 981201600000000000));
  app.update_toolbar_title(pf::Value(std::static_pointer_cast<pf::Object>(c)));
  EXPECT_EQ(app.window_title(), "C.md");
  EXPECT_EQ(app.represented_filename(), file_of("C"));
  ASSERT_FALSE(node_date(c).empty());
  EXPECT_EQ(app.window_subtitle(), node_date(c));
  // The file's time was set to 981201600 seconds after the start of 1970, which is noon UTC on 3
  // February 2001. Had the subtitle been taken from the file, that year would appear in it in any
  // time zone.
  EXPECT_EQ(app.window_subtitle().find("2001"), std::string::npos) << app.window_subtitle();
  // The bytes are an em dash between title and subtitle. "[*]" is Qt's placeholder for the
  // modified mark and must be part of the window title, or Qt has no place to show that the
  // document is edited.
  EXPECT_EQ(window().widget()->windowTitle().toStdString(),
            "C.md \xE2\x80\x94 " + node_date(c) + "[*]");

  auto folder = one->root_collection();
  app.update_toolbar_title(pf::Value(std::static_pointer_cast<pf::Object>(NodePtr(folder))));
  EXPECT_EQ(app.window_title(), "One");
  EXPECT_EQ(app.represented_filename(), *folder->absolute_path());
  EXPECT_EQ(app.window_subtitle(), node_date(folder));

  // A plain text is not a node, so it replaces the title only. Even an empty text leaves the file
  // and the subtitle of the folder shown before.
  app.update_toolbar_title(pf::Value(""));
  EXPECT_EQ(app.window_title(), "");
  EXPECT_EQ(app.represented_filename(), *folder->absolute_path());
  EXPECT_EQ(app.window_subtitle(), node_date(folder));
  // The edited mark stays with a new title.
  window().set_document_edited(true);
  app.update_toolbar_title(pf::Value(std::static_pointer_cast<pf::Object>(c)));
  EXPECT_TRUE(window().is_document_edited());
  window().set_document_edited(false);
}

// ---- Menus
// ---------------------------------------------------------------------------------------

TEST_F(ToolbarTest, TheBackMenuListsTheTwentyNearestEntriesNearestFirstAndGoesStraightToOne) {
  // Indexed by visit % 4, so visit 24 is A, 25 is B, 26 is C and 23 would be D if that place were
  // not taken by the deleted note.
  const std::vector<std::string> names{"A", "B", "C", "D"};
  // The note to be deleted lives in a source of its own, so destroying it leaves the notes A to D
  // in the first source as they are.
  auto gone = std::dynamic_pointer_cast<Note>(
      add_source("Three", {{"Gone.md", "gone\n"}})->root_collection()->children().front());
  ASSERT_TRUE(gone);
  // 26 visits: 25 before the current one. The 3rd, 10th and 17th nearest are the note to be
  // deleted; the others cycle through A to D.
  auto& history = main->web_history();
  std::vector<std::string> expected;  // nearest first, as the menu should list them
  for (int visit = 1; visit <= 26; ++visit) {
    // Counts back from the last visit: visit 26 has nearness 0 and is where the user is, visit 25
    // has nearness 1 and heads the menu. The deleted note falls on visits 23, 16 and 9.
    const int nearness = 26 - visit;  // 0: the current entry
    NodePtr node = (nearness == 3 || nearness == 10 || nearness == 17)
                       ? NodePtr(gone)
                       : NodePtr(note(names[visit % 4]));
    // The visit number is put into the title so that several visits to one note can be told apart
    // in the menu. The entry finds its node by object id, which is why a rename does not break it.
    history.add_item(ak::HistoryItem::make(
        node->object_id_string(), node->name().value_or("") + " " + std::to_string(visit), visit));
  }
  // C is renamed after the visits: the menu keeps the names of the visits.
  ASSERT_TRUE(note("C")->rename("Charlie"));
  gone->destroy();
  Database::save_now();
  // The limit of twenty counts entries before the deleted ones are left out, so the menu holds 17
  // titles and is not filled up from older visits. It begins "B 25", "A 24", then skips visit 23
  // and goes on with "C 22".
  for (int nearness = 1; nearness <= 20; ++nearness) {
    if (nearness == 3 || nearness == 10 || nearness == 17) continue;
    const int visit = 26 - nearness;
    expected.push_back(std::string(1, "ABCD"[visit % 4]) + " " + std::to_string(visit));
  }
  const auto items = open_menu(f().back_menu);
  EXPECT_EQ(titles(items), expected);
  // An opening again rebuilds it.
  EXPECT_EQ(titles(open_menu(f().back_menu)), expected);
  // The Forward menu is empty at the newest entry.
  EXPECT_TRUE(open_menu(f().forward_menu).empty());

  // The third item goes straight to its entry.
  ASSERT_GE(items.size(), 3u);
  // "C 22" by the count above. Its note is called Charlie by now, so the jump also shows that an
  // entry still leads to a renamed note.
  const auto third = items[2];
  ASSERT_TRUE(ak::Menu::send_action_of(*third, f().toolbar_back_forward_btn.get()));
  QApplication::processEvents();
  const auto entry = third->represented_object().object_as<ak::HistoryEntryObject>();
  // The item carries the history entry itself, not just the node's id. With only an id, the visits
  // to one note at 22, 18 and 14 could not be told apart when going to the chosen one.
  ASSERT_TRUE(entry);
  EXPECT_EQ(history.current_item(), entry->entry);
  EXPECT_EQ(history.current_item()->title, expected[2]);
  EXPECT_EQ(content->item()->object_id_string(), entry->entry->url_string);

  // A click on a segment goes one step; the forward list now holds what was passed over.
  EXPECT_FALSE(titles(open_menu(f().forward_menu)).empty());
  // Copied before the click so that there is something to compare with. The next newer entry,
  // visit 23, belongs to the destroyed note, and the check asks only that the current entry
  // changes, not which one it becomes.
  const auto current = history.current_item();
  f().toolbar_back_forward_btn->perform_click_on_segment(1);
  QApplication::processEvents();
  EXPECT_NE(history.current_item(), current);
  EXPECT_TRUE(f().toolbar_back_forward_btn->is_enabled_for_segment(0));
}

// The toolbar's Back and Forward are enabled exactly when the View menu's Back and Forward are,
// through every change their validation follows: visits, steps back, and the editor starting and
// ending (while the editor is up the history does not move).
TEST_F(ToolbarTest, BackAndForwardFollowTheMenusValidationStepByStep) {
  // Builds a throwaway item that carries just the action and asks the main controller, as the menu
  // does, so the toolbar is compared with the live validation and not with values written down
  // here.
  const auto menu_says = [&](const char* action) {
    auto item = ak::MenuItem::make("", action);
    return main->validate_user_interface_item(*item);
  };
  // The trace lives until the lambda returns, so a failure in either comparison names the step.
  // Agreement alone is also reached when both sides are wrong in the same way; the separate checks
  // between the steps pin down the actual value where it is known.
  const auto agree = [&](const std::string& step) {
    SCOPED_TRACE(step);
    const auto& segments = f().toolbar_back_forward_btn;
    EXPECT_EQ(segments->is_enabled_for_segment(0), menu_says(menu_actions::kHistoryBack));
    EXPECT_EQ(segments->is_enabled_for_segment(1), menu_says(menu_actions::kHistoryForward));
  };
  select(note("A"));
  select(note("B"));
  agree("two visits");
  // Makes sure that Back really is available before editing starts. Otherwise finding it disabled
  // during the editing would prove nothing.
  ASSERT_TRUE(menu_says(menu_actions::kHistoryBack));
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  agree("editing");
  EXPECT_FALSE(f().toolbar_back_forward_btn->is_enabled_for_segment(0));
  content->cancel_editing_menu();
  ASSERT_FALSE(content->is_currently_editing());
  agree("after Cancel");
  EXPECT_TRUE(f().toolbar_back_forward_btn->is_enabled_for_segment(0));

  main->history_back_clicked(nullptr);
  QApplication::processEvents();
  agree("one step back");
  EXPECT_TRUE(f().toolbar_back_forward_btn->is_enabled_for_segment(1));
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  agree("editing after a step back");
  content->save_menu();
  content->cancel_editing_menu();
  agree("after Save and Cancel");

  // New notes and folders are shown as they are made.
  select(one->root_collection());
  agree("a folder");
  sidebar().create_collection_clicked(nullptr);
  QApplication::processEvents();
  agree("a new folder");
  sidebar().create_note_clicked(nullptr);
  QApplication::processEvents();
  agree("a new note");
}

// The darkest grey drawn in the widget: its arrow's ink.
int darkest_of(QWidget* widget) {
  // grab() renders the widget into a pixmap. qGray runs from 0 for black to 255 for white, so the
  // minimum starts at 255 and an image without pixels would count as white.
  const QImage image = widget->grab().toImage();
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  return darkest;
}

// An arrow that can go is drawn in the text's ink, one that cannot is drawn faint: the two look
// apart at a glance, as the menu's enabled and disabled items do.
TEST_F(ToolbarTest, BackAndForwardLookEnabledExactlyWhenTheyAre) {
  select(note("A"));
  select(note("B"));
  const auto& segments = f().toolbar_back_forward_btn;
  ASSERT_TRUE(segments->is_enabled_for_segment(0));
  ASSERT_FALSE(segments->is_enabled_for_segment(1));
  window().widget()->show();
  QApplication::processEvents();
  const int back = darkest_of(segments->segment_button(0));
  const int forward = darkest_of(segments->segment_button(1));
  const int text = qGray(segments->segment_button(0)->palette().color(QPalette::ButtonText).rgb());
  // The limit of 60 leaves room for the smoothing of thin lines. With a text ink of 40, an arrow
  // that can go must have a pixel darker than 100; if its darkest is 50, the other arrow may have
  // nothing at 110 or below.
  EXPECT_LT(back, text + 60) << "the arrow that can go back looks faint";
  EXPECT_GT(forward, back + 60) << "the arrow that cannot go looks as the one that can";
  main->history_back_clicked(nullptr);
  QApplication::processEvents();
  // After the step back Forward can go, so the same button that was faint a moment ago must now be
  // drawn in the text's ink.
  EXPECT_LT(darkest_of(segments->segment_button(1)), text + 60);

  // In the dark appearance the arrow that can go is the light one.
  Preferences::set_dark_theme(pf::Value(true));
  App::notification_center().post("PrefAppearanceChanged");
  QApplication::processEvents();
  // The mirror image of darkest_of, since on a dark background the ink is the lightest part. The
  // maximum starts at 0 for the same reason the minimum there starts at 255.
  const auto lightest_of = [](QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) lightest = std::max(lightest, qGray(image.pixel(x, y)));
    return lightest;
  };
  const QColor dark_text = segments->segment_button(0)->palette().color(QPalette::ButtonText);
  // Guards the comparisons below: if the palette had not followed the setting, the text would
  // still be dark and measuring the lightest pixel would say nothing about the arrows.
  ASSERT_GT(qGray(dark_text.rgb()), 150) << "not the dark appearance";
  // Undoes the step back, so Back can go and Forward cannot, as in the light half of the test. The
  // two asserts below confirm the roles before any pixels are compared.
  main->history_forward_clicked(nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(segments->is_enabled_for_segment(0));
  ASSERT_FALSE(segments->is_enabled_for_segment(1));
  const int back_light = lightest_of(segments->segment_button(0));
  const int forward_light = lightest_of(segments->segment_button(1));
  EXPECT_GT(back_light, qGray(dark_text.rgb()) - 60) << "the arrow that can go looks dark";
  EXPECT_GT(back_light, forward_light + 40) << "the arrow that cannot go looks as the one that can";
  // The light appearance is stored and announced again, so that neither the preference nor the
  // window stays dark after the test.
  Preferences::set_dark_theme(pf::Value(false));
  App::notification_center().post("PrefAppearanceChanged");
  QApplication::processEvents();
}

TEST_F(ToolbarTest, TheHeadersMenuListsTheShownNotesHeadingsIndentedWithTheirAnchors) {
  NodePtr heads = add_note("Heads", "# Intro\n\ntext\n\n## Q&A\n\nmore\n\n### Deep down\n\nend\n");
  ASSERT_TRUE(heads);
  select(heads);
  ASSERT_EQ(content->item(), heads);
  shown_page_text();
  // The headings are polled for, up to the page limit, and the menu is updated only when all three
  // are there; filled sooner, it could hold a shorter list.
  ASSERT_TRUE(t::run_until([&] { return content->headers().size() == 3; }, kWindowPageLimit));
  const auto& menu = f().header_menu;
  menu->update(nullptr);
  // Three headings and the button's own first item. open_menu() leaves out that hidden one, which
  // is why it answers three for the same menu.
  ASSERT_EQ(menu->number_of_items(), 4);
  // The first item is the button's own: there, but not listed.
  EXPECT_TRUE(menu->item_at_index(0)->is_hidden());
  const auto items = open_menu(menu);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(titles(items), (std::vector<std::string>{"Intro", "Q&A", "Deep down"}));
  std::vector<int64_t> levels;
  for (const auto& i : items) {
    levels.push_back(i->indentation_level());
    EXPECT_EQ(i->action(), "goto_header_clicked:");
    EXPECT_EQ(i->target(), content);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix
    // "#". A missing text becomes empty and fails it.
    EXPECT_EQ(i->represented_object().text().value_or("").rfind("#", 0), 0u);
  }
  // The indentation is the heading's level less one: "#" gives 0, "##" gives 1 and "###" gives 2.
  EXPECT_EQ(levels, (std::vector<int64_t>{0, 1, 2}));
  const pf::Array headers = content->headers();
  // Each anchor is "#" followed by the heading's id from the page. The fallback "?" turns a
  // heading without an id into "#?", so that it fails instead of matching a bare "#".
  for (size_t i = 0; i < headers.size(); ++i)
    EXPECT_EQ(items[i]->represented_object().text().value_or(""),
              "#" + headers[i].as_dictionary().get("id").text().value_or("?"));
  // With nothing shown the menu holds only its hidden first item.
  content->display_item(nullptr);
  menu->update(nullptr);
  EXPECT_EQ(menu->number_of_items(), 1);
  EXPECT_TRUE(open_menu(menu).empty());
}

TEST_F(ToolbarTest, TheThemeSubmenusListShippedThenCustomNamesWithTheStoredOneChecked) {
  const auto& editor = app.editor_themes_menu();
  ASSERT_TRUE(editor);
  const auto shipped = Preferences::editor_theme_names_available().shipped;
  ASSERT_FALSE(shipped.empty());
  // The first expectation depends on this: with a custom theme already there, the menu would hold
  // a separator and more names than the shipped ones.
  ASSERT_TRUE(Preferences::editor_theme_names_available().custom.empty());
  // No custom themes: the shipped names and no separator.
  EXPECT_EQ(titles(open_menu(editor)), shipped);

  // Custom themes: a separator, then their names; "&" as written.
  const std::string user = Preferences::editor_themes_path(false);
  fs::create_directories(user);
  const std::string shipped_file =
      Preferences::editor_themes_path(true) + "/" + shipped[0] + ".yml";
  // Copies of a shipped theme, so their content is valid and only the names are new. The two names
  // differ in case and ending, which lets the check mark below tell an exact match from a loose
  // one.
  fs::copy_file(shipped_file, user + "/Rock & Roll.yml");
  fs::copy_file(shipped_file, user + "/rock & roll x.yml");
  // The order of the custom names is taken from Preferences and not written down here, so the test
  // checks that the menu agrees with it. What it fixes itself is that they come after the shipped
  // names and one separator.
  auto expected = shipped;
  expected.push_back("-");
  for (const auto& name : Preferences::editor_theme_names_available().custom)
    expected.push_back(name);
  auto items = open_menu(editor);
  EXPECT_EQ(titles(items), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "Rock & Roll"), expected.end());

  // Opens the menu anew on each call, so the item found reflects the theme stored at that moment.
  // It answers a null pointer when no item has the name.
  auto find = [&](const std::string& name) {
    for (const auto& i : open_menu(editor))
      if (!i->is_separator_item() && i->title() == name) return i;
    return std::shared_ptr<ak::MenuItem>();
  };
  // Chosen: stored exactly, announced, and announced again when chosen again.
  int posted = 0;
  auto token = App::notification_center().observe("PrefEditorThemeChanged",
                                                  [&](const pf::Notification&) { ++posted; });
  // The second round chooses the theme that is already stored and must still be announced, hence
  // two notifications in the end.
  for (int round = 0; round < 2; ++round) {
    auto rock = find("Rock & Roll");
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->represented_object().text(), "Rock & Roll");
    ASSERT_TRUE(ak::Menu::send_action_of(*rock, nullptr));
  }
  // The observer holds a reference to the local counter, so it is taken off before the test goes
  // on and the counter goes out of scope.
  App::notification_center().unobserve(token);
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(Preferences::editor_theme(), "Rock & Roll");
  // The check mark follows the stored name, exactly.
  auto checked = [&] {
    std::vector<std::string> on;
    for (const auto& i : open_menu(editor))
      if (i->state() == 1) on.push_back(i->title());
    return on;
  };
  EXPECT_EQ(checked(), (std::vector<std::string>{"Rock & Roll"}));
  // Differs from "Rock & Roll" only in case and names no theme in the list, so no item may be
  // checked, not even the one that comes close.
  Preferences::set_editor_theme(std::string("rock & roll"));
  EXPECT_TRUE(checked().empty());

  // The display themes' submenu is filled the same way.
  const auto html = Preferences::html_theme_names_available();
  EXPECT_EQ(titles(open_menu(app.display_themes_menu())), html.shipped);
  for (const auto& i : open_menu(app.display_themes_menu()))
    EXPECT_EQ(i->action(), "htmlThemeMenu:");
}

// ---- Sharing
// -------------------------------------------------------------------------------------

// A stand-in mail program on PATH that records its arguments and the attached file's content.
class ShareTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    stub_dir = t::fixture_folder("mailer");
    // The script writes each argument followed by a line "--" into a temporary file, copies the
    // attachment, and only then renames the list to argv. The rename comes last and happens in one
    // step, so once a test sees argv, both the arguments and the attachment are complete.
    const std::string script =
        "#!/bin/sh\n"
        "out='" +
        stub_dir +
        "'\n"
        "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$out/argv.tmp\"\n"
        "if [ \"$1\" = --attach ]; then cat \"$2\" > \"$out/attached\"; fi\n"
        "mv \"$out/argv.tmp\" \"$out/argv\"\n";
    t::write_file(stub_dir + "/xdg-email", script);
    // The file needs its execute permission to be found and run as a command through PATH.
    fs::permissions(stub_dir + "/xdg-email", fs::perms::owner_all);
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (stub_dir + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    ToolbarTest::TearDown();
  }
  // Presses Share and chooses the service; answers the arguments the mail program got (empty
  // when it was not called within the wait).
  std::vector<std::string> share_by(const std::string& service, double wait = 10) {
    // Removes what an earlier call left. share_by may run several times in one test, and an old
    // argv would end the wait at once with the wrong arguments.
    fs::remove(stub_dir + "/argv");
    offered.clear();
    // Stands in for the open menu: it notes the titles on offer and then answers the item the user
    // would pick. Null means that the menu was closed without a choice.
    ak::Menu::set_runner_for_testing([&](ak::Menu& m) -> std::shared_ptr<ak::MenuItem> {
      for (const auto& item : m.item_array())
        offered.push_back(item->title());
      for (const auto& item : m.item_array())
        if (item->title() == service) return item;
      return nullptr;
    });
    f().toolbar_share_btn->perform_click();
    ak::Menu::set_runner_for_testing(nullptr);
    std::vector<std::string> args;
    // Only E-mail starts the mail program. For any other service there is nothing to wait for, and
    // the caller checks the clipboard instead.
    if (service != "E-mail") return args;
    if (!t::run_until([&] { return fs::exists(stub_dir + "/argv"); }, wait)) return args;
    const std::string text = t::read_file(stub_dir + "/argv");
    size_t at = 0;
    // Splits at the four-character mark between arguments. In "--attach\n--\n/f\n--\n" the first
    // mark is at 8, giving "--attach", and reading goes on at 12. An argument may contain line
    // breaks, since only the whole mark ends it.
    while (at < text.size()) {
      const size_t end = text.find("\n--\n", at);
      if (end == std::string::npos) break;
      args.push_back(text.substr(at, end - at));
      at = end + 4;
    }
    return args;
  }
  // Holds the file from the latest call with --attach. share_by does not remove it, and a call
  // with --body does not write it.
  std::string attached() { return t::read_file(stub_dir + "/attached"); }

  std::string stub_dir, old_path;
  // Titles the picker listed in the latest share. Empty means that the picker did not open at all,
  // which tests use to tell a refused share from one where nothing was chosen.
  std::vector<std::string> offered;
};

TEST_F(ShareTest, AViewedNoteOrFolderSendsAFileHoldingItsCompletePage) {
  auto b = note("B");
  select(b);
  const std::string file = *b->shareable_cache_filename();
  // The pointer is busy while the page is made, and given back before the mail program starts.
  std::vector<bool> pointer;
  ak::BusyCursor::set_observer_for_testing([&](bool busy) { pointer.push_back(busy); });
  // Takes the observer off when the test returns, also when an ASSERT ends it early. It is
  // declared after the vector the observer writes to and is therefore destroyed first.
  struct ObserverGone {
    ~ObserverGone() { ak::BusyCursor::set_observer_for_testing(nullptr); }
  } observer_gone;
  EXPECT_EQ(share_by("E-mail"), (std::vector<std::string>{"--attach", file}));
  // Exactly one change to busy and one back: the pointer must neither stay busy nor flicker while
  // one page is made.
  EXPECT_EQ(pointer, (std::vector<bool>{true, false}));
  EXPECT_EQ(offered, (std::vector<std::string>{"E-mail", "Copy"}));
  const std::string page = attached();
  EXPECT_NE(page.find("<html"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
  EXPECT_NE(page.find("bravo text"), std::string::npos);
  // Self-contained: the styles are inside the page.
  EXPECT_NE(page.find("<style"), std::string::npos);
  EXPECT_TRUE(alerts.empty());

  // A folder sends the page its preview shows: its notes.
  select(one->root_collection());
  const std::string folder_file = *NodePtr(one->root_collection())->shareable_cache_filename();
  EXPECT_EQ(share_by("E-mail"), (std::vector<std::string>{"--attach", folder_file}));
  for (const char* name : {"A", "B", "C", "D"})
    EXPECT_NE(attached().find(name), std::string::npos) << name;
  EXPECT_NE(attached().find("</html>"), std::string::npos);
  // The file is the page as the page builder makes it, as an exported page is: the tiles with
  // their Edit and the titles that show an item.
  const std::string folder_page = attached();
  EXPECT_NE(folder_page.find("?cmd=show\">B</a>"), std::string::npos);
  EXPECT_NE(folder_page.find("?cmd=edit\">Edit</a>"), std::string::npos);
  EXPECT_EQ(folder_page.find("standalone_page\""), std::string::npos);
  EXPECT_NE(folder_page.find("bravo text"), std::string::npos);

  // Copy puts the file's URL on the clipboard.
  select(b);
  ASSERT_TRUE(t::clipboard_is_the_tests_own());
  share_by("Copy");
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  // The clipboard must hold one local file URL. The checks after it compare its path and then read
  // the file, since a URL to a file that was not written would be of no use to whoever pastes it.
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), file);
  EXPECT_NE(t::read_file(file).find("bravo text"), std::string::npos);
}

TEST_F(ShareTest, EditingWithASelectionSendsOnlyTheSelectionAndWritesNoFile) {
  auto b = note("B");
  select(b);
  const std::string file = *b->shareable_cache_filename();
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  // Viewing or an earlier share may have left the page file. With it gone, finding no file after
  // the two shares shows that neither wrote one.
  fs::remove(file);
  // "# Bee\n\nbravo text\n": the word "bravo".
  editor().edit_field()->set_selected_range({7, 5});
  // "# Bee" is five characters and the two line breaks make seven, so the range {7, 5} covers
  // "bravo". The text itself travels as the message's body, without an attachment.
  EXPECT_EQ(share_by("E-mail"), (std::vector<std::string>{"--body", "bravo"}));
  EXPECT_FALSE(fs::exists(file));
  // Copy: the selection as plain and rich text.
  ASSERT_TRUE(t::clipboard_is_the_tests_own());
  share_by("Copy");
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text().toStdString(), "bravo");
  EXPECT_TRUE(data->hasHtml());
  EXPECT_NE(data->html().toStdString().find("bravo"), std::string::npos);
  EXPECT_FALSE(fs::exists(file));
  content->cancel_editing_menu();
}

TEST_F(ShareTest, ANameWithSpacesQuotesAndCommandsArrivesIntact) {
  const std::string odd = "Odd \"quoted\" 'single' $(touch pwned) `touch pwned2`";
  NodePtr node = add_note(odd, "odd text\n");
  ASSERT_TRUE(node);
  select(node);
  const std::string file = *node->shareable_cache_filename();
  // The test rests on this: only when the odd name is part of the file's path do its quotes,
  // spaces and dollar signs pass through the call to the mail program.
  ASSERT_NE(file.find(odd), std::string::npos);
  EXPECT_EQ(share_by("E-mail"), (std::vector<std::string>{"--attach", file}))
      << (alerts.empty() ? "" : alerts[0])
      << " shown: " << (content->item() ? content->item()->filename() : "none");
  EXPECT_NE(attached().find("odd text"), std::string::npos);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(stub_dir + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

TEST_F(ShareTest, APageThatCannotBeWrittenStopsTheShareWithAnAlert) {
  auto b = note("B");
  select(b);
  const std::string file = *b->shareable_cache_filename();
  // A folder stands where the page file goes.
  fs::remove(file);
  // The inner folder makes it non-empty, so it can neither be overwritten by a file nor be taken
  // away by a plain remove, which deletes only empty folders.
  fs::create_directories(file + "/inside");
  EXPECT_TRUE(share_by("E-mail", 2).empty());
  EXPECT_TRUE(offered.empty());  // nothing offered
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("cannot be shared"), std::string::npos) << alerts[0];

  // The folder appears after the picker opened, before the service takes the file.
  fs::remove_all(file);
  alerts.clear();
  ASSERT_TRUE(t::set_clipboard_text("untouched"));
  // The runner is called between the opening of the picker and the work of the chosen service,
  // which makes it the place to change the disk in that gap. The page had been written by then, so
  // it is removed first and the folder takes its place.
  ak::Menu::set_runner_for_testing([&](ak::Menu& m) {
    fs::remove(file);
    fs::create_directories(file + "/inside");
    return m.item_at_index(1);  // Copy
  });
  f().toolbar_share_btn->perform_click();
  ak::Menu::set_runner_for_testing(nullptr);
  // The text put there beforehand is still on the clipboard, so the failed Copy neither cleared it
  // nor left a URL to a missing page.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "untouched");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("cannot be shared"), std::string::npos) << alerts[0];
}

// A desktop without a mail program: xdg-email runs and fails, having taken nothing. An alert says
// that no mail program could send it and where the file to send is; with one, no alert.
TEST_F(ShareTest, WhenNoMailProgramTakesTheMessageAnAlertSaysWhereTheFileIs) {
  std::vector<pf::AlertRequest> shown;
  // Replaces the fixture's interceptor because the informative text is needed here too. The
  // fixture's own list stays empty in this test.
  pf::Alerts::set_interceptor([&](const pf::AlertRequest& r) {
    shown.push_back(r);
    return 0;
  });
  const std::string script = "#!/bin/sh\n"
                             "echo 'xdg-email: no method available for opening' >&2\n"
                             "exit 3\n";
  t::write_file(stub_dir + "/xdg-email", script);
  fs::permissions(stub_dir + "/xdg-email", fs::perms::owner_all);
  auto b = note("B");
  select(b);
  const std::string file = *b->shareable_cache_filename();
  // This script writes no argv, so waiting for one would be in vain; the wait of 0 only presses
  // Share and chooses the service. The outcome is awaited below through the alert.
  share_by("E-mail", 0);
  ASSERT_TRUE(t::run_until([&] { return !shown.empty(); }, 30));
  // Runs on a little after the first alert so that a second one would have time to show; only then
  // does the count of one mean something.
  t::run_for(0.2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, "No mail program could send the message");
  EXPECT_NE(shown[0].informative.find("nothing was sent"), std::string::npos)
      << shown[0].informative;
  EXPECT_NE(shown[0].informative.find(file), std::string::npos) << shown[0].informative;
}

TEST_F(ShareTest, WithNothingShownShareOffersNothing) {
  select(note("B"));
  // The enabled state is checked first, so that the disabled one below is a change brought about
  // by showing nothing.
  EXPECT_TRUE(f().toolbar_item_share_btn->is_enabled());
  EXPECT_TRUE(f().toolbar_share_btn->widget()->isEnabled());
  content->display_item(nullptr);
  // A button that cannot do anything is disabled, not silent.
  EXPECT_FALSE(f().toolbar_item_share_btn->is_enabled());
  EXPECT_FALSE(f().toolbar_share_btn->widget()->isEnabled());
  EXPECT_TRUE(share_by("E-mail", 1).empty());
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(app.window_controller()->items_for_sharing_service_picker_touch_bar_item().empty());
}

// ---- Touch bars
// ----------------------------------------------------------------------------------

struct ItemRow {
  std::string identifier;
  ak::TouchBarItem::Kind kind;
  std::string title;
  std::string image;
  ak::TouchBarItem::ImagePosition position;
  std::string action;
  // Names the expected receiver in words because the controllers differ from test to test;
  // expect_items turns the word into a pointer.
  std::string target;  // "main", "content" or ""
  std::string label;
};

// Checks each listed item field by field, then that the bar makes nothing for identifiers it does
// not know.
void expect_items(const std::shared_ptr<ak::TouchBar>& bar, const std::vector<ItemRow>& rows,
                  MainController* main) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.identifier);
    auto item = bar->item_for_identifier(r.identifier);
    // In a helper an ASSERT leaves only the helper. A missing item ends this check and skips the
    // remaining rows, while the calling test goes on.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->identifier, r.identifier);
    EXPECT_EQ(item->kind, r.kind);
    EXPECT_EQ(item->title, r.title);
    EXPECT_EQ(item->image, r.image);
    EXPECT_EQ(item->image_position, r.position);
    EXPECT_EQ(item->action, r.action);
    const ak::Responder* expected = r.target == "main"      ? static_cast<ak::Responder*>(main)
                                    : r.target == "content" ? main->content_controller().get()
                                                            : nullptr;
    // The target is held weakly, so a null from lock() could mean either that none was set or that
    // it is gone. has_target tells the two apart.
    EXPECT_EQ(item->has_target, expected != nullptr);
    EXPECT_EQ(item->target.lock().get(), expected);
    EXPECT_EQ(item->customization_label, r.label);
    // A new item per request.
    EXPECT_NE(bar->item_for_identifier(r.identifier), item);
  }
  // The placeholder for other items is in the main bar's default list, yet the bar makes no item
  // for it, just as for its own identifier or an unknown one.
  for (const std::string& other : {bar->customization_identifier, std::string("x"),
                                   std::string(ak::kTouchBarItemIdentifierOtherItemsProxy)})
    EXPECT_EQ(bar->item_for_identifier(other), nullptr) << other;
}

using Kind = ak::TouchBarItem::Kind;
using Pos = ak::TouchBarItem::ImagePosition;

TEST_F(ToolbarTest, TheMainAndLibraryTouchBarsHoldTheirItems) {
  auto main_bar = app.window_controller()->make_touch_bar();
  EXPECT_EQ(main_bar->customization_identifier, "com.tolvenhart.radodora.touchBar.main");
  EXPECT_EQ(main_bar->default_item_identifiers,
            (std::vector<std::string>{"com.tolvenhart.radodora.touchBarItem.sidebar_toggle",
                                      ak::kTouchBarItemIdentifierOtherItemsProxy,
                                      ak::kTouchBarItemIdentifierFlexibleSpace,
                                      "com.tolvenhart.radodora.touchBarTiem.edit"}));
  // Sharing may be added by the user but is not in the default list above; the flexible space and
  // the placeholder are the other way round.
  EXPECT_EQ(main_bar->customization_allowed_item_identifiers,
            (std::vector<std::string>{"com.tolvenhart.radodora.touchBarItem.sidebar_toggle",
                                      "com.tolvenhart.radodora.touchBarTiem.edit",
                                      "com.tolvenhart.radodora.touchBarTiem.sharing"}));
  EXPECT_TRUE(main_bar->customization_required_item_identifiers.empty());
  expect_items(
      main_bar,
      {{TouchbarMain::TOUCHBAR_SIDEBAR_TOGGLE_ID, Kind::Button, "", "NSTouchBarSidebarTemplate",
        Pos::NoImage, "toggleSidebar:", "main", "Toggle Sidebar"},
       {TouchbarMain::TOUCHBAR_EDIT_ID, Kind::Button, "Edit", "", Pos::NoImage,
        "edit_or_save_menu:", "content", "Edit"},
       {TouchbarMain::TOUCHBAR_SHARING_ID, Kind::SharingServicePicker, "", "", Pos::NoImage, "", "",
        "Sharing"}},
      main);

  auto sidebar_bar = main->make_touch_bar();
  EXPECT_EQ(sidebar_bar->customization_identifier, "com.tolvenhart.radodora.touchBar.sidebar");
  const std::vector<std::string> four{
      "com.tolvenhart.radodora.touchBar.spark", "com.tolvenhart.radodora.touchBar.note",
      "com.tolvenhart.radodora.touchBar.notecollection", "com.tolvenhart.radodora.touchBar.source"};
  EXPECT_EQ(sidebar_bar->default_item_identifiers, four);
  EXPECT_EQ(sidebar_bar->customization_allowed_item_identifiers, four);
  EXPECT_TRUE(sidebar_bar->customization_required_item_identifiers.empty());
  // These buttons name an action but no target, unlike the toggle and Edit of the main bar, so
  // they are not tied to one controller.
  expect_items(
      sidebar_bar,
      {{four[0], Kind::Button, "Spark", "spark", Pos::ImageLeft, "newSpark:", "", "New Spark"},
       {four[1], Kind::Button, "Note", "file", Pos::ImageLeft, "newNote:", "", "Note"},
       {four[2], Kind::Button, "Folder", "folder", Pos::ImageLeft, "newCollection:", "",
        "New Folder"},
       {four[3], Kind::Button, "Add to Library", "", Pos::ImageLeft, "newSource:", "",
        "Add to Library"}},
      main);

  // The sharing answers: one element while something is shown, the same as the toolbar's.
  select(note("B"));
  const auto file = *note("B")->shareable_cache_filename();
  // The window, the main controller and the editor each answer for themselves; the same file from
  // all three shows that they agree on what is shared.
  for (const auto& answer :
       {app.window_controller()->items_for_sharing_service_picker_touch_bar_item(),
        main->items_for_sharing_service_picker_touch_bar_item(),
        editor().items_for_sharing_service_picker_touch_bar_item()}) {
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].kind, ak::SharingItem::Kind::File);
    EXPECT_EQ(answer[0].path, file);
  }
  auto sharing = main_bar->item_for_identifier(TouchbarMain::TOUCHBAR_SHARING_ID);
  // The item holds a function and not a list, so the answer is made when it is asked for. It is
  // tested for being set before the call, since calling an empty std::function throws.
  ASSERT_TRUE(sharing->items_for_sharing);
  ASSERT_EQ(sharing->items_for_sharing().size(), 1u);
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  const auto editing = editor().items_for_sharing_service_picker_touch_bar_item();
  ASSERT_EQ(editing.size(), 1u);
  EXPECT_EQ(editing[0].kind, ak::SharingItem::Kind::Text);
  // No range is selected in this test, and the whole source text is offered, Markdown marks
  // included. The sharing test that selects {7, 5} in the same note gets only "bravo".
  EXPECT_EQ(editing[0].text.string(), "# Bee\n\nbravo text\n");
  content->cancel_editing_menu();
  content->display_item(nullptr);
  EXPECT_TRUE(main->items_for_sharing_service_picker_touch_bar_item().empty());
}

TEST_F(ToolbarTest, EveryImageNameOfTheThreeBarsAndTheToolbarResolves) {
  std::vector<std::string> names{"NSSidebarTemplate", "NSGoLeftTemplate", "NSGoRightTemplate",
                                 "NSShareTemplate"};
  // Goes through the allowed identifiers and steps over those for which the bar makes no item.
  // Where an item opens a further bar, the images inside it are collected too, one level deep.
  std::function<void(const std::shared_ptr<ak::TouchBar>&)> collect =
      [&](const std::shared_ptr<ak::TouchBar>& bar) {
        for (const auto& id : bar->customization_allowed_item_identifiers) {
          auto item = bar->item_for_identifier(id);
          if (!item) continue;
          if (!item->image.empty()) names.push_back(item->image);
          if (item->popover_bar) {
            for (const auto& inner : item->popover_bar->default_item_identifiers)
              if (auto i = item->popover_bar->item_for_identifier(inner); i && !i->image.empty())
                names.push_back(i->image);
          }
        }
      };
  collect(app.window_controller()->make_touch_bar());
  collect(main->make_touch_bar());
  collect(editor().make_touch_bar());
  // Keeps the loop below from passing on next to nothing: if the bars gave no items, only the four
  // names listed at the start would be left.
  EXPECT_GE(names.size(), 20u);
  for (const auto& name : names) {
    // A symbol name or an image name.
    auto image = SymbolImages::symbol_image(name);
    if (!image) image = SymbolImages::named_image(name);
    EXPECT_TRUE(image) << name;
    if (image) {
      EXPECT_GT(image->size().width, 0) << name;
    }
  }
  // An unknown name and one written as a relative path both give null, so the loop above cannot
  // pass merely because each request returns some picture.
  EXPECT_EQ(SymbolImages::named_image("NSNoSuchImageTemplate"), nullptr);
  EXPECT_EQ(SymbolImages::named_image("../symbols/folder"), nullptr);
}

TEST_F(ToolbarTest, TheTwentySymbolNamesGiveTemplateImagesWithoutAnIconTheme) {
  // The test is about the pictures the application brings along. An icon theme that has
  // go-previous could supply its own instead, so its absence is a precondition here.
  ASSERT_TRUE(QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon("go-previous"));
  ASSERT_EQ(SymbolImages::SYMBOL_IMAGES_11().size(), 20u);
  for (const auto& [name, symbol] : SymbolImages::SYMBOL_IMAGES_11()) {
    auto image = SymbolImages::symbol_image(name);
    ASSERT_TRUE(image) << name;
    EXPECT_TRUE(image->is_template()) << name;
    EXPECT_NE(image->source_name().find("/images/symbols/" + symbol + ".svg"), std::string::npos)
        << name;
    // Having a source name does not show that the picture can be drawn, so each one is rendered
    // once at 16 by 16.
    EXPECT_FALSE(image->pixmap(QSize(16, 16), 1.0, Qt::black).isNull()) << name;
  }
  // Without a theme the toolbar's images are the application's own pictures.
  auto back = SymbolImages::named_image("NSGoLeftTemplate");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->is_template());
  EXPECT_NE(back->source_name().find("/images/NSGoLeftTemplate.svg"), std::string::npos);
  // The theme's name for the picture is known even though no theme supplied it here and the image
  // above came from the application's own file.
  EXPECT_EQ(SymbolImages::theme_icon_name("NSGoLeftTemplate"), "go-previous");
  EXPECT_EQ(SymbolImages::symbol_image("nothing"), nullptr);
}

TEST_F(ToolbarTest, TheMainBarsEditButtonFollowsTheThreeStatesOnceItIsMade) {
  auto* controller = app.window_controller();
  // Before the item is made nothing changes and nothing is logged.
  {
    // The capture has a block of its own, so it ends before the button is made. Even the unknown
    // state "bogus" must stay unlogged while there is no button.
    t::LogCapture log;
    controller->update_touchbar_edit_button("show_document");
    controller->update_touchbar_edit_button("bogus");
    EXPECT_EQ(controller->touchbar_edit_button(), nullptr);
    EXPECT_EQ(log.count("update_touchbar_edit_button"), 0u);
  }
  auto item = controller->touch_bar_make_item_for_identifier(TouchbarMain::TOUCHBAR_EDIT_ID);
  ASSERT_EQ(controller->touchbar_edit_button(), item);
  EXPECT_EQ(item->title, "Edit");
  EXPECT_FALSE(item->hidden);
  EXPECT_FALSE(item->bezel_color);
  const auto control = pf::Color::system("controlColor");
  const auto dark = pf::Color::system("darkGrayColor");
  struct Case {
    const char* state;
    const char* title;
    bool hidden;
    std::optional<pf::Color> bezel;
  };
  // The rows build on one another. "disable" only hides: after start_editing it still expects
  // "Save" and the dark bezel, while in the first row no colour has been set yet. show_document
  // brings the button back with its title and the control colour.
  for (const Case& c : std::vector<Case>{{"disable", "Edit", true, std::nullopt},
                                         {"start_editing", "Save", false, dark},
                                         {"disable", "Save", true, dark},
                                         {"show_document", "Edit", false, control}}) {
    SCOPED_TRACE(c.state);
    controller->update_touchbar_edit_button(c.state);
    EXPECT_EQ(item->title, c.title);
    EXPECT_EQ(item->hidden, c.hidden);
    EXPECT_EQ(item->bezel_color, c.bezel);
  }
  t::LogCapture log;
  // The toolbar does not pass this state on, as its own test shows. Given to the controller
  // directly, it counts as an invalid state and is logged.
  controller->update_touchbar_edit_button("stop_editing");
  EXPECT_EQ(log.count("update_touchbar_edit_button: invalid state: stop_editing"), 1u);
  // Made again: later states act on the new button only.
  auto second = controller->touch_bar_make_item_for_identifier(TouchbarMain::TOUCHBAR_EDIT_ID);
  // The controller follows the button it made last. The first one keeps the "Edit" it got from
  // show_document, although someone still holds it.
  controller->update_touchbar_edit_button("start_editing");
  EXPECT_EQ(second->title, "Save");
  EXPECT_EQ(item->title, "Edit");
  // Pressed, it edits the shown note.
  select(note("C"));
  // Pressing goes through the button's action and target to the content controller, so this also
  // shows that the second button is wired like the first.
  ASSERT_TRUE(second->press());
  EXPECT_TRUE(content->is_currently_editing());
  content->cancel_editing_menu();
}

TEST_F(ToolbarTest, TheLibraryBarsNoteCreatesUntitledWhereNewNoteWould) {
  auto folder = one->root_collection();
  select(folder);
  auto bar = main->make_touch_bar();
  auto note_button = bar->item_for_identifier(TouchbarSidebar::TOUCHBAR_NOTE_ID);
  // The button has no target of its own, so the press has to find its way to the code that creates
  // a note in the selected folder.
  ASSERT_TRUE(note_button->press());
  QApplication::processEvents();
  EXPECT_TRUE(fs::exists(*folder->absolute_path() + "/Untitled.md"));
  // The file alone is not enough: the new note must also be among the folder's children in the
  // index, or the sidebar could not list it.
  bool listed = false;
  for (const auto& c : folder->children())
    if (c->name().value_or("") == "Untitled") listed = true;
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace content_test
