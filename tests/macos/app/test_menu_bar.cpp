// The application's menu bar as the launch builds it, over the real main window: its menus item by
// item, which items are enabled and how they are titled and checked in each state of the content
// area, the keys a user presses (the bar itself reached from the keyboard among them), and the
// bar's own commands (settings, themes, feedback, Page Setup, Close, full screen).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineView>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/delegates/MenuActions.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/views/MarkdownEditorActions.h"
#include "platform/appkit/Actions.h"
#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/TableCellView.h"
#include "platform/appkit/TextFinder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Posix.h"
#include "platform/foundation/PrintInfo.h"
#include "tests/macos/app/ContentAreaTest.h"
#include "tests/macos/app/MenuBarTest.h"

namespace {

namespace fs = std::filesystem;
using namespace content_test;
namespace act = menu_actions;

// One row of a menu as the tables give it: "-" is a separator; a row with a submenu has no
// action and names its submenu by its title.
struct BarRow {
  std::string title;
  std::string action;
  std::string keys;
  int64_t tag = 0;
};

const char* ed(EditorAction a) {
  return editor_action(a).name;
}

std::map<std::string, std::vector<BarRow>> expected_menus(const std::string& name) {
  using E = EditorAction;
  namespace a = ak::actions;
  const std::string find = ed(E::PerformTextFinderAction);
  return {
      {name,
       {{"About " + name, a::kOrderFrontStandardAboutPanel, ""},
        {"-"},
        {"Preferences", act::kOpenPreferences, "Ctrl+,"},
        {"-"},
        {"-"},
        {"Services", "", ""},
        {"-"},
        {"Hide " + name, a::kHide, "Ctrl+H"},
        {"Hide Others", a::kHideOtherApplications, "Ctrl+Alt+H"},
        {"Show All", a::kUnhideAllApplications, ""},
        {"-"},
        {"Quit " + name, a::kTerminate, "Ctrl+Q"}}},
      {"File",
       {{RoridUrov::_("menuNewNote"), act::kNewNote, "Ctrl+N"},
        {RoridUrov::_("menuNewFolder"), act::kNewCollection, "Ctrl+Shift+N"},
        {RoridUrov::_("menuAddFolderToLibrary"), act::kNewSource, ""},
        {RoridUrov::_("menuOpen"), act::kOpenDocument, "Ctrl+O"},
        {"-"},
        {"New Spark", act::kNewSpark, "Meta+S"},
        {"Use as Spark File", act::kUseAsSparkFile, ""},
        {"-"},
        {"Close", act::kCloseWindow, "Ctrl+W"},
        {"Save", act::kSaveDocument, "Ctrl+S"},
        {"-"},
        {"Move to Trash", act::kMoveToTrash, "Ctrl+Del"},
        {"-"},
        {"Export", "", ""},
        {"-"},
        {"Page Setup...", a::kRunPageLayout, "Ctrl+Shift+P"},
        {"Print...", act::kPrintDocument, "Ctrl+P"}}},
      {"Export",
       {{"Markdown...", act::kExportMarkdown, ""},
        {"HTML (styled)...", act::kExportHTML, ""},
        {"HTML (plain)...", act::kExportHTMLPlain, ""},
        {"Web Archive...", act::kExportWebArchive, ""},
        {"PDF...", act::kExportPDF, ""}}},
      {"Edit",
       {{"Undo", a::kUndo, "Ctrl+Z"},
        {"Redo", a::kRedo, "Ctrl+Shift+Z"},
        {"-"},
        {"Cut", a::kCut, "Ctrl+X"},
        {"Copy", a::kCopy, "Ctrl+C"},
        {"Paste", a::kPaste, "Ctrl+V"},
        {"Delete", a::kDelete, ""},
        {"Select All", a::kSelectAll, "Ctrl+A"},
        {"-"},
        {"Select Line", ed(E::SelectLine), ""},
        {"Move Line Up", ed(E::MoveLineUp), "Meta+Ctrl+Up"},
        {"Move Selection Down", ed(E::MoveLineDown), "Meta+Ctrl+Down"},
        {"-"},
        {"Find", "", ""},
        {"Spelling and Grammar", "", ""},
        {"Substitutions", "", ""},
        {"Speech", "", ""},
        {"-"},
        {"Edit Note", act::kEditOrSave, "Ctrl+Return"},
        {"Cancel Editing", act::kCancelEditing, "Ctrl+."},
        {"Disable Editor Syntax Highlighting", act::kToggleHighlighting, ""}}},
      {"Find",
       {{"Find...", find, "Ctrl+F", 1},
        {"Find and Replace...", find, "Ctrl+Alt+F", 12},
        {"Find Next", find, "Ctrl+G", 2},
        {"Find Previous", find, "Ctrl+Shift+G", 3},
        {"-"},
        {"Hide Find Banner", find, "Ctrl+Shift+F", 11},
        {"-"},
        {"Use Selection for Find", find, "Ctrl+E", 7}}},
      {"Spelling and Grammar",
       {{"Show Spelling and Grammar", act::kShowGuessPanel, "Ctrl+:"},
        {"Check Document Now", act::kCheckSpelling, "Ctrl+;"},
        {"-"},
        {"Check Spelling While Typing", ed(E::ToggleContinuousSpellChecking), ""},
        {"Check Grammar With Spelling", ed(E::ToggleGrammarChecking), ""},
        {"Correct Spelling Automatically", ed(E::ToggleAutomaticSpellingCorrection), ""}}},
      {"Substitutions",
       {{"Show Substitutions", act::kOrderFrontSubstitutionsPanel, ""},
        {"-"},
        {"Smart Copy/Paste", ed(E::ToggleSmartInsertDelete), ""},
        {"Smart Quotes", ed(E::ToggleAutomaticQuoteSubstitution), ""},
        {"Smart Dashes", ed(E::ToggleAutomaticDashSubstitution), ""},
        {"Data Detectors", ed(E::ToggleAutomaticDataDetection), ""},
        {"Text Replacement", ed(E::ToggleAutomaticTextReplacement), ""}}},
      {"Speech",
       {{"Start Speaking", act::kStartSpeaking, ""}, {"Stop Speaking", act::kStopSpeaking, ""}}},
      {"Format",
       {{"Strong", ed(E::FormatBold), "Ctrl+B"},
        {"Emphasis", ed(E::FormatItalic), "Ctrl+I"},
        {"Link", ed(E::FormatLink), "Ctrl+Shift+L"},
        {"Image", ed(E::FormatImage), "Ctrl+Shift+I"},
        {"Blockquote", ed(E::FormatBlockquote), "Ctrl+Shift+B"},
        {"Inline Code", ed(E::FormatInlineCode), "Ctrl+K"},
        {"Code Block", ed(E::FormatCodeBlock), "Ctrl+Shift+K"},
        {"Comment", ed(E::FormatComment), "Ctrl+/"},
        {"Strikethrough", ed(E::FormatStrikethrough), ""},
        {"-"},
        {"List", ed(E::FormatBulletList), "Ctrl+L"},
        {"Ordered List", ed(E::FormatOrderedList), "Ctrl+Alt+L"},
        {"Task List", ed(E::FormatTaskList), "Meta+L"},
        {"-"},
        {"# Heading", ed(E::FormatHeading1), "Ctrl+1"},
        {"## Heading", ed(E::FormatHeading2), "Ctrl+2"},
        {"### Heading", ed(E::FormatHeading3), "Ctrl+3"},
        {"#### Heading", ed(E::FormatHeading4), "Ctrl+4"},
        {"##### Heading", ed(E::FormatHeading5), "Ctrl+5"},
        {"###### Heading", ed(E::FormatHeading6), "Ctrl+6"},
        {"-"},
        {"Shift Left", ed(E::FormatShiftLeft), "Shift+Tab"},
        {"Shift Right", ed(E::FormatShiftRight), "Tab"},
        {"-"},
        {"Insert Table", ed(E::FormatInsertTable), "Ctrl+Shift+T"},
        {"Cleanup Table", ed(E::FormatCleanupTable), ""},
        {"-"},
        {"Insert Lorem Ipsum", ed(E::FormatLorem), ""}}},
      {"View",
       {{"Show Library", act::kToggleSidebar, "Ctrl+Alt+S"},
        {"-"},
        {"Back", act::kHistoryBack, "Ctrl+["},
        {"Forward", act::kHistoryForward, "Ctrl+]"},
        {"-"},
        {"Dark Mode", act::kDarkMode, ""},
        {"Display Themes", "", ""},
        {"Editor Themes", "", ""},
        {"-"},
        {"Enter Full Screen", a::kToggleFullScreen, "Meta+Ctrl+F"}}},
      {"Display Themes", {}},
      {"Editor Themes", {}},
      {"Window",
       {{"Minimize", a::kPerformMiniaturize, "Ctrl+M"},
        {"Zoom", a::kPerformZoom, ""},
        {"-"},
        {"Bring All To Front", a::kArrangeInFront, ""}}},
      {"Help",
       {{"Show " + name + " Help", act::kShowDocumentation, "Ctrl+?"},
        {"Send Feedback...", act::kGiveFeedback, ""}}},
  };
}

TEST_F(MenuBarTest, TheBarHoldsTheMenusItemByItem) {
  const std::string name = pf::Bundle::main().info_string("CFBundleName").value_or("");
  ASSERT_EQ(name, "Radodora Markdown");
  auto bar = ak::MenuBar::main_menu();
  ASSERT_TRUE(bar);
  std::vector<std::string> top;
  for (const auto& i : bar->item_array())
    top.push_back(i->title());
  EXPECT_EQ(top,
            (std::vector<std::string>{name, "File", "Edit", "Format", "View", "Window", "Help"}));

  const auto menus = expected_menus(name);
  std::map<std::string, std::shared_ptr<ak::Menu>> found;
  std::function<void(const std::shared_ptr<ak::Menu>&)> collect = [&](const auto& menu) {
    for (const auto& i : menu->item_array())
      if (i->has_submenu()) {
        found[i->title()] = i->submenu();
        collect(i->submenu());
      }
  };
  collect(bar);
  ASSERT_EQ(found.size(), menus.size() + 1);  // and the services menu
  for (const auto& [title, rows] : menus) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(found.count(title));
    // The theme submenus are filled from the theme folders as they open.
    if (rows.empty()) continue;
    const auto& items = found[title]->item_array();
    ASSERT_EQ(items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].title);
      const auto& it = *items[i];
      if (rows[i].title == "-") {
        EXPECT_TRUE(it.is_separator_item());
        continue;
      }
      // Two titles follow the state from the bar's first validation on.
      const std::map<std::string, std::string> validated = {
          {"Show Library", "Hide Library"},
          {"Disable Editor Syntax Highlighting", "Enable Editor Syntax Highlighting"}};
      if (auto other = validated.find(rows[i].title); other != validated.end())
        EXPECT_TRUE(it.title() == other->first || it.title() == other->second) << it.title();
      else
        EXPECT_EQ(it.title(), rows[i].title);
      EXPECT_EQ(it.action(), rows[i].action);
      EXPECT_EQ(it.key_sequence(), rows[i].keys);
      EXPECT_EQ(it.tag(), rows[i].tag);
      EXPECT_EQ(it.has_submenu(), rows[i].action.empty());
      EXPECT_TRUE(it.represented_object().is_nil());
    }
  }
  // The special menus, by identity; the theme submenus are the delegate's, empty until filled.
  EXPECT_EQ(ak::MenuBar::services_menu(), item("Services")->submenu());
  EXPECT_EQ(ak::MenuBar::windows_menu(), item("Window")->submenu());
  EXPECT_EQ(ak::MenuBar::help_menu(), item("Help")->submenu());
  EXPECT_EQ(app.editor_themes_menu(), item("Editor Themes")->submenu());
  EXPECT_EQ(app.display_themes_menu(), item("Display Themes")->submenu());
  // No update checker in this build.
  EXPECT_FALSE(find_item(*bar, "Check for updates..."));
}

TEST_F(MenuBarTest, KeyEquivalentsBecomeTheKeysThisDesktopSends) {
  struct Case {
    const char* key;
    unsigned mask;
    const char* keys;
  } const cases[] = {
      {"N", ak::kCommandKeyMask, "Ctrl+Shift+N"},
      {"s", ak::kControlKeyMask, "Meta+S"},
      {"\n", ak::kCommandKeyMask, "Ctrl+Return"},
      {"\u2191", ak::kControlKeyMask | ak::kCommandKeyMask, "Meta+Ctrl+Up"},
      {"\t", 0, "Tab"},
      {"\b", ak::kCommandKeyMask, "Ctrl+Del"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(ak::MenuItem::key_sequence_for(c.key, c.mask), c.keys);
  }
}

// The editing flow's items in each state of the content area.
TEST_F(MenuBarTest, TheEditingItemsFollowTheContentArea) {
  struct State {
    const char* label;
    std::function<void()> enter;
    std::string edit_title;
    bool edit, cancel, save, print;
  };
  auto folder = one->root_collection();
  const std::vector<State> states = {
      {"nothing shown", [&] { sidebar().sidebar_delegate()->select_item(nullptr); }, "Edit Note",
       false, false, false, true},
      {"a note shown", [&] { select(note("B")); }, "Edit Note", true, false, false, true},
      {"editing, clean", [&] { content->edit_or_save_menu(); }, "Save Note", true, true, false,
       false},
      {"editing, dirty", [&] { type("x"); }, "Save Note", true, true, true, false},
      {"saved: the note shown", [&] { content->edit_or_save_menu(); }, "Edit Note", true, false,
       false, true},
      {"editing again", [&] { content->edit_or_save_menu(); }, "Save Note", true, true, false,
       false},
      {"a folder shown: the title stays",
       [&] {
         content->cancel_editing_menu();
         select(folder);
       },
       "Save Note", false, false, false, true},
      {"a note shown again", [&] { select(note("C")); }, "Edit Note", true, false, false, true},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.label);
    s.enter();
    refresh();
    auto edit_or_save = by_action(act::kEditOrSave);
    EXPECT_EQ(edit_or_save->title(), s.edit_title);
    EXPECT_EQ(edit_or_save->is_enabled(), s.edit);
    EXPECT_EQ(enabled("Cancel Editing"), s.cancel);
    EXPECT_EQ(enabled("Save"), s.save);
    EXPECT_EQ(enabled("Print..."), s.print);
  }
}

TEST_F(MenuBarTest, TitlesAndCheckMarksFollowTheSettings) {
  // The highlighting item keeps the builder's title until it is first validated (validation
  // while a sheet runs changes no title).
  Preferences::set_editor_syntax_highlighting(pf::Value(false));
  app.set_operate_modally(true);
  auto highlighting = find_item(*app.build_menu(), "Disable Editor Syntax Highlighting");
  ASSERT_TRUE(highlighting);
  app.set_operate_modally(false);
  refresh();
  EXPECT_EQ(highlighting->title(), "Enable Editor Syntax Highlighting");
  EXPECT_TRUE(highlighting->is_enabled());
  Preferences::set_editor_syntax_highlighting(pf::Value(true));
  refresh();
  EXPECT_EQ(highlighting->title(), "Disable Editor Syntax Highlighting");

  for (bool on : {true, false}) {
    Preferences::set_dark_theme(pf::Value(on));
    Preferences::set_show_documentation(pf::Value(!on));
    refresh();
    EXPECT_EQ(item("Dark Mode")->state(), on ? 1 : 0);
    EXPECT_EQ(item("Show Radodora Markdown Help")->state(), on ? 0 : 1);
  }

  // Theme items are judged by the name they carry, never by their shown title.
  auto theme = [](const std::shared_ptr<ak::Menu>& menu, const std::string& title,
                  const std::string& name, const char* action) {
    auto i = menu->add_item_with_title(title, action);
    i->set_represented_object(pf::Value(name));
    return i;
  };
  auto editor_solarized =
      theme(app.editor_themes_menu(), "&Solarized", "Solarized", act::kEditorThemeMenu);
  auto editor_lower =
      theme(app.editor_themes_menu(), "solarized", "solarized", act::kEditorThemeMenu);
  auto display_github = theme(app.display_themes_menu(), "GitHub", "GitHub", act::kHtmlThemeMenu);
  auto display_other = theme(app.display_themes_menu(), "GitHub", "Other", act::kHtmlThemeMenu);
  ASSERT_TRUE(Preferences::set_editor_theme(std::string("Solarized")));
  ASSERT_TRUE(Preferences::set_html_theme(std::string("GitHub")));
  refresh();
  EXPECT_EQ(editor_solarized->state(), 1);
  EXPECT_EQ(editor_lower->state(), 0);  // a name differing in letter case
  EXPECT_EQ(display_github->state(), 1);
  EXPECT_EQ(display_other->state(), 0);  // the same title, another name
  EXPECT_TRUE(editor_lower->is_enabled());
  EXPECT_TRUE(item("Editor Themes")->is_enabled());
}

TEST_F(MenuBarTest, ExportIsJudgedByTheSelection) {
  sidebar().sidebar_delegate()->select_item(nullptr);
  refresh();
  for (const char* title :
       {"Markdown...", "HTML (styled)...", "HTML (plain)...", "Web Archive...", "PDF..."})
    EXPECT_FALSE(enabled(title)) << title;
  select(note("B"));
  refresh();
  for (const char* title :
       {"Markdown...", "HTML (styled)...", "HTML (plain)...", "Web Archive...", "PDF..."})
    EXPECT_TRUE(enabled(title)) << title;
  select(one->root_collection());
  refresh();
  EXPECT_FALSE(enabled("Markdown..."));
  EXPECT_TRUE(enabled("PDF..."));
  EXPECT_TRUE(enabled("Web Archive..."));
}

TEST_F(MenuBarTest, WhileASheetDecidesNothingOfTheBarActsAndNothingChanges) {
  SheetAnswers answers;
  answers.install();
  edit("B");
  type("x");
  refresh();
  // Titles and check marks as they stand before the sheet.
  std::vector<std::shared_ptr<ak::MenuItem>> all;
  items_with_actions(*ak::MenuBar::main_menu(), all);
  ASSERT_TRUE(enabled("Strong"));
  const bool dark_before = Preferences::is_dark_theme();
  app.close_window(*item("Close"));  // the save sheet
  ASSERT_TRUE(app.operate_modally());
  std::map<ak::MenuItem*, std::pair<std::string, int>> before;
  for (const auto& i : all)
    before[i.get()] = {i->title(), i->state()};
  Preferences::set_editor_syntax_highlighting(pf::Value(false));
  Preferences::set_dark_theme(pf::Value(!dark_before));
  refresh();
  for (const auto& i : all) {
    SCOPED_TRACE(i->title());
    EXPECT_FALSE(i->is_enabled());
    EXPECT_EQ(i->title(), before[i.get()].first);
    EXPECT_EQ(i->state(), before[i.get()].second);
  }
  // The format keys do nothing to the text under the sheet; Ctrl+S saves nothing.
  const std::string text = editor().content();
  focus(editor_widget());
  press(Qt::Key_B, Qt::ControlModifier);
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), text);
  EXPECT_EQ(t::read_file(file_of("B")), "# Bee\n\nbravo text\n");
  answers.end_sheet(1);  // Cancel: the note stays in the editor
  Preferences::set_editor_syntax_highlighting(pf::Value(true));
  Preferences::set_dark_theme(pf::Value(dark_before));
  refresh();
  EXPECT_TRUE(enabled("Strong"));
}

TEST_F(MenuBarTest, TheCheckingSwitchesAreOfferedOnlyInTheEditor) {
  const char* switches[] = {"Check Spelling While Typing",
                            "Check Grammar With Spelling",
                            "Correct Spelling Automatically",
                            "Smart Copy/Paste",
                            "Smart Quotes",
                            "Smart Dashes",
                            "Data Detectors",
                            "Text Replacement"};
  select(note("B"));
  focus(sidebar().outline_view()->widget());
  refresh();
  for (const char* title : switches)
    EXPECT_FALSE(enabled(title)) << title;
  EXPECT_FALSE(enabled("Strong"));
  edit("B");
  refresh();
  for (const char* title : switches) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(enabled(title));
    const ak::CheckingSwitch which =
        *ak::TextView::checking_switch_for_action(item(title)->action());
    EXPECT_EQ(item(title)->state(), editor().edit_field()->is_checking_switch_on(which) ? 1 : 0);
  }
  // Nothing behind them on this desktop.
  for (const char* title :
       {"Show Spelling and Grammar", "Check Document Now", "Show Substitutions", "Start Speaking"})
    EXPECT_FALSE(enabled(title)) << title;
}

TEST_F(MenuBarTest, TabAndTheBracketKeysShiftLinesOnceInTheEditor) {
  edit("C");
  editor().edit_field()->set_selected_range({0, 0});
  press(Qt::Key_Tab);
  EXPECT_EQ(editor().content(), "  charlie text\n");
  press(Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "    charlie text\n");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "  charlie text\n");
  const size_t history = history_titles().size();
  const std::string current = main->web_history().current_item()->title;
  press(Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "charlie text\n");
  EXPECT_EQ(history_titles().size(), history);
  EXPECT_EQ(main->web_history().current_item()->title, current);
  EXPECT_EQ(QApplication::focusWidget(), editor_widget());
}

TEST_F(MenuBarTest, InTheSidebarTheKeysGoBackMoveTheFocusAndTrash) {
  select(note("C"));
  select(note("D"));
  auto* outline = sidebar().outline_view()->widget();
  focus(outline);
  press(Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(sidebar_selection(), note("C"));
  press(Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), outline);

  focus(outline);
  SheetAnswers answers;
  answers.install();
  const std::string d_path = file_of("D");
  select(note("D"));
  focus(outline);
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_FALSE(fs::exists(d_path));
  // The Delete key alone trashes too while the library has the focus.
  const std::string c_path = file_of("C");
  select(note("C"));
  focus(outline);
  press(Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(c_path));
}

// The View menu's library toggle and history commands keep working as a user reaches them: after
// a menu closed with Escape the keys go on where they were, and the library's toolbar button
// leaves them enabled whether it hides the library or shows it again.
TEST_F(MenuBarTest, TheViewCommandsActAfterEscapeFromAMenuAndAfterTheLibraryButton) {
  select(note("C"));
  select(note("D"));
  auto* outline = sidebar().outline_view()->widget();
  focus(outline);
  QPointer<QMenu> view_menu = open_bar_menu("View");
  ASSERT_TRUE(view_menu && view_menu->isVisible());
  QTest::keyClick(view_menu, Qt::Key_Escape);
  ASSERT_TRUE(t::run_until([&] { return !view_menu || !view_menu->isVisible(); }));
  // Offscreen no window is active once the menu's has gone (a window manager gives it back).
  t::run_for(0.2);
  QApplication::setActiveWindow(window().widget());
  ASSERT_TRUE(t::run_until([&] { return QApplication::focusWidget() == outline; }, 5));
  refresh();
  EXPECT_TRUE(by_action(act::kToggleSidebar)->is_enabled());
  EXPECT_EQ(by_action(act::kToggleSidebar)->title(), "Hide Library");
  EXPECT_TRUE(by_action(act::kHistoryBack)->is_enabled());
  press(Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(sidebar_selection(), note("C"));

  // The toolbar's library button, clicked as a user clicks it.
  QWidget* button = app.toolbar_fields().toolbar_sidebar_btn->widget();
  for (bool collapsed : {true, false}) {
    SCOPED_TRACE(collapsed);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
    ASSERT_EQ(main->is_sidebar_collapsed(), collapsed);
    refresh();
    auto toggle = by_action(act::kToggleSidebar);
    EXPECT_TRUE(toggle->is_enabled());
    EXPECT_EQ(toggle->title(), collapsed ? "Show Library" : "Hide Library");
    EXPECT_TRUE(by_action(act::kHistoryForward)->is_enabled());
  }
  // Its keys act from wherever the focus is now.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window().widget();
  QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(main->is_sidebar_collapsed());
}

// Hiding the library and showing it again, by its keys and by its toolbar button, gives the
// library back the focus it had, so that Down moves its selection at once; where the user put
// the focus meanwhile, it stays.
TEST_F(MenuBarTest, ShowingTheLibraryAgainGivesItBackItsFocus) {
  select(note("C"));
  auto* outline = sidebar().outline_view()->widget();
  QWidget* button = app.toolbar_fields().toolbar_sidebar_btn->widget();
  const auto by_keys = [&] { press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier); };
  const auto by_button = [&] {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
  };
  const auto settled = [&](bool collapsed) {
    return t::run_until([&] {
      return main->is_sidebar_collapsed() == collapsed && outline->isVisible() != collapsed;
    });
  };
  // The fixture's folders keep the panes as an earlier test left them.
  for (int i = 0; i < 2 && !settled(false); ++i)
    main->toggle_sidebar();
  ASSERT_TRUE(settled(false));
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys" : "button");
    const auto toggle = [&] { keys ? by_keys() : by_button(); };
    select(note("C"));
    focus(outline);
    toggle();
    ASSERT_TRUE(settled(true));
    EXPECT_NE(QApplication::focusWidget(), outline);
    toggle();
    ASSERT_TRUE(settled(false));
    EXPECT_EQ(QApplication::focusWidget(), outline);
    press(Qt::Key_Down);
    EXPECT_TRUE(sidebar_selection() != note("C")) << "Down did not move the library's selection";
  }
  // The focus put into the page while the library was away stays there.
  select(note("C"));
  focus(outline);
  by_button();
  ASSERT_TRUE(settled(true));
  QWidget* elsewhere = QApplication::focusWidget();
  ASSERT_TRUE(elsewhere);
  QWidget* other = nullptr;
  for (QWidget* w : window().widget()->findChildren<QWidget*>())
    if (w != elsewhere && w->isVisible() && w->focusPolicy() & Qt::ClickFocus &&
        !outline->isAncestorOf(w)) {
      other = w;
      break;
    }
  ASSERT_TRUE(other);
  focus(other);
  by_button();
  ASSERT_TRUE(settled(false));
  EXPECT_EQ(QApplication::focusWidget(), other);
}

// With the focus in the preview, Edit › Copy and Select All are offered where their keys act, and
// do what the keys do there: Select All selects the page, Copy puts the selection on the clipboard.
TEST_F(MenuBarTest, CopyAndSelectAllActOnThePreviewThatHasTheFocus) {
  select(note("B"));
  ASSERT_NE(shown_page_text().find("bravo text"), std::string::npos);
  QWebEngineView* engine = shown_engine_view();
  ASSERT_TRUE(engine);
  QWidget* page_widget = page_focus_widget(engine);
  focus(page_widget);
  refresh();
  EXPECT_TRUE(enabled("Select All"));
  EXPECT_FALSE(enabled("Copy"));  // nothing selected yet
  EXPECT_FALSE(enabled("Paste"));
  EXPECT_FALSE(enabled("Cut"));

  QApplication::clipboard()->setText("before");
  press(Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(t::run_until([&] { return engine->page()->hasSelection(); }, 20));
  refresh();
  EXPECT_TRUE(enabled("Copy"));
  press(Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(t::run_until(
      [&] {
        return QApplication::clipboard()->text().toStdString().find("bravo text") !=
               std::string::npos;
      },
      20))
      << QApplication::clipboard()->text().toStdString();
}

TEST_F(MenuBarTest, WordKeysDeleteAWordInTextFieldsAndTrashNothing) {
  edit("C");
  // The text widget's own word moves: forward to the next word's start, back to this one's.
  editor().edit_field()->set_selected_range({7, 7});  // after "charlie"
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "charlie");
  press(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "");
  EXPECT_TRUE(fs::exists(file_of("C")));
  content->cancel_editing_menu();

  // The rename field in the sidebar.
  auto d = note("D");
  select(d);
  auto& outline = *sidebar().outline_view();
  const int64_t r = outline.row_for_item(d);
  outline.double_click_at_row(r);
  auto cell = std::dynamic_pointer_cast<ak::TableCellView>(outline.view_at_column_row(0, r, false));
  ASSERT_TRUE(cell && cell->text_field() && cell->text_field()->is_editing());
  QLineEdit* field = cell->text_field()->line_edit();
  focus(field);
  field->setText("one two three");
  field->setCursorPosition(3);
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(field->text().toStdString(), "onetwo three");
  field->setCursorPosition(static_cast<int>(field->text().size()));
  press(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(field->text().toStdString(), "onetwo ");
  press(Qt::Key_Escape);
  EXPECT_TRUE(fs::exists(file_of("D")));
}

TEST_F(MenuBarTest, CtrlReturnEditsTheShownNoteAndCtrlSSavesOnlyChanges) {
  select(note("C"));
  focus(sidebar().outline_view()->widget());
  press(Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(content->is_currently_editing());
  press(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(content->is_currently_editing());

  focus(editor_widget());
  const auto written_before = fs::last_write_time(file_of("C"));
  press(Qt::Key_S, Qt::ControlModifier);  // clean: nothing to save
  EXPECT_EQ(fs::last_write_time(file_of("C")), written_before);
  editor().edit_field()->set_selected_range({0, 0});
  QTest::keyClicks(editor_widget(), "new ");
  QApplication::processEvents();
  ASSERT_TRUE(content->is_document_dirty());
  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(t::read_file(file_of("C")), "new charlie text\n");
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_FALSE(content->is_document_dirty());
}

TEST_F(MenuBarTest, CtrlWClosesAnotherWindowAloneAndAsksBeforeLeavingChanges) {
  auto other = ak::Window::make(ak::Rect(50, 50, 300, 200));
  other->make_key_and_order_front();
  QApplication::setActiveWindow(other->widget());
  ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == other->widget(); }));
  QApplication::processEvents();
  QTest::keyClick(other->widget(), Qt::Key_W, Qt::ControlModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(other->is_visible());
  EXPECT_TRUE(window().is_visible());

  SheetAnswers answers;
  answers.install();
  for (int answer : {1, 2, 0}) {  // Cancel, Don't Save, Save
    SCOPED_TRACE(answer);
    window().make_key_and_order_front();
    QApplication::setActiveWindow(window().widget());
    ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window().widget(); }));
    if (!content->is_currently_editing()) edit("C");
    focus(editor_widget());
    type("w");
    answers.shown.clear();
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(answers.shown.size(), 1u);
    answers.end_sheet(answer);
    EXPECT_FALSE(pf::Application::shared()->is_terminating());
    EXPECT_TRUE(window().is_visible());
    EXPECT_EQ(content->is_currently_editing(), answer == 1);
  }
}

// Close on the main window leaves a clean editor at once, showing the note again; with nothing
// under edit and no outside file chosen it does nothing, however often it is pressed: the window
// stays, and the application runs on.
TEST_F(MenuBarTest, CtrlWLeavesTheEditorAndNeverClosesTheMainWindow) {
  app.answer_termination_requests(*pf::Application::shared());
  edit("C");
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(content->is_currently_editing());
  EXPECT_TRUE(content->is_currently_viewing_note());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    focus(sidebar().outline_view()->widget());
    refresh();
    EXPECT_TRUE(enabled("Close"));  // always offered: where it has nothing to do, it does nothing
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(pf::Application::shared()->is_terminating());
    EXPECT_TRUE(window().is_visible());
    EXPECT_FALSE(content->is_currently_editing());
  }
  EXPECT_EQ(sidebar_selection(), note("C"));
  EXPECT_TRUE(content->is_currently_viewing_note());
}

// A file opened from outside the library and chosen in the sidebar leaves the sidebar on Close;
// its file stays where it is.
TEST_F(MenuBarTest, CtrlWTakesAnOpenedOutsideFileOutOfTheSidebar) {
  const std::string outside = t::fixture_folder("Outside") + "/opened.md";
  t::write_file(outside, "opened text\n");
  auto opened = sidebar().sidebar_data_source()->create_open_file(pf::Url::file_url(outside));
  ASSERT_TRUE(opened);
  select(opened);
  ASSERT_EQ(sidebar_selection(), opened);
  focus(sidebar().outline_view()->widget());
  press(Qt::Key_W, Qt::ControlModifier);
  sidebar().reload_sidebar_data();
  EXPECT_LT(sidebar().outline_view()->row_for_item(opened), 0);
  EXPECT_EQ(t::read_file(outside), "opened text\n");
  EXPECT_FALSE(pf::Application::shared()->is_terminating());
  EXPECT_TRUE(window().is_visible());
}

// Right after Replace All in the find bar, Undo takes the whole replacement back in one step and
// Redo makes it again, wherever the focus is in the bar: Ctrl+Z in the find field and in the
// replace field, and Edit › Undo chosen from the bar. Typing into a field makes its own typing the
// newer change again: Ctrl+Z then undoes that, and leaves the text as it is.
TEST_F(MenuBarTest, UndoRightAfterReplaceAllTakesItBackWhereverTheFocusIsInTheFindBar) {
  edit("A");
  const std::string original = editor().content();
  const FindBar find_bar = show_find_bar(true);
  auto& finder = *find_bar.finder;
  QLineEdit* find_field = find_bar.find_field;
  QLineEdit* replace_field = find_bar.replace_field;
  ASSERT_TRUE(finder.is_replace_visible() && find_field && replace_field);
  ASSERT_EQ(QApplication::focusWidget(), find_field);
  QTest::keyClicks(find_field, "line");
  // The field's own typing comes first while the text has not changed since.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(find_field->text(), "");
  EXPECT_EQ(editor().content(), original);
  QTest::keyClicks(find_field, "line");
  focus(replace_field);
  QTest::keyClicks(replace_field, "row");
  QPushButton* all = find_bar.button("All");
  ASSERT_TRUE(all);
  QTest::mouseClick(all, Qt::LeftButton);
  QApplication::processEvents();
  const std::string replaced = editor().content();
  ASSERT_EQ(finder.status(), "60 replaced");
  ASSERT_EQ(replaced.find("line"), std::string::npos);

  for (QLineEdit* field : {find_field, replace_field}) {
    SCOPED_TRACE(field->placeholderText().toStdString());
    focus(field);
    refresh();
    EXPECT_TRUE(enabled("Undo"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().content(), original);
    EXPECT_EQ(finder.status(), "60 matches");
    EXPECT_EQ(QApplication::focusWidget(), field);
    refresh();
    EXPECT_TRUE(enabled("Redo"));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().content(), replaced);
    EXPECT_EQ(find_field->text(), "line");
    EXPECT_EQ(replace_field->text(), "row");
  }

  // Edit › Undo and Edit › Redo chosen from the bar, the focus in the find field.
  for (const char* title : {"Undo", "Redo"}) {
    SCOPED_TRACE(title);
    focus(find_field);
    ASSERT_TRUE(choose_from_bar("Edit", title));
    EXPECT_EQ(editor().content(), std::string(title) == "Undo" ? original : replaced);
  }

  // Typing into a field after the replace: Ctrl+Z takes that typing back, not the replace.
  focus(replace_field);
  QTest::keyClicks(replace_field, "s");
  ASSERT_EQ(replace_field->text(), "rows");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(replace_field->text(), "rows");  // the field's typing, as the field groups it
  EXPECT_EQ(editor().content(), replaced);
  // In the text the replace is still one step to take back.
  focus(editor_widget());
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), original);
}

// A click on Replace or All leaves the keyboard focus in the field that had it, drawn as focused:
// typed keys reach the field, Ctrl+Z and Edit › Undo take the replacement back in one step, and
// the bar's count of matches follows the text through each replace, undo, redo and edit.
TEST_F(MenuBarTest, AfterAClickOnReplaceOrAllTheFocusIsInTheFieldAndUndoTakesTheReplaceBack) {
  edit("A");
  const std::string original = editor().content();
  const FindBar find_bar = show_find_bar(true);
  auto& finder = *find_bar.finder;
  QLineEdit* find_field = find_bar.find_field;
  QLineEdit* replace_field = find_bar.replace_field;
  ASSERT_TRUE(finder.is_replace_visible() && find_field && replace_field);
  QTest::keyClicks(find_field, "line");
  QTest::mouseClick(replace_field, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), replace_field);
  QTest::keyClicks(replace_field, "row");
  QApplication::processEvents();
  ASSERT_EQ(finder.status(), "60 matches");
  const QImage focused = replace_field->grab().toImage();
  focus(find_field);
  const QImage unfocused = replace_field->grab().toImage();
  ASSERT_NE(focused, unfocused) << "the field is drawn alike with and without the focus";
  focus(replace_field);
  const auto button = [&](const QString& title) { return find_bar.button(title); };

  struct Click {
    const char* button;
    const char* status;  // after the click
  };
  for (const Click& click : {Click{"Replace", "59 matches"}, Click{"All", "60 replaced"}}) {
    SCOPED_TRACE(click.button);
    QPushButton* pushed = button(click.button);
    ASSERT_TRUE(pushed);
    QTest::mouseClick(pushed, Qt::LeftButton);
    QApplication::processEvents();
    const std::string replaced = editor().content();
    ASSERT_NE(replaced, original);
    EXPECT_EQ(finder.status(), click.status);
    EXPECT_EQ(QApplication::focusWidget(), replace_field);
    EXPECT_EQ(replace_field->grab().toImage(), focused);
    refresh();
    EXPECT_TRUE(enabled("Undo"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().content(), original);
    EXPECT_EQ(finder.status(), "60 matches");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().content(), replaced);
    EXPECT_EQ(finder.status(), std::string(click.button) == "All" ? "Not found" : "59 matches");
    // Edit › Undo chosen from the bar takes it back too.
    ASSERT_TRUE(choose_from_bar("Edit", "Undo"));
    EXPECT_EQ(editor().content(), original);
    EXPECT_EQ(finder.status(), "60 matches");
    focus(replace_field);
  }

  // Keys typed after a click reach the field.
  QTest::mouseClick(button("All"), Qt::LeftButton);
  QApplication::processEvents();
  press(Qt::Key_S);
  EXPECT_EQ(replace_field->text(), "rows");

  // Edits in the text, and their undo, are counted too.
  focus(editor_widget());
  press(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(editor().content(), original);
  EXPECT_EQ(finder.status(), "60 matches");
  editor().edit_field()->set_selected_range({0, 0});
  QTest::keyClicks(editor_widget(), "line");
  EXPECT_EQ(finder.status(), "61 matches");
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(finder.status(), "60 matches");
}

// Opening a menu changes nothing drawn outside it, the editor above all: each menu of the bar,
// opened by a click and reached from the menu beside it by the arrow keys, leaves the window's
// pixels as they were. The Edit and Format menus reached by the keys (where Qt's bar holds the
// keyboard focus) offer the editor's commands as they do when clicked, and run them in the text.
TEST_F(MenuBarTest, AnOpenMenuLeavesTheEditorAsItWasAndOffersItsCommands) {
  open_each_menu_and_compare_the_window();
}

// With the keyboard focus in the find bar (its find field or one of its buttons) the Find items
// act on the text the bar searches, as they do from the text: enabled by the finder's rules, Find
// Next chosen from the bar and its key move the selection to the next match, and Hide Find Banner
// hides the bar and gives the focus back to the text.
TEST_F(MenuBarTest, TheFindItemsActFromTheFindBar) {
  edit("A");
  editor().edit_field()->set_selected_range({0, 0});
  const FindBar find_bar = show_find_bar(false);
  auto& finder = *find_bar.finder;
  QLineEdit* find_field = find_bar.find_field;
  ASSERT_TRUE(finder.is_find_bar_visible() && find_field);
  ASSERT_EQ(QApplication::focusWidget(), find_field);
  // The selection as where it starts and what it holds; the match "line 5" in the line of that
  // number.
  const auto selected = [&] {
    const auto s = editor().edit_field()->selected_range();
    return std::to_string(s.location) + " " +
           editor().content().substr(static_cast<size_t>(s.location),
                                     static_cast<size_t>(s.length));
  };
  const auto at_line = [&](int line) {
    return std::to_string(editor().content().find("line " + std::to_string(line) + "\n")) +
           " line 5";
  };

  // Nothing to look for yet: only showing the bar and hiding it are offered.
  refresh();
  EXPECT_TRUE(enabled("Find..."));
  EXPECT_TRUE(enabled("Find and Replace..."));
  EXPECT_FALSE(enabled("Find Next"));
  EXPECT_FALSE(enabled("Find Previous"));
  EXPECT_TRUE(enabled("Hide Find Banner"));
  EXPECT_FALSE(enabled("Use Selection for Find"));

  QTest::keyClicks(find_field, "line 5");
  QApplication::processEvents();
  ASSERT_EQ(selected(), at_line(5));
  QPushButton* done = find_bar.button("Done");
  ASSERT_TRUE(done);
  for (QWidget* w : {static_cast<QWidget*>(done), static_cast<QWidget*>(find_field)}) {
    SCOPED_TRACE(w == done ? "button" : "field");
    focus(w);
    refresh();
    for (const char* title : {"Find...", "Find and Replace...", "Find Next", "Find Previous",
                              "Hide Find Banner", "Use Selection for Find"})
      EXPECT_TRUE(enabled(title)) << title;
  }

  // Find Next chosen from the bar, the focus in the find field.
  QPointer<QMenu> edit_menu = open_bar_menu("Edit");
  ASSERT_TRUE(edit_menu && edit_menu->isVisible());
  QAction* find = action_titled(edit_menu, "Find");
  ASSERT_TRUE(find);
  QPointer<QMenu> find_menu = find->menu();
  QTest::mouseClick(edit_menu, Qt::LeftButton, {}, edit_menu->actionGeometry(find).center());
  ASSERT_TRUE(find_menu);
  ASSERT_TRUE(t::run_until([&] { return find_menu && find_menu->isVisible(); }));
  QAction* next = action_titled(find_menu, "Find Next");
  ASSERT_TRUE(next);
  ASSERT_TRUE(next->isEnabled());
  QTest::mouseClick(find_menu, Qt::LeftButton, {}, find_menu->actionGeometry(next).center());
  ASSERT_TRUE(t::run_until([&] { return !edit_menu || !edit_menu->isVisible(); }));
  QApplication::processEvents();
  EXPECT_EQ(selected(), at_line(50));
  // Offscreen no window is active once the menu's has gone (a window manager gives it back).
  QApplication::setActiveWindow(window().widget());
  ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window().widget(); }));
  focus(find_field);

  // Its keys, pressed in the find field.
  press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(selected(), at_line(51));
  press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(selected(), at_line(50));
  EXPECT_EQ(QApplication::focusWidget(), find_field);

  // Hide Find Banner: the bar goes and the text has the focus again.
  press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(finder.is_find_bar_visible());
  EXPECT_FALSE(find_bar.bar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), editor_widget());
  EXPECT_EQ(selected(), at_line(50));
  refresh();
  EXPECT_FALSE(enabled("Hide Find Banner"));
  EXPECT_TRUE(enabled("Find Next"));
}

TEST_F(MenuBarTest, CtrlCommaShowsOnePreferencesWindowAndCtrlWClosesItAlone) {
  refresh();
  EXPECT_TRUE(enabled("Preferences"));
  focus(sidebar().outline_view()->widget());
  press(Qt::Key_Comma, Qt::ControlModifier);
  auto preferences = PreferencesController::window();
  ASSERT_TRUE(preferences);
  ASSERT_TRUE(t::run_until([&] { return preferences->is_visible(); }));
  QApplication::setActiveWindow(preferences->widget());
  ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == preferences->widget(); }));
  // Again while it is open: the same window, in front.
  QTest::keyClick(preferences->widget(), Qt::Key_Comma, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(PreferencesController::window(), preferences);
  EXPECT_TRUE(preferences->is_visible());
  QTest::keyClick(preferences->widget(), Qt::Key_W, Qt::ControlModifier);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(preferences->is_visible());
  EXPECT_TRUE(window().is_visible());
}

TEST_F(MenuBarTest, PageSetupFromTheBarSetsTheSharedPrintInformation) {
  const auto before = pf::PrintInfo::shared()->settings();
  ak::ApplicationActions::set_page_setup_runner_for_testing([](QPageSetupDialog& dialog) {
    dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
    dialog.printer()->setPageOrientation(QPageLayout::Landscape);
    return false;
  });
  focus(sidebar().outline_view()->widget());
  press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pf::PrintInfo::shared()->settings(), before);  // Cancel

  ak::ApplicationActions::set_page_setup_runner_for_testing([](QPageSetupDialog& dialog) {
    dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
    dialog.printer()->setPageOrientation(QPageLayout::Landscape);
    return true;
  });
  press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pf::PrintInfo::shared()->settings().paper_name, "iso-a5");
  EXPECT_EQ(pf::PrintInfo::shared()->settings().orientation, pf::PrintInfo::Orientation::Landscape);
}

TEST_F(MenuBarTest, DarkModeTwiceAnnouncesEachChangeAndTheMarkFollows) {
  int announced = 0;
  auto observer = App::notification_center().observe("PrefAppearanceChanged", {},
                                                     [&](const pf::Notification&) { ++announced; });
  Preferences::set_dark_theme(pf::Value(false));
  auto dark = item("Dark Mode");
  std::vector<bool> stored;
  for (int i = 0; i < 2; ++i) {
    ak::Menu::send_action_of(*dark, ak::ResponderChain::first_responder_view());
    stored.push_back(Preferences::is_dark_theme());
    refresh();
    EXPECT_EQ(dark->state(), stored.back() ? 1 : 0);
  }
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(stored, (std::vector<bool>{true, false}));
  App::notification_center().unobserve(observer);
}

TEST_F(MenuBarTest, AThemeNameTheSettingsRefuseIsNeitherStoredNorAnnounced) {
  int announced = 0;
  auto observer = App::notification_center().observe("PrefEditorThemeChanged", {},
                                                     [&](const pf::Notification&) { ++announced; });
  ASSERT_TRUE(Preferences::set_editor_theme(std::string("Normal")));
  auto bad = app.editor_themes_menu()->add_item_with_title("Bad", act::kEditorThemeMenu);
  bad->set_represented_object(pf::Value("../outside"));
  app.editor_theme_menu(*bad);
  EXPECT_EQ(Preferences::editor_theme(), std::optional<std::string>("Normal"));
  EXPECT_EQ(announced, 0);
  // The shown title is not the name: a mnemonic's "&" never reaches the setting.
  auto good = app.editor_themes_menu()->add_item_with_title("&Dark", act::kEditorThemeMenu);
  good->set_represented_object(pf::Value("Dark"));
  app.editor_theme_menu(*good);
  app.editor_theme_menu(*good);  // the current theme again still announces
  EXPECT_EQ(Preferences::editor_theme(), std::optional<std::string>("Dark"));
  EXPECT_EQ(announced, 2);
  App::notification_center().unobserve(observer);
}

// The link's fields read back through a URL parser.
std::map<std::string, std::string> mail_fields(const std::string& link) {
  const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
  EXPECT_TRUE(url.isValid()) << link;
  std::map<std::string, std::string> out;
  out["to"] = url.path(QUrl::FullyDecoded).toStdString();
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
    out[key.toStdString()] = value.toStdString();
  return out;
}

// Send Feedback on a desktop where no mail program takes the link: an alert says so and what the
// message was to be; where one takes it, nothing is said.
TEST_F(MenuBarTest, SendFeedbackSaysSoWhenNoMailProgramTakesTheLink) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    t::AlertRecorder::clear();
    t::set_url_opener_answers(answers);
    const size_t opened = t::opened_urls().size();
    auto item = by_action(act::kGiveFeedback);
    refresh();
    ASSERT_TRUE(item->is_enabled());
    app.perform_action(act::kGiveFeedback, *item);
    ASSERT_EQ(t::opened_urls().size(), opened + 1);
    t::run_until([&] { return !t::AlertRecorder::alerts().empty(); }, answers ? 0.3 : 10);
    const auto alerts = t::AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), answers ? 0u : 1u);
    if (answers) continue;
    EXPECT_EQ(alerts[0].message, "No mail program could open the feedback message");
    EXPECT_NE(alerts[0].informative.find("To: (no address)\nSubject: " + App::name().value_or("") +
                                         ": Feedback..."),
              std::string::npos)
        << alerts[0].informative;
  }
}

TEST_F(MenuBarTest, TheFeedbackLinkCarriesEveryFieldIntact) {
  auto& bundle = pf::Bundle::main();
  const pf::Dictionary saved = bundle.info_dictionary();
  pf::Dictionary info = saved;
  info.set("CFBundleDisplayName", pf::Value("Notes & Co #1 50%"));
  bundle.set_info_dictionary_for_testing(info);
  app.give_feedback();
  auto urls = t::opened_urls();
  ASSERT_EQ(urls.size(), 1u);
  auto fields = mail_fields(urls[0]);
  EXPECT_EQ(fields["to"], "");  // no support address configured
  EXPECT_EQ(fields["SUBJECT"], "Notes & Co #1 50%: Feedback...");
  const std::string system = pf::posix::operating_system_version_string();
  EXPECT_EQ(fields["BODY"],
            "\n\n\n\n\nNotes & Co #1 50%, version " + app.version_string() + " \n" + system);
  EXPECT_EQ(system.rfind("Linux ", 0), 0u);

  // A system text with "#" and an address: the link still parses into the same fields.
  const std::string link = AppDelegate::feedback_link("help+notes@example.org", "A&B",
                                                      "1.7.0 (170)", "Linux 6.1 #1 SMP 100%");
  fields = mail_fields(link);
  EXPECT_EQ(fields["to"], "help+notes@example.org");
  EXPECT_EQ(fields["SUBJECT"], "A&B: Feedback...");
  EXPECT_EQ(fields["BODY"], "\n\n\n\n\nA&B, version 1.7.0 (170) \nLinux 6.1 #1 SMP 100%");

  // Without a display name the subject is bare.
  info.erase("CFBundleDisplayName");
  bundle.set_info_dictionary_for_testing(info);
  app.give_feedback();
  urls = t::opened_urls();
  ASSERT_EQ(urls.size(), 2u);
  fields = mail_fields(urls[1]);
  EXPECT_EQ(fields["SUBJECT"], ": Feedback...");
  EXPECT_EQ(fields["BODY"].rfind("\n\n\n\n\n, version ", 0), 0u);
  bundle.set_info_dictionary_for_testing(saved);
}

}  // namespace

namespace {

// ---- The bar from the keyboard, and the window's size from the View menu ----------------------

// The key goes where a user's key goes: to the open menu, else to the focused widget, else to the
// window.
void key_to_user(Qt::Key key, Qt::KeyboardModifiers mods, QWidget* window) {
  QWidget* to = QApplication::activePopupWidget();
  if (!to) to = QApplication::focusWidget();
  if (!to) to = window;
  QTest::keyClick(to, key, mods);
  QApplication::processEvents();
  QApplication::processEvents();
}

// The sidebar's row as drawn in its viewport: how many of its pixels differ from the row's own
// background (its most common colour). A row drawn with its icon and name has many; an empty one
// none.
int drawn_pixels_of_row(ak::OutlineView& outline, int64_t row) {
  QWidget* widget = outline.widget();
  QWidget* port = widget->parentWidget();
  const ak::Rect r = outline.rect_of_row(row);
  const int top = widget->mapTo(port, QPoint(0, static_cast<int>(r.origin.y))).y();
  const QRect band = QRect(0, top, port->width(), static_cast<int>(r.size.height)) & port->rect();
  if (band.height() < 4) return -1;
  const QImage image = port->grab(band).toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) std::tie(background, most) = std::tie(colour, count);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
              std::abs(qBlue(p) - qBlue(background)) >
          90)
        ++drawn;
    }
  return drawn;
}

// Going full screen through the View menu (and back, and maximised) brings more of the sidebar's
// rows into sight while the outline keeps its size: every row in sight is drawn, none left blank.
TEST_F(MenuBarTest, EveryRowInSightIsDrawnAfterFullScreenThroughTheViewMenu) {
  const std::string folder = *one->root_collection()->absolute_path();
  for (int i = 10; i < 50; ++i)
    t::write_file(folder + "/Note " + std::to_string(i) + ".md", "# " + std::to_string(i) + "\n");
  one->root_collection()->refresh(std::nullopt);
  sidebar().reload_sidebar_data();
  select(note("A"));
  auto& outline = *sidebar().outline_view();
  ASSERT_GT(outline.number_of_rows(), 40);
  window().set_frame(ak::Rect(0, 0, 700, 300));
  ASSERT_TRUE(t::run_until([&] { return window().widget()->height() == 300; }));
  outline.scroll_row_to_visible(0);
  QApplication::processEvents();
  // The focus in the page, as after reading it: nothing in the sidebar hears of focus changes.
  ASSERT_NE(shown_page_text().find("alpha line 1"), std::string::npos);
  QWebEngineView* engine = shown_engine_view();
  ASSERT_TRUE(engine);
  focus(page_focus_widget(engine));
  const int64_t last_before = outline.rows_in_visible_rect().second;

  const auto check_rows = [&](const char* where) {
    SCOPED_TRACE(where);
    QApplication::processEvents();
    const auto [first, last] = outline.rows_in_visible_rect();
    ASSERT_LE(first, last);
    for (int64_t row = first; row <= last; ++row) {
      const int drawn = drawn_pixels_of_row(outline, row);
      if (drawn >= 0) {
        EXPECT_GT(drawn, 20) << "row " << row << " is blank";
      }
    }
  };
  ASSERT_TRUE(choose_from_bar("View", "Enter Full Screen"));
  ASSERT_TRUE(t::run_until([&] { return window().is_full_screen(); }));
  ASSERT_TRUE(
      t::run_until([&] { return outline.rows_in_visible_rect().second > last_before + 4; }));
  check_rows("in full screen");

  ASSERT_TRUE(choose_from_bar("View", "Exit Full Screen"));
  ASSERT_TRUE(t::run_until([&] { return !window().is_full_screen(); }));
  check_rows("back from full screen");
  window().widget()->showMaximized();
  ASSERT_TRUE(t::run_until([&] { return window().widget()->isMaximized(); }));
  check_rows("maximised");
  window().widget()->showNormal();
}

// F10 opens the first menu of the bar, Right walks it to the View menu with its first item chosen,
// Return runs that item (Hide Library) from the sidebar, which had the focus.
TEST_F(MenuBarTest, F10TheArrowsAndReturnRunACommandFromTheSidebar) {
  for (int i = 0; i < 2 && main->is_sidebar_collapsed(); ++i) main->toggle_sidebar();
  ASSERT_FALSE(main->is_sidebar_collapsed());
  select(note("C"));
  QWidget* outline = sidebar().outline_view()->widget();
  focus(outline);
  QMenu* first =
      bar_menu(QString::fromStdString(ak::MenuBar::main_menu()->item_at_index(0)->title()));
  QMenu* view = bar_menu("View");
  ASSERT_TRUE(first && view);

  key_to_user(Qt::Key_F10, Qt::NoModifier, window().widget());
  ASSERT_TRUE(t::run_until([&] { return first->isVisible(); }));
  ASSERT_TRUE(first->activeAction());
  EXPECT_EQ(first->activeAction()->text().toStdString(), "About Radodora Markdown");
  // Right, menu by menu (a chosen item with a submenu opens it first, as in any menu).
  for (int i = 0; i < 12 && !view->isVisible(); ++i)
    key_to_user(Qt::Key_Right, Qt::NoModifier, window().widget());
  ASSERT_TRUE(view->isVisible());
  ASSERT_TRUE(view->activeAction());
  EXPECT_EQ(view->activeAction()->text(), "Hide Library");
  key_to_user(Qt::Key_Return, Qt::NoModifier, window().widget());
  ASSERT_TRUE(t::run_until([&] { return main->is_sidebar_collapsed(); }));
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_NE(QApplication::focusWidget(), ak::MenuBar::widget());
  main->toggle_sidebar();
  ASSERT_TRUE(t::run_until([&] { return !main->is_sidebar_collapsed(); }));
}

// Alt with a title's underlined letter opens that menu with the focus in the sidebar, the page or
// the editor; the menu is judged from there (the page's Select All is offered), and Escape gives
// the focus back.
TEST_F(MenuBarTest, AltAndATitlesLetterOpensItsMenuWhereverTheFocusIs) {
  select(note("B"));
  ASSERT_NE(shown_page_text().find("bravo text"), std::string::npos);
  QWebEngineView* engine = shown_engine_view();
  ASSERT_TRUE(engine);
  QWidget* page_widget = page_focus_widget(engine);

  struct Place {
    const char* name;
    std::function<QWidget*()> put_focus;
  };
  const std::vector<Place> places{
      {"the sidebar",
       [&] {
         QWidget* outline = sidebar().outline_view()->widget();
         focus(outline);
         return outline;
       }},
      {"the page",
       [&] {
         focus(page_widget);
         return page_widget;
       }},
      {"the editor",
       [&] {
         edit("B");
         return static_cast<QWidget*>(editor_widget());
       }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    QWidget* focused = place.put_focus();
    ASSERT_TRUE(focused);
    for (const auto& [letter, title] : {std::pair{Qt::Key_F, "File"}, std::pair{Qt::Key_H, "Help"},
                                        std::pair{Qt::Key_E, "Edit"}}) {
      SCOPED_TRACE(title);
      QMenu* menu = bar_menu(title);
      ASSERT_TRUE(menu);
      key_to_user(letter, Qt::AltModifier, window().widget());
      ASSERT_TRUE(t::run_until([&] { return menu->isVisible(); }));
      if (focused == page_widget && std::string(title) == "Edit") {
        QAction* select_all = action_titled(menu, "Select All");
        ASSERT_TRUE(select_all);
        EXPECT_TRUE(select_all->isEnabled()) << "judged from the page";
      }
      key_to_user(Qt::Key_Escape, Qt::NoModifier, window().widget());
      ASSERT_TRUE(t::run_until([&] { return !QApplication::activePopupWidget(); }));
      // Offscreen no window is active once the menu's has gone (a window manager gives it back).
      QApplication::setActiveWindow(window().widget());
      ASSERT_TRUE(t::run_until([&] { return QApplication::focusWidget() == focused; }, 5))
          << "the focus is on "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                          : "nothing");
    }
  }
  content->cancel_editing_menu();
}

}  // namespace
