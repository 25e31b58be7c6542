// The preferences window and its panes over the real layouts and solver (offscreen): geometry,
// what each control stores and announces, the themes, width, font and media-folder rows, the
// hyperlink field, and the window's tab changes.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/diruzirev/DiruziRev.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/PreferencesAdvancedController.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/controllers/PreferencesGeneralController.h"
#include "macos/app/controllers/PreferencesMarkdownController.h"
#include "macos/app/views/HyperlinkTextField.h"
#include "macos/app/views/NSLabel.h"
#include "macos/app/views/layouts/PreferencesAdvancedLayout.h"
#include "macos/app/views/layouts/PreferencesGeneralLayout.h"
#include "macos/app/views/layouts/PreferencesMarkdownLayout.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Stepper.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace fs = std::filesystem;
using DiruziRev::sym;
using radodora::testing::AlertRecorder;
using radodora::testing::opened_urls;
using radodora::testing::PanelAnswer;
using radodora::testing::PanelRecorder;

// Every notification of the names posted while it exists, in order.
class Posts {
 public:
  // Subscribes once per name. Each callback captures the literal's pointer by value and this by
  // address, so the object must stay where it was built while it listens.
  Posts() {
    for (const char* name :
         {"PrefPreviewScrollChanged", "PrefHTMLThemeChanged", "PrefEditorThemeChanged",
          "PrefEditorFontChanged", "PrefEditorUpdate", "RefreshHtmlViews"})
      tokens_.push_back(App::notification_center().observe(
          name, [this, name](const pf::Notification&) { names_.push_back(name); }));
  }
  // The callbacks write into names_ through this, so they must be gone before the members are. It
  // also ends the count at the scope's end, which lets a test use a fresh Posts per click or per
  // phase.
  ~Posts() {
    for (const auto& t : tokens_)
      App::notification_center().unobserve(t);
  }
  // A reference to the live list and not a snapshot: it grows with later posts, so a test calls
  // clear() between steps it wants to judge apart.
  const std::vector<std::string>& names() const { return names_; }
  void clear() { names_.clear(); }

 private:
  std::vector<Kamuvet::NotificationCenter::Token> tokens_;
  std::vector<std::string> names_;
};

// A pane's view in a window of its own, its top-left corner pinned to the window's, laid out.
struct Hosted {
  // Shared ownership matters here: a test can copy this pointer, destroy the Hosted and go on
  // using the controller after its window has closed.
  std::shared_ptr<ak::ViewController> controller;
  std::shared_ptr<ak::Window> window;
  std::shared_ptr<ak::View> view;

  // Only Left and Top are tied to the content view. No constraint set here links the pane's width
  // or height to the 700 by 600 window, so the tests can compare its rows with its own fitting
  // size.
  explicit Hosted(std::shared_ptr<ak::ViewController> c) : controller(std::move(c)) {
    window = ak::Window::make(ak::Rect(100, 100, 700, 600));
    view = controller->view();
    auto content = window->content_view();
    content->add_subview(view);
    content->add_constraints(
        {ak::LayoutConstraint::make(view, ak::LayoutAttribute::Left, ak::LayoutRelation::Equal,
                                    content, ak::LayoutAttribute::Left, 1, 0),
         ak::LayoutConstraint::make(view, ak::LayoutAttribute::Top, ak::LayoutRelation::Equal,
                                    content, ak::LayoutAttribute::Top, 1, 0)});
    window->make_key_and_order_front();
    settle();
  }
  ~Hosted() { window->close(); }
  // Runs a fixed number of layout passes and does not test for a steady state. Frames are read
  // straight after construction, so a test that changes something affecting layout later has to
  // settle again or go through code that does.
  void settle() {
    for (int i = 0; i < 4; ++i)
      view->layout_subtree_if_needed();
  }
  // Finds a view by the identifier its layout gave it, so the tests depend on the layouts' names
  // and not on the order of subviews. The caller names the type it expects, and object_as hands
  // the view back as that type.
  template <class T>
  std::shared_ptr<T> get(const char* id) const {
    auto layout = std::dynamic_pointer_cast<DiruziRev::Layout>(layout_object());
    return layout->get(sym(id)).template object_as<T>();
  }
  // The layout is reached through the concrete class, tried in turn. The last cast is dereferenced
  // without a test, so the controller must be one of these three, and a further kind of pane needs
  // its own branch before that line.
  std::shared_ptr<pf::Object> layout_object() const {
    if (auto g = std::dynamic_pointer_cast<PreferencesGeneralController>(controller))
      return g->layout();
    if (auto m = std::dynamic_pointer_cast<PreferencesMarkdownController>(controller))
      return m->layout();
    return std::dynamic_pointer_cast<PreferencesAdvancedController>(controller)->layout();
  }
  // A frame in the pane's root.
  ak::Rect frame_of(const char* id) const { return get<ak::View>(id)->frame(); }
};

// The edge just past the rectangle: x 160 and width 350 give 510, and a margin of 20 after that
// makes the 530 expected of the narrower panes.
double right_of(const ak::Rect& r) {
  return r.origin.x + r.size.width;
}
// Meant for frames inside a pane, where y grows downwards. In a window's frame y grows upwards, so
// there the same sum is the top edge, which the window tests write out themselves.
double bottom_of(const ak::Rect& r) {
  return r.origin.y + r.size.height;
}

// Writes a separator as "---", so one comparison covers the titles, their order and the
// separator's place. An index in this list is also the index that pick() takes.
std::vector<std::string> titles_of(const ak::PopUpButton& menu) {
  std::vector<std::string> out;
  for (int64_t i = 0; i < menu.number_of_items(); ++i) {
    auto item = menu.item_at_index(i);
    out.push_back(item->is_separator_item() ? "---" : item->title());
  }
  return out;
}

// Picks the item at the index in the pop-up as a person would.
void pick(ak::PopUpButton& menu, int64_t index) {
  // The runner stands in for the menu's interactive tracking: perform_click() asks it which item
  // was chosen and carries on at once. Separators count in the index, so in {"", "---",
  // "Other..."} the last entry is 2.
  ak::Menu::set_runner_for_testing([index](ak::Menu& m) { return m.item_at_index(index); });
  menu.perform_click();
  // The runner is shared by every menu, so it is emptied again; otherwise the next menu opened
  // would answer with this index.
  ak::Menu::set_runner_for_testing({});
}

// The settings, theme folders, application delegate and recorders outlive a single test, so the
// fixture puts them back to a known state before each one. The underscore keeps the name apart
// from the Preferences model used inside the tests.
class Preferences_ : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stored values take precedence over defaults, so the keys the panes write are removed first.
    // What a control then shows comes from the defaults registered below, until the test stores
    // something itself.
    auto d = pf::UserDefaults::standard();
    for (const char* key : {"preview_noscroll", "sparks_append_top", "mathjax", "markdown_kelbor",
                            "compact_title_sidebar", "anonymous_system_profile", "editor_max_width",
                            "media_access_folder", "html_theme", "editor_theme", "editor_font_name",
                            "editor_font_size"})
      d->remove_object(key);
    Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES());
    // The folders must exist before the loop, because a directory_iterator throws on a missing
    // path. The loop then empties them but keeps the folders, so a custom theme written by one
    // test is not listed in the next one's menu.
    fs::create_directories(Preferences::editor_themes_path());
    fs::create_directories(Preferences::html_themes_path());
    for (const auto& dir : {Preferences::editor_themes_path(), Preferences::html_themes_path()})
      for (const auto& entry : fs::directory_iterator(dir))
        fs::remove_all(entry.path());
    // The application is given the address of a fixture member. TearDown() takes it back before
    // the fixture is destroyed, so the shared application never keeps a pointer to a dead
    // delegate.
    pf::Application::shared()->set_delegate(&delegate_);
    AlertRecorder::clear();
    PanelRecorder::clear();
  }
  // GoogleTest runs this even after a failed ASSERT, so the delegate and a font catalogue replaced
  // inside a test are put back however the test ended.
  void TearDown() override {
    pf::Application::shared()->set_delegate(nullptr);
    pf::Font::reset_for_testing();
  }
  pf::ApplicationDelegate delegate_;
};

// ---- Labels -----------------------------------------------------------------------------------

TEST_F(Preferences_, LabelsAreStaticTextHoweverMade) {
  // Makes one label by sending "new" to the class object and the other through make(), so the
  // label look has to come from construction itself and not from one factory function.
  auto by_name = NSLabel::klass().send("new").object_as<NSLabel>();
  ASSERT_TRUE(by_name);
  auto link = HyperlinkTextField::make();
  // Both pointers are cast to the common base because a braced list needs a single element type.
  // The shared pointers above keep the two objects alive for the loop.
  for (ak::TextField* f :
       {static_cast<ak::TextField*>(by_name.get()), static_cast<ak::TextField*>(link.get())}) {
    f->set_string_value("Text");
    EXPECT_FALSE(f->is_editable());
    EXPECT_FALSE(f->is_selectable());
    EXPECT_FALSE(f->is_bezeled());
    EXPECT_FALSE(f->draws_background());
  }
}

// ---- Geometry ---------------------------------------------------------------------------------

TEST_F(Preferences_, GeneralPaneRowsAndWidth) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  // The labels end on one line: 150 from the left edge, or as far right as the widest label
  // needs to keep the margin of 20 on its left.
  const char* const labels[] = {"behaviors_label",  "html_theme_label",       "editor_theme_label",
                                "font_panel_label", "editor_max_width_label", "media_access_label"};
  // The expected column is worked out from the measured labels, since their widths depend on the
  // font in use. A widest label of 120 needs 140, so 150 stands; one of 145 needs 165, so the
  // labels end at 165 and the controls start at 175.
  double widest_label = 0;
  for (const char* label : labels)
    widest_label = std::max(widest_label, pane.frame_of(label).size.width);
  const double column = std::max(150.0, 20 + widest_label);
  for (const char* label : labels) {
    EXPECT_DOUBLE_EQ(right_of(pane.frame_of(label)), column) << label;
    EXPECT_GE(pane.frame_of(label).origin.x, 20) << label;
  }
  for (const char* control : {"miniview_scroll_checkbox", "sparks_append_top_checkbox",
                              "html_theme_menu", "editor_theme_menu", "font_panel_button",
                              "editor_max_width_field", "media_access_menu", "media_access_extra"})
    EXPECT_DOUBLE_EQ(pane.frame_of(control).origin.x, column + 10) << control;
  EXPECT_DOUBLE_EQ(pane.frame_of("behaviors_label").origin.y, 25);
  EXPECT_DOUBLE_EQ(pane.frame_of("editor_max_width_field").size.width, 75);
  // The stepper follows the field with a gap of 10: with the column at 150 the field covers 160 to
  // 235 and the stepper starts at 245.
  EXPECT_DOUBLE_EQ(pane.frame_of("editor_max_width_stepper").origin.x, column + 10 + 75 + 10);
  const ak::Rect spark = pane.frame_of("sparks_append_top_checkbox");
  const ak::Size fitting = pane.view->fitting_size();
  // As wide as its widest row and a margin: the check box's text, or the editor font's example
  // (written in that font) or the media note where they reach further. Nothing is cut off.
  double widest = 0;
  // These three rows are the candidates for the widest one. Which of them wins depends on the
  // font, so the width is compared with the largest right edge and not with a constant.
  for (const char* row :
       {"sparks_append_top_checkbox", "font_panel_example_label", "media_access_extra"})
    widest = std::max(widest, right_of(pane.frame_of(row)));
  EXPECT_GE(widest, column + 10 + spark.size.width);
  EXPECT_DOUBLE_EQ(fitting.width, widest + 20);
  // Guards the rows not named above: a control added to the pane that reaches past the fitting
  // width fails here with its identifier in the message.
  for (const auto& sub : pane.view->subviews())
    EXPECT_LE(right_of(sub->frame()), fitting.width) << sub->identifier();
  EXPECT_DOUBLE_EQ(fitting.height, bottom_of(pane.frame_of("media_access_extra")) + 20);
  // The note under the media pop-up shows its two lines.
  auto note = pane.get<ak::TextField>("media_access_extra");
  // The threshold of 1.8 lies between one line and two: a single line of height 12 stays under
  // 21.6, while two lines come to about 24 and pass even if the spacing is a little tighter than
  // twice the text height.
  EXPECT_GT(note->frame().size.height, 1.8 * ak::size_of_text("A", note->font()).height);
  EXPECT_DOUBLE_EQ(note->font().point_size(), 10);
}

// The width adds up from the column: labels end at 150, the controls start at 160, the wrapped
// note is 350 wide and the margin is 20, so 160 + 350 + 20 = 530.
TEST_F(Preferences_, MarkdownAndAdvancedPanesAre530Wide) {
  Hosted markdown(std::make_shared<PreferencesMarkdownController>());
  EXPECT_DOUBLE_EQ(right_of(markdown.frame_of("markdown_features_label")), 150);
  EXPECT_DOUBLE_EQ(markdown.frame_of("mathjax_checkbox").origin.x, 160);
  EXPECT_DOUBLE_EQ(markdown.frame_of("kelbor_checkbox").origin.x, 160);
  EXPECT_DOUBLE_EQ(markdown.frame_of("kelbor_extra").size.width, 350);
  EXPECT_DOUBLE_EQ(markdown.view->fitting_size().width, 530);

  Hosted advanced(std::make_shared<PreferencesAdvancedController>());
  const ak::Rect privacy = advanced.frame_of("anonymous_system_profile_extra");
  EXPECT_DOUBLE_EQ(privacy.origin.x, 160);
  EXPECT_DOUBLE_EQ(privacy.size.width, 350);
  // The sentence wraps: more than one line of the 10-point font.
  EXPECT_GT(privacy.size.height, 1.8 * ak::size_of_text("A", ak::SystemFont::regular(10)).height);
  // The height is measured from the bottom of the privacy note, which makes that note the lowest
  // row that counts towards the pane's size.
  const ak::Size fitting = advanced.view->fitting_size();
  EXPECT_DOUBLE_EQ(fitting.width, 530);
  EXPECT_DOUBLE_EQ(fitting.height, bottom_of(privacy) + 20);
  // The two update views are in the layout and can be looked up, but they are hidden, and the
  // controller's own accessor gives null. Code that uses that accessor has to allow for the null.
  EXPECT_TRUE(advanced.get<ak::View>("software_update_label")->is_hidden());
  EXPECT_TRUE(advanced.get<ak::View>("automatic_updates_checkbox")->is_hidden());
  EXPECT_EQ(std::dynamic_pointer_cast<PreferencesAdvancedController>(advanced.controller)
                ->automatic_updates_checkbox(),
            nullptr);
  // The compact checkbox is usable here, with the restart note.
  EXPECT_TRUE(advanced.get<ak::Button>("compact_title_sidebar_checkbox")->is_enabled());
  EXPECT_EQ(advanced.get<ak::TextField>("compact_title_sidebar_extra")->string_value(),
            "Must restart application to see changes");
}

// ---- Checkboxes -------------------------------------------------------------------------------

TEST_F(Preferences_, LaunchDefaultsShowScrollingOnAndSparksOff) {
  // SetUp() removed the stored values, so these states come from the registered defaults. The
  // scroll box shows the opposite of its key: preview_noscroll reads as false, so the box is
  // ticked.
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  EXPECT_EQ(pane.get<ak::Button>("miniview_scroll_checkbox")->state(), 1);
  EXPECT_EQ(pane.get<ak::Button>("sparks_append_top_checkbox")->state(), 0);
  // No width stored: neither width control was given one.
  EXPECT_EQ(pane.get<ak::TextField>("editor_max_width_field")->string_value(), "");
}

TEST_F(Preferences_, EachCheckboxClickStoresItsKeyAndPostsWhatItShould) {
  // One row per checkbox. The sparks, compact and anonymous boxes store without posting, so their
  // rows also check that no notification of the observed names is sent.
  struct Case {
    int pane;  // 0 General, 1 Markdown, 2 Advanced
    const char* checkbox;
    const char* key;
    bool inverse;        // the key holds the box's opposite
    const char* posted;  // nullptr: nothing
  };
  const Case cases[] = {
      {0, "miniview_scroll_checkbox", "preview_noscroll", true, "PrefPreviewScrollChanged"},
      {0, "sparks_append_top_checkbox", "sparks_append_top", false, nullptr},
      {1, "mathjax_checkbox", "mathjax", false, "RefreshHtmlViews"},
      {1, "kelbor_checkbox", "markdown_kelbor", false, "RefreshHtmlViews"},
      {2, "compact_title_sidebar_checkbox", "compact_title_sidebar", false, nullptr},
      {2, "anonymous_system_profile_checkbox", "anonymous_system_profile", false, nullptr},
  };
  // The elements are built in place from temporaries, so no Hosted is copied. A copy would share
  // the window, and its destructor would close the window under the original. The three panes stay
  // open side by side for the whole loop.
  Hosted panes[] = {Hosted(std::make_shared<PreferencesGeneralController>()),
                    Hosted(std::make_shared<PreferencesMarkdownController>()),
                    Hosted(std::make_shared<PreferencesAdvancedController>())};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checkbox);
    auto box = panes[c.pane].get<ak::Button>(c.checkbox);
    // Two clicks take the box both ways, so both true and false are seen being stored whatever
    // state the box began in.
    for (int click = 0; click < 2; ++click) {
      // A new list for each click, so the comparison below means exactly this click's posts and
      // not a running total.
      Posts posts;
      box->perform_click();
      const pf::Value stored = pf::UserDefaults::standard()->object_for_key(c.key);
      ASSERT_TRUE(stored.is_bool()) << stored.inspect();  // false is stored, not removed
      // For an inverse key the ticked box means false. The scroll box starts at 1; the first click
      // makes it 0 and stores preview_noscroll as true, the second brings back 1 and stores false.
      EXPECT_EQ(stored.as_bool(), c.inverse ? box->state() == 0 : box->state() == 1);
      EXPECT_EQ(posts.names(),
                c.posted ? std::vector<std::string>{c.posted} : std::vector<std::string>{});
      // The crash-reports box shows what was stored.
      if (std::string(c.key) == "anonymous_system_profile") {
        EXPECT_EQ(box->state() == 1, Preferences::is_anonymous_system_profile());
      }
    }
  }
}

// ---- Themes -----------------------------------------------------------------------------------

TEST_F(Preferences_, ThemeMenusListShippedThenCustomAndSelectTheStoredName) {
  // The expected list is taken from the model, so adding or renaming a shipped theme needs no
  // change here. The test still relies on one being called "Normal", the default selection.
  const auto shipped = Preferences::editor_theme_names_available().shipped;
  ASSERT_FALSE(shipped.empty());
  {
    Hosted pane(std::make_shared<PreferencesGeneralController>());
    auto menu = pane.get<ak::PopUpButton>("editor_theme_menu");
    EXPECT_EQ(titles_of(*menu), shipped);  // no separator without custom themes
    EXPECT_EQ(menu->title_of_selected_item(), "Normal");
  }
  // The file name without its extension becomes the menu title. The file and the setting are both
  // in place before the second pane is built, so that pane shows them from the start.
  radodora::testing::write_file(Preferences::editor_themes_path() + "/Mine.yml", "{}\n");
  Preferences::set_editor_theme(std::string("Gone"));  // in neither list
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto menu = pane.get<ak::PopUpButton>("editor_theme_menu");
  auto expected = shipped;
  expected.push_back("---");
  expected.push_back("Mine");
  EXPECT_EQ(titles_of(*menu), expected);
  // An unknown stored name leaves the menu without a selection, and opening the pane does not
  // overwrite it: the setting still reads "Gone", so the choice applies again if the theme comes
  // back.
  EXPECT_EQ(menu->title_of_selected_item(), std::nullopt);
  EXPECT_EQ(Preferences::editor_theme(), "Gone");
}

// Choosing the entry that is already selected is not filtered out as unchanged. Each pick stores
// the name and posts, so two picks give two notifications, and whoever listens gets to load the
// theme again.
TEST_F(Preferences_, PickingTheCurrentThemeStoresAndPostsAgain) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto menu = pane.get<ak::PopUpButton>("html_theme_menu");
  const int64_t current = menu->index_of_selected_item();
  ASSERT_GE(current, 0);
  Posts posts;
  pick(*menu, current);
  pick(*menu, current);
  EXPECT_EQ(posts.names(),
            (std::vector<std::string>{"PrefHTMLThemeChanged", "PrefHTMLThemeChanged"}));
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("html_theme").as_string(),
            *menu->title_of_selected_item());
}

TEST_F(Preferences_, DuplicatingListsTheNumberedCopyFirstAndPostsNothing) {
  // The theme is stored explicitly because the copies take their names from the selected theme,
  // and the expected titles below start with "Normal".
  Preferences::set_editor_theme(std::string("Normal"));
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto menu = pane.get<ak::PopUpButton>("editor_theme_menu");
  auto duplicate = pane.get<ak::Button>("editor_theme_duplicate_button");
  Posts posts;
  // The first click makes "Normal (custom)". That name is taken at the second click, so the next
  // copy gets the number 1, and the menu lists it ahead of the unnumbered one.
  duplicate->perform_click();
  duplicate->perform_click();
  auto titles = titles_of(*menu);
  const auto separator = std::find(titles.begin(), titles.end(), "---");
  // Has to stop the test when there is no separator, since the next statement steps one past this
  // position and would otherwise go beyond the end.
  ASSERT_NE(separator, titles.end());
  EXPECT_EQ(std::vector<std::string>(separator + 1, titles.end()),
            (std::vector<std::string>{"Normal (custom) 1", "Normal (custom)"}));
  // The selection stays on the original theme. The theme in use has not changed, which is why no
  // theme notification is expected either.
  EXPECT_EQ(menu->title_of_selected_item(), "Normal");
  EXPECT_TRUE(posts.names().empty());
}

TEST_F(Preferences_, RevealButtonsOpenTheUsersThemeFolders) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  // The list of opened addresses keeps growing across tests, so the new entries are found by their
  // offset from the size noted here and not by absolute position.
  const size_t before = opened_urls().size();
  pane.get<ak::Button>("editor_theme_button")->perform_click();
  pane.get<ak::Button>("html_theme_button")->perform_click();
  const auto urls = opened_urls();
  ASSERT_EQ(urls.size(), before + 2);
  EXPECT_EQ(urls[before], pf::Url::file_url(Preferences::editor_themes_path()).absolute_string());
  EXPECT_EQ(urls[before + 1], pf::Url::file_url(Preferences::html_themes_path()).absolute_string());
  // The overload called with true names a different folder; the button must open the one where the
  // user's own themes are kept.
  EXPECT_NE(urls[before],
            pf::Url::file_url(Preferences::editor_themes_path(true)).absolute_string());
}

// Where no file manager opens the folder, an alert says so and where the folder is.
TEST_F(Preferences_, RevealButtonsSaySoWhenNoFileManagerOpensTheFolder) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  struct Case {
    const char* button;
    std::string folder;
    bool answers;
  };
  // The answered case comes last, so the opener is left answering when the loop ends. The same
  // button is tried both ways, which ties the alert to the missing answer and not to the button.
  for (const Case& c : {Case{"editor_theme_button", Preferences::editor_themes_path(), false},
                        Case{"html_theme_button", Preferences::html_themes_path(), false},
                        Case{"html_theme_button", Preferences::html_themes_path(), true}}) {
    SCOPED_TRACE(std::string(c.button) + (c.answers ? " answered" : " unanswered"));
    AlertRecorder::clear();
    radodora::testing::set_url_opener_answers(c.answers);
    pane.get<ak::Button>(c.button)->perform_click();
    // The alert may come some time after the click, so the event loop runs until it appears, for
    // at most 10 seconds. In the answered case there is nothing to wait for, and 0.3 seconds is
    // the time in which no alert may turn up.
    radodora::testing::run_until([] { return !AlertRecorder::alerts().empty(); },
                                 c.answers ? 0.3 : 10);
    const auto alerts = AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), c.answers ? 0u : 1u);
    if (c.answers) continue;
    // rfind with position 0 can match only at the start, so this is a prefix test. The three
    // escaped bytes are the opening curly quotation mark in UTF-8.
    EXPECT_EQ(alerts[0].message.rfind("No file manager could open \xE2\x80\x9C", 0), 0u)
        << alerts[0].message;
    EXPECT_NE(alerts[0].informative.find(c.folder), std::string::npos) << alerts[0].informative;
  }
}

// ---- Width ------------------------------------------------------------------------------------

TEST_F(Preferences_, TypingAWidthStoresItClampedWhileTheFieldKeepsTheText) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto field = pane.get<ak::TextField>("editor_max_width_field");
  auto stepper = pane.get<ak::Stepper>("editor_max_width_stepper");
  Posts posts;
  // Holds the setting after each key. The field reads "6", "60" and "600" in turn; 6 and 60 are
  // raised to the minimum of 300, and 600 is stored as it is.
  std::vector<std::optional<int64_t>> stored;
  for (const char* key : {"6", "0", "0"}) {
    QTest::keyClicks(field->line_edit(), key);
    stored.push_back(Preferences::editor_max_width());
  }
  EXPECT_EQ(stored, (std::vector<std::optional<int64_t>>{300, 300, 600}));
  // One post per key, although the second key leaves the stored width at 300: the notification
  // follows the edit and not a change in the value.
  EXPECT_EQ(posts.names(), std::vector<std::string>(3, "PrefEditorUpdate"));
  // The clamped number must not be written back while typing. If "6" turned into "300" in the
  // field, the following zeros would be added to that and 600 could not be typed.
  EXPECT_EQ(field->string_value(), "600");
  EXPECT_EQ(stepper->integer_value(), 600);

  posts.clear();
  // Selecting everything first makes the deletion a single text change, hence a single post. Three
  // separate backspaces would pass through "60" and "6" and store widths on the way.
  field->line_edit()->selectAll();
  QTest::keyClick(field->line_edit(), Qt::Key_Backspace);
  EXPECT_EQ(Preferences::editor_max_width(), std::nullopt);
  // Looks at the raw setting as well: empty text must leave nothing that counts as a width,
  // neither a zero nor the minimum of 300.
  EXPECT_FALSE(pf::UserDefaults::standard()->object_for_key("editor_max_width").truthy());
  EXPECT_EQ(posts.names(), std::vector<std::string>{"PrefEditorUpdate"});
  EXPECT_EQ(field->string_value(), "");
}

TEST_F(Preferences_, AStepperClickFrom300StoresAndShows310) {
  // Stored before the pane is built, so the field starts with a width to show and the stepper with
  // a value to step from: one step of 10 leads to 310.
  Preferences::set_editor_max_width(pf::Value(int64_t(300)));
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto field = pane.get<ak::TextField>("editor_max_width_field");
  auto stepper = pane.get<ak::Stepper>("editor_max_width_stepper");
  EXPECT_EQ(field->string_value(), "300");
  Posts posts;
  // Clicks the real arrow button, so the step passes through the stepper's own handling before it
  // reaches the setting, the field and the notification.
  stepper->up_button()->click();
  EXPECT_EQ(Preferences::editor_max_width(), 310);
  EXPECT_EQ(field->string_value(), "310");
  EXPECT_EQ(posts.names(), std::vector<std::string>{"PrefEditorUpdate"});
}

TEST_F(Preferences_, OneTextObservationWhileShownAgain) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto field = pane.get<ak::TextField>("editor_max_width_field");
  // Hiding the window must end the pane's text observation. The controller and its views live on,
  // so the same field can be used to check the hidden state and the state after it is shown again.
  pane.window->order_out();
  {
    Posts posts;  // hidden: no text observation
    // Posts the text change by hand, with the field as its object as a real edit would have.
    // Nobody may react, since the pane is not shown.
    pf::NotificationCenter::default_center().post(
        ak::TextField::kTextDidChangeNotification,
        pf::Value(std::static_pointer_cast<pf::Object>(field)));
    EXPECT_TRUE(posts.names().empty());
  }
  pane.window->make_key_and_order_front();
  Posts posts;
  // One key must give exactly one post. If showing the window again added an observation without
  // the earlier one having ended, the same key would be announced twice.
  QTest::keyClicks(field->line_edit(), "7");
  EXPECT_EQ(posts.names(), std::vector<std::string>{"PrefEditorUpdate"});
}

// ---- Font -------------------------------------------------------------------------------------

TEST_F(Preferences_, FontExampleAndPanelChanges) {
  // A fixed catalogue makes the family names known to this test independent of the machine. It is
  // set before the first font is made and is put back in TearDown().
  pf::Font::set_catalogue_for_testing({"DejaVu Sans", "DejaVu Serif"}, "DejaVu Sans Mono");
  Preferences::set_editor_font(pf::Font("DejaVu Sans", 13));
  // Held by pointer so that the window can be closed in the middle of the test, by resetting it,
  // while the test carries on.
  auto hosted = std::make_unique<Hosted>(std::make_shared<PreferencesGeneralController>());
  auto example = hosted->get<ak::TextField>("font_panel_example_label");
  EXPECT_EQ(example->string_value(), "DejaVu Sans (13.0)");
  EXPECT_EQ(example->font().point_size(), 13);
  // The size is written with one decimal place, so 13 appears as "13.0" in the label above and
  // 12.5 as "12.5".
  EXPECT_EQ(PreferencesGeneralController::point_size_text(12.5), "12.5");

  Posts posts;
  hosted->get<ak::Button>("font_panel_button")->perform_click();
  auto& manager = ak::FontManager::shared();
  EXPECT_TRUE(manager.is_font_panel_visible());
  // Reports a choice as the panel would, without operating its lists. The label, the label's own
  // font and the setting all have to follow from this one call.
  manager.panel_picked(pf::Font("DejaVu Serif", 12.5));
  EXPECT_EQ(example->string_value(), "DejaVu Serif (12.5)");
  EXPECT_EQ(example->font().point_size(), 12.5);
  EXPECT_EQ(Preferences::editor_font().font_name(), "DejaVu Serif");
  // The window closes; the panel stays open and its changes still reach the setting.
  auto controller = hosted->controller;
  hosted.reset();
  manager.panel_picked(pf::Font("DejaVu Sans", 15));
  EXPECT_EQ(Preferences::editor_font(), pf::Font("DejaVu Sans", 15));
  // One post for each of the two picks, the second made after the window closed. Opening the panel
  // chose nothing and so adds none.
  EXPECT_EQ(posts.names(), std::vector<std::string>(2, "PrefEditorFontChanged"));
  // The panel belongs to the shared manager and outlives this test. Left open, it would make a
  // later check that a button opened it pass without the button having done anything.
  manager.font_panel()->hide();
}

// A face picked in the real font panel's list of styles is stored by the name that names it, shown
// in the example label as family and face, in that face, and announced; the regular face again
// stores the family's name.
TEST_F(Preferences_, AFacePickedInTheFontPanelIsStoredAndShownWithItsFace) {
  Preferences::set_editor_font(pf::Font("DejaVu Sans Mono", 13));
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto example = pane.get<ak::TextField>("font_panel_example_label");
  ASSERT_EQ(example->string_value(), "DejaVu Sans Mono (13.0)");
  pane.get<ak::Button>("font_panel_button")->perform_click();
  auto& manager = ak::FontManager::shared();
  ASSERT_TRUE(manager.is_font_panel_visible());
  // The panel's list of the family's styles, and a click on one of them.
  QListView* styles = nullptr;
  // The panel contains several lists, and the one for styles is recognised by its content: it has
  // a row reading exactly "Bold Oblique". This needs the full DejaVu Sans Mono family installed,
  // and the assertion below stops the test if no such list is found.
  for (QListView* list : manager.font_panel()->findChildren<QListView*>())
    if (list->model() && !list->model()
                              ->match(list->model()->index(0, 0), Qt::DisplayRole, "Bold Oblique",
                                      1, Qt::MatchExactly)
                              .isEmpty())
      styles = list;
  ASSERT_TRUE(styles);
  // Within this test the name hides the pop-up helper of the same name. An ASSERT in a lambda
  // leaves only the lambda, so a missing style is reported and the checks after the call still
  // run.
  const auto pick = [&](const char* style) {
    const auto found = styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, style,
                                              1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << style;
    // The row must be scrolled into sight before its rectangle is taken, because the click goes to
    // a position in the viewport and a row outside it could not be hit.
    styles->scrollTo(found.front());
    QTest::mouseClick(styles->viewport(), Qt::LeftButton, {},
                      styles->visualRect(found.front()).center());
    QApplication::processEvents();
  };
  Posts posts;
  pick("Bold");
  // The family and the face are stored together under one name, here "DejaVuSansMono-Bold", and
  // reading the setting back has to recover the face "Bold" from it.
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("editor_font_name"),
            pf::Value("DejaVuSansMono-Bold"));
  EXPECT_EQ(Preferences::editor_font().face_name(), "Bold");
  EXPECT_EQ(example->string_value(), "DejaVu Sans Mono Bold (13.0)");
  // QFontInfo tells which font is really used for drawing, where the widget's QFont only holds
  // what was asked for. The label must therefore truly be drawn in bold.
  EXPECT_EQ(QFontInfo(example->widget()->font()).styleName(), "Bold");
  EXPECT_EQ(posts.names(), std::vector<std::string>{"PrefEditorFontChanged"});

  // "Book" is this family's regular face, so the stored name goes back to the plain family name
  // and the label drops the face instead of showing "Book".
  pick("Book");
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("editor_font_name"),
            pf::Value("DejaVu Sans Mono"));
  EXPECT_EQ(example->string_value(), "DejaVu Sans Mono (13.0)");
  EXPECT_EQ(QFontInfo(example->widget()->font()).styleName(), "Book");
  manager.font_panel()->hide();
}

// The font panel opens on the face the font draws with, by the name the font database gives it:
// the editor font's regular face ("Book" for the DejaVu fonts, never their first style
// "Oblique"), and a bold or slanted font's own style.
TEST_F(Preferences_, TheFontPanelOpensOnTheFontsOwnStyle) {
  auto& manager = ak::FontManager::shared();
  // The style the panel shows, and the one the font is drawn with.
  const auto shown_style = [&] { return manager.font_panel()->currentFont().styleName(); };
  // Resolves the font as Qt will draw it and takes the style's name from that, so the expectation
  // holds whatever the installed family calls its regular face.
  const auto own_style = [](const pf::Font& font) {
    return QFontInfo(ak::qfont(font)).styleName();
  };
  // Italic or oblique.
  const auto slanted = [](const QString& family, const QString& style) {
    // Asks the font database for the style's real slant and does not search the name, since one
    // family says "Italic" where another says "Oblique". The size of 12 only serves to obtain a
    // font.
    return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
  };
  {
    Hosted pane(std::make_shared<PreferencesGeneralController>());
    const pf::Font editor = Preferences::editor_font();
    // The checks below expect an upright face of normal weight, so they mean something only if the
    // editor font starts out neither bold nor italic.
    ASSERT_FALSE(editor.is_bold() || editor.is_italic());
    pane.get<ak::Button>("font_panel_button")->perform_click();
    ASSERT_TRUE(manager.is_font_panel_visible());
    // Takes the family that is actually used, which can differ from the stored name when Qt
    // substitutes a font. The database queries below need a family that exists.
    const QString family = QFontInfo(ak::qfont(editor)).family();
    const QString style = shown_style();
    SCOPED_TRACE(editor.font_name() + " shown as " + style.toStdString());
    EXPECT_EQ(style.toStdString(), own_style(editor).toStdString());
    EXPECT_FALSE(slanted(family, style));
    EXPECT_EQ(QFontDatabase::weight(family, style), QFont::Normal);
    EXPECT_EQ(manager.font_panel()->currentFont().family(), family);
  }
  // Covers bold, italic, both and neither, over three families. The plain one comes last, so a
  // style left over from the font before it would show up.
  for (const pf::Font& font :
       {pf::Font("DejaVu Sans Mono", 13, true), pf::Font("DejaVu Serif", 13, false, true),
        pf::Font("DejaVu Sans", 13, true, true), pf::Font("DejaVu Serif", 12)}) {
    SCOPED_TRACE(font.font_name() + (font.is_bold() ? " bold" : "") +
                 (font.is_italic() ? " italic" : ""));
    manager.set_selected_font(font);
    manager.order_front_font_panel();
    const QString family = QString::fromStdString(font.font_name());
    const QString style = shown_style();
    EXPECT_EQ(style.toStdString(), own_style(font).toStdString());
    EXPECT_EQ(slanted(family, style), font.is_italic()) << style.toStdString();
    // Compares two truth values, which tests both directions: a bold font must show a weight of at
    // least Bold, and a font that is not bold must stay below it.
    EXPECT_EQ(QFontDatabase::weight(family, style) >= QFont::Bold, font.is_bold())
        << style.toStdString();
  }
  manager.font_panel()->hide();
}

// ---- Media folder -----------------------------------------------------------------------------

TEST_F(Preferences_, MediaFolderChosenCancelledAndRemoved) {
  Hosted pane(std::make_shared<PreferencesGeneralController>());
  auto menu = pane.get<ak::PopUpButton>("media_access_menu");
  // With no folder stored the first entry is present but has an empty title. "Other..." is
  // therefore at index 2, which is the entry the picks below use.
  EXPECT_EQ(titles_of(*menu), (std::vector<std::string>{"", "---", "Other..."}));
  const std::string pictures = radodora::testing::fixture_folder("Pictures");

  Posts posts;
  // The answer has to be ready before the pick, because choosing "Other..." asks for the folder
  // within the click and the checks follow directly.
  PanelRecorder::set_answer(PanelAnswer::choose(pictures));
  pick(*menu, 2);
  EXPECT_EQ(menu->item_at_index(0)->title(), "Pictures");
  // "Other..." is an action and not a value: after the choice the selection is back on the first
  // entry, which now carries the folder's last path component.
  EXPECT_EQ(menu->index_of_selected_item(), 0);
  ASSERT_TRUE(Preferences::media_access_folder());
  EXPECT_EQ(posts.names(), std::vector<std::string>{"RefreshHtmlViews"});
  ASSERT_FALSE(PanelRecorder::panels().empty());
  EXPECT_EQ(PanelRecorder::panels().back().kind, pf::PanelKind::Folder);

  // Cancel: nothing changes, the views are still told.
  posts.clear();
  // Keeps the stored value itself for comparison. The two attempts that follow must leave it
  // exactly as it is, not merely pointing to some folder.
  const pf::Value bookmark = pf::UserDefaults::standard()->object_for_key("media_access_folder");
  PanelRecorder::set_answer(PanelAnswer::cancel());
  pick(*menu, 2);
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("media_access_folder"), bookmark);
  EXPECT_EQ(posts.names(), std::vector<std::string>{"RefreshHtmlViews"});
  // The second panel started next to the stored folder and named it.
  EXPECT_EQ(PanelRecorder::panels().back().directory, fs::path(pictures).parent_path().string());
  EXPECT_NE(PanelRecorder::panels().back().message.find("'Pictures'"), std::string::npos);

  // A folder removed before the answer: the alert, and the previous folder stays.
  const std::string gone = radodora::testing::fixture_folder("Gone");
  // The folder is created to obtain a valid path and then removed, so the panel answers with a
  // place that no longer exists when access to it is requested.
  fs::remove(gone);
  PanelRecorder::set_answer(PanelAnswer::choose(gone));
  pick(*menu, 2);
  const auto alerts = AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "Unable to grant access to selected folder");
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("media_access_folder"), bookmark);
  ASSERT_TRUE(Preferences::media_access_folder());
  // The menu must agree with the setting: after the refusal it shows the earlier folder and not
  // the name of the one that could not be used.
  EXPECT_EQ(menu->item_at_index(0)->title(), "Pictures");
}

// ---- Hyperlink field --------------------------------------------------------------------------

struct HostedField {
  std::shared_ptr<ak::Window> window = ak::Window::make(ak::Rect(50, 50, 500, 200));
  std::shared_ptr<HyperlinkTextField> field = HyperlinkTextField::make();
  explicit HostedField(double width) {
    window->content_view()->add_subview(field);
    // The field gets a plain frame and no constraints, so the width passed in alone decides where
    // its text wraps: 350 or 150 in the tests below.
    field->set_frame(ak::Rect(0, 0, width, 100));
    window->make_key_and_order_front();
  }
  ~HostedField() { window->close(); }
  // Takes a point in the field's own coordinates, the same as those of the rectangles from
  // reset_cursor_rects(), and cuts it to whole pixels for Qt.
  void click(const ak::Point& at) {
    QTest::mouseClick(field->line_edit(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
  }
};

ak::Point centre(const ak::Rect& r) {
  return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

TEST_F(Preferences_, MarkdownNoteRunsAndFonts) {
  const auto text = PreferencesMarkdownLayout::kelbor_extra_text("https://commonmark.org/help/");
  // The sentence has three parts: 46 units before the link, 35 in it and 40 after it, 121 in all.
  // A change in the wording shifts the ranges checked below.
  EXPECT_EQ(text.length(), 46 + 35 + 40);
  bool linked = false;
  for (const auto& run : text.runs()) {
    if (const pf::Value* link = run.attributes.find(pf::kLinkAttribute)) {
      linked = true;
      EXPECT_EQ(run.range, (pf::text::Utf16Range{46, 35}));
      EXPECT_EQ(link->as_string(), "https://commonmark.org/help/");
    }
  }
  EXPECT_TRUE(linked);
  // These positions are the edges: the first unit, the first and last of the link, and the last of
  // the text. The link covers 46 up to but not including 81, so 80 is inside it while 0 and 120
  // are outside.
  for (int64_t i : {0, 46, 80, 120}) {
    const auto attrs = text.attributes_at(i);
    const pf::Value* font = attrs.find(pf::kFontAttribute);
    ASSERT_TRUE(font) << i;
    EXPECT_EQ(font->as_dictionary().find("size")->as_number(), 10) << i;
    EXPECT_EQ(attrs.contains(pf::kLinkAttribute), i >= 46 && i < 81) << i;
    EXPECT_EQ(attrs.contains(pf::kUnderlineStyleAttribute), i >= 46 && i < 81) << i;
    EXPECT_EQ(attrs.contains(pf::kForegroundColorAttribute), i >= 46 && i < 81) << i;
  }
  // Without an address the privacy sentence has no link.
  const auto privacy = PreferencesAdvancedLayout::privacy_text("");
  for (const auto& run : privacy.runs())
    EXPECT_FALSE(run.attributes.contains(pf::kLinkAttribute));
}

TEST_F(Preferences_, ClickingTheLinkOpensItOnce) {
  HostedField f(350);
  f.field->set_attributed_string_value(
      PreferencesMarkdownLayout::kelbor_extra_text("https://commonmark.org/help/"));
  // Returns the rectangles the link occupies in the laid-out text, so the test can aim at the link
  // without knowing the font's measurements.
  const auto rects = f.field->reset_cursor_rects();
  ASSERT_FALSE(rects.empty());
  // The pointing hand over the link only.
  QTest::mouseMove(f.field->line_edit(), QPoint(3, 3));
  EXPECT_NE(f.field->line_edit()->cursor().shape(), Qt::PointingHandCursor);
  const ak::Point on_link = centre(rects.front());
  QTest::mouseMove(f.field->line_edit(),
                   QPoint(static_cast<int>(on_link.x), static_cast<int>(on_link.y)));
  EXPECT_EQ(f.field->line_edit()->cursor().shape(), Qt::PointingHandCursor);
  const size_t before = opened_urls().size();
  f.click({3, 3});  // "Recognize": no link
  EXPECT_EQ(opened_urls().size(), before);
  f.click(centre(rects.front()));
  const auto urls = opened_urls();
  // Exactly one address is added. The press and the release of the button together count as one
  // click and must not each open the link.
  ASSERT_EQ(urls.size(), before + 1);
  EXPECT_EQ(urls.back(), "https://commonmark.org/help/");
}

// The link of the Markdown pane, clicked in the pane: where no program answers, the alert that
// every other link shows, with the address to open by hand.
TEST_F(Preferences_, TheMarkdownPanesLinkSaysSoWhenNoBrowserAnswers) {
  Hosted pane(std::make_shared<PreferencesMarkdownController>());
  auto field = pane.get<HyperlinkTextField>("kelbor_extra");
  const std::string address = PreferencesMarkdownLayout::markdown_syntax_url();
  ASSERT_FALSE(address.empty());
  // The unanswered case comes first and the answered one last, so the opener is left answering
  // after the loop.
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers ? "answered" : "unanswered");
    AlertRecorder::clear();
    radodora::testing::set_url_opener_answers(answers);
    const auto rects = field->reset_cursor_rects();
    ASSERT_FALSE(rects.empty());
    const ak::Point on_link = centre(rects.front());
    const size_t before = opened_urls().size();
    QTest::mouseClick(field->line_edit(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(on_link.x), static_cast<int>(on_link.y)));
    radodora::testing::run_until([] { return !AlertRecorder::alerts().empty(); },
                                 answers ? 0.3 : 10);
    // The attempt is recorded whether or not a program answers, so the address is checked in both
    // cases and the alert only in the unanswered one.
    ASSERT_EQ(opened_urls().size(), before + 1);
    EXPECT_EQ(opened_urls().back(), address);
    const auto alerts = AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), answers ? 0u : 1u);
    if (answers) continue;
    EXPECT_EQ(alerts[0].message, "No web browser could open the link");
    EXPECT_NE(alerts[0].informative.find(address), std::string::npos) << alerts[0].informative;
  }
}

TEST_F(Preferences_, AWrappedLinkHasARectanglePerLine) {
  // A field of 150 is too narrow for the sentence, which forces the link on to a second line; the
  // 350 used in the other tests would not suit this one.
  HostedField f(150);
  f.field->set_attributed_string_value(linked_sentence("See ", "the long linked words of the page",
                                                       ".", "https://example.org/a", 10));
  const auto rects = f.field->reset_cursor_rects();
  ASSERT_GE(rects.size(), 2u);
  EXPECT_LT(rects[0].origin.y, rects[1].origin.y);
  const size_t before = opened_urls().size();
  // Clicks the second rectangle on purpose: the continuation of a link has to lead to the same
  // address as its first line.
  f.click(centre(rects[1]));
  ASSERT_EQ(opened_urls().size(), before + 1);
  EXPECT_EQ(opened_urls().back(), "https://example.org/a");
}

TEST_F(Preferences_, AfterTheTextIsReplacedAClickOpensTheNewAddress) {
  HostedField f(350);
  // With nothing before it, the first link begins at the field's left edge. The replacement puts a
  // longer text ahead of the link, so the old and the new place differ.
  f.field->set_attributed_string_value(
      linked_sentence("", "first", "", "https://one.example/", 10));
  ASSERT_FALSE(f.field->reset_cursor_rects().empty());
  f.field->set_attributed_string_value(
      linked_sentence("A much longer text before ", "second", "", "https://two.example/", 10));
  const auto rects = f.field->reset_cursor_rects();
  // One rectangle only: the new link fits on a line, and the one belonging to the replaced text
  // must no longer be listed. Its x beyond 20 shows that it was measured anew.
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_GT(rects[0].origin.x, 20);
  f.click(centre(rects[0]));
  EXPECT_EQ(opened_urls().back(), "https://two.example/");
}

// ---- The window -------------------------------------------------------------------------------

TEST_F(Preferences_, TheWindowItsTabsAndTheirResizing) {
  // The controller, its window and its tabs are shared by the tests from here on. Each closes the
  // window at its end, and a test that depends on a certain pane selects it first.
  auto controller = PreferencesController::shared_instance();
  EXPECT_EQ(PreferencesController::shared_instance(), controller);
  auto tabs = PreferencesController::tab_controller();
  auto window = PreferencesController::window();
  ASSERT_EQ(controller->window(), window);
  ASSERT_EQ(tabs->tab_view_items().size(), 3u);
  EXPECT_EQ(tabs->tab_view_items()[0]->label(), "General");
  EXPECT_EQ(tabs->tab_view_items()[1]->label(), "Markdown");
  EXPECT_EQ(tabs->tab_view_items()[2]->label(), "Advanced");
  EXPECT_FALSE(window->style_mask() & ak::kWindowStyleResizable);

  // First showing: the General pane's size and title, nothing animated.
  controller->show_window();
  EXPECT_EQ(window->title(), "General");
  EXPECT_EQ(ak::AnimationContext::running_groups(), 0u);
  auto general = tabs->tab_view_items()[0]->view();
  const ak::Size general_size = general->fitting_size();
  EXPECT_DOUBLE_EQ(window->frame().size.width, general_size.width);
  // The pane decides the size of the content, and the window's frame is taller than that by
  // strips_height(). The width has nothing added to it.
  EXPECT_DOUBLE_EQ(window->frame().size.height, general_size.height + window->strips_height());
  // Equal limits fix the window at the pane's size, so the user cannot drag it, while the code can
  // still change both limits when the pane changes.
  EXPECT_EQ(window->widget()->minimumSize(), window->widget()->maximumSize());

  // With the manual clock an animation moves only when the test advances it, which makes the
  // states in the middle of a tab change observable without waiting.
  ak::AnimationContext::set_manual_clock_for_testing(true);
  auto markdown = tabs->tab_view_items()[1]->view();
  auto advanced = tabs->tab_view_items()[2]->view();
  // Counted before the change, because a pane has no constraints of its own while the window moves
  // to it. Afterwards the same number has to be back.
  const size_t markdown_constraints = markdown->constraints().size();
  const ak::Rect before = window->frame();
  // Window frames have y growing upwards, so the top edge is the origin plus the height. It is
  // what must stay put when the height changes.
  const double top = before.origin.y + before.size.height;
  tabs->set_selected_tab_view_item_index(1);
  EXPECT_EQ(window->title(), "Markdown");
  EXPECT_TRUE(tabs->view()->is_hidden());
  EXPECT_TRUE(markdown->constraints().empty());
  ak::AnimationContext::advance_for_testing(0.1);
  // A second change before the first ended.
  const size_t advanced_constraints = advanced->constraints().size();
  // Starts the second change only 0.1 seconds into the first, so the first one's clean-up has to
  // happen although the window never came to rest on the Markdown pane.
  tabs->set_selected_tab_view_item_index(2);
  EXPECT_EQ(window->title(), "Advanced");
  EXPECT_TRUE(advanced->constraints().empty());
  ak::AnimationContext::advance_for_testing(2);
  ak::AnimationContext::set_manual_clock_for_testing(false);
  // The interrupted pane gets its constraints back as well. If they were lost, it would have no
  // layout the next time it is shown.
  EXPECT_EQ(markdown->constraints().size(), markdown_constraints);
  EXPECT_EQ(advanced->constraints().size(), advanced_constraints);
  EXPECT_FALSE(tabs->view()->is_hidden());
  EXPECT_DOUBLE_EQ(tabs->view()->alpha_value(), 1);
  const ak::Rect after = window->frame();
  EXPECT_DOUBLE_EQ(after.origin.x, before.origin.x);
  EXPECT_DOUBLE_EQ(after.origin.y + after.size.height, top);
  EXPECT_DOUBLE_EQ(after.size.width, 530);
  window->close();
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up move between the panes as in the
// desktop's tabbed windows, from a field of the shown pane, also while the window still moves to
// the pane before (its pane area hidden then).
TEST_F(Preferences_, TheTabbedWindowsKeysMoveBetweenThePanes) {
  auto controller = PreferencesController::shared_instance();
  controller->show_window();
  auto tabs = PreferencesController::tab_controller();
  auto window = PreferencesController::window();
  window->make_key_and_order_front();
  QApplication::setActiveWindow(window->widget());
  // Activation can take several turns of the event loop, and Qt gives no widget the focus until
  // its window is active, so the test waits here before it sets the focus.
  ASSERT_TRUE(radodora::testing::run_until(
      [&] { return QApplication::activeWindow() == window->widget(); }));
  // The shared controller may still be on the pane an earlier test ended with, so the first pane
  // is selected explicitly before looking for its field.
  tabs->set_selected_tab_view_item_index(0);
  ak::AnimationContext::advance_for_testing(2);
  // The General pane's width field takes the focus, as a click or Tab puts it there.
  QLineEdit* field = nullptr;
  // Labels are text fields too, so editable, enabled and visible are what single out the width
  // field among the line edits of the pane.
  for (QLineEdit* edit : tabs->tab_view_items()[0]->view()->widget()->findChildren<QLineEdit*>())
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) field = edit;
  ASSERT_TRUE(field);
  field->setFocus();
  ASSERT_TRUE(radodora::testing::run_until([&] { return QApplication::focusWidget() == field; }));
  // Kept to show at the end that the key presses went to the tabs and neither changed nor replaced
  // what the field holds.
  const QString width_text = field->text();

  ak::AnimationContext::set_manual_clock_for_testing(true);
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // While the pane area is hidden there may be no focused widget. The key then goes to the
    // window itself, and the shortcut has to work from there too.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window->widget();
    QTest::keyClick(target, key, modifiers);
    return window->title();
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  EXPECT_EQ(press(Qt::Key_Tab, ctrl), "Markdown");
  EXPECT_TRUE(tabs->view()->is_hidden()) << "the window is still moving to the pane";
  EXPECT_EQ(press(Qt::Key_Tab, ctrl), "Advanced");
  ak::AnimationContext::advance_for_testing(2);
  // Qt reports Tab pressed with Shift as Key_Backtab, so that is the key to send for
  // Ctrl+Shift+Tab.
  EXPECT_EQ(press(Qt::Key_Backtab, ctrl | Qt::ShiftModifier), "Markdown");
  EXPECT_EQ(press(Qt::Key_PageUp, ctrl), "General");
  // The order wraps round at both ends: Page Up from General, the first pane, leads to Advanced,
  // the last, and Page Down from there leads back to General.
  EXPECT_EQ(press(Qt::Key_PageUp, ctrl), "Advanced");
  EXPECT_EQ(press(Qt::Key_PageDown, ctrl), "General");
  ak::AnimationContext::advance_for_testing(2);
  ak::AnimationContext::set_manual_clock_for_testing(false);
  EXPECT_EQ(tabs->selected_tab_view_item_index(), 0);
  EXPECT_EQ(field->text(), width_text) << "a key reached the width field";
  window->close();
}

// A font whose name is longer than the one the window was sized for (a face's name adds its
// style) widens the real window at once, its top-left corner kept, so the example stays whole.
TEST_F(Preferences_, TheWindowFollowsTheFontExamplesNewWidth) {
  Preferences::set_editor_font(pf::Font("DejaVu Sans Mono", 13));
  auto controller = PreferencesController::shared_instance();
  controller->show_window();
  auto window = PreferencesController::window();
  auto item = PreferencesController::tab_controller()->tab_view_items()[0];
  auto pane = std::dynamic_pointer_cast<PreferencesGeneralController>(item->view_controller());
  ASSERT_TRUE(pane);
  // The window's pane is not in a Hosted, so the label is looked up through the layout directly,
  // by the same identifier.
  auto example = std::dynamic_pointer_cast<DiruziRev::Layout>(pane->layout())
                     ->get(sym("font_panel_example_label"))
                     .object_as<ak::View>();
  ASSERT_TRUE(example);
  const ak::Rect before = window->frame();
  pane->font_panel_clicked();
  auto& manager = ak::FontManager::shared();
  // Both the text and the type get wider: the label goes from "DejaVu Sans Mono (13.0)" to "DejaVu
  // Sans Mono Bold Oblique (18.0)", drawn bold and at the larger size.
  const auto face = pf::Font::with_face("DejaVu Sans Mono", "Bold Oblique", 18);
  ASSERT_TRUE(face);
  manager.panel_picked(*face);
  // Read straight after the pick, with no waiting and no clock advanced, so the new size has to be
  // applied within the call.
  const ak::Rect after = window->frame();
  EXPECT_GT(after.size.width, before.size.width);
  EXPECT_DOUBLE_EQ(after.origin.x, before.origin.x);
  EXPECT_DOUBLE_EQ(after.origin.y + after.size.height, before.origin.y + before.size.height);
  // The label's right edge plus the margin of 20 must fit in the window. The half unit allows for
  // a window width in whole pixels against a fractional label width.
  EXPECT_LE(right_of(example->frame()) + 20, after.size.width + 0.5);
  manager.font_panel()->hide();
  window->close();
}

// In every pane of the real window, at the narrowest and the widest the window allows and at the
// pane's own fitting width, every label shown keeps the window's margin on both sides: a label
// longer than its column moves the column, never past the window's edge.
TEST_F(Preferences_, EveryLabelKeepsTheWindowsMarginAtEveryWidth) {
  auto controller = PreferencesController::shared_instance();
  controller->show_window();
  auto tabs = PreferencesController::tab_controller();
  auto window = PreferencesController::window();
  QWidget* frame = window->widget();
  ak::AnimationContext::set_manual_clock_for_testing(true);
  for (size_t index = 0; index < tabs->tab_view_items().size(); ++index) {
    auto item = tabs->tab_view_items()[index];
    SCOPED_TRACE(item->label());
    tabs->set_selected_tab_view_item_index(static_cast<int64_t>(index));
    // Finishes the tab change first. The width limits read below belong to the shown pane, and the
    // pane has its constraints back only after the animation.
    ak::AnimationContext::advance_for_testing(2);
    auto pane = item->view();
    const int fitting = static_cast<int>(std::lround(pane->fitting_size().width));
    const int narrowest = frame->minimumWidth();
    // A window without an upper limit reports Qt's very large default as its maximum, so the width
    // tried is capped at 4000.
    const int widest = std::min(frame->maximumWidth(), 4000);
    // The fitting width comes last, which leaves the window at the pane's own size before the next
    // tab is selected.
    for (const int width : {narrowest, widest, fitting}) {
      SCOPED_TRACE(width);
      frame->resize(width, frame->height());
      QApplication::processEvents();
      for (int pass = 0; pass < 4; ++pass)
        window->content_view()->layout_subtree_if_needed();
      const double shown_width = window->content_view()->frame().size.width;
      ASSERT_GT(shown_width, 0);
      int labels = 0;
      for (const auto& sub : pane->subviews()) {
        // The cast picks out labels and editable fields alike. Hidden ones are passed over,
        // because their frames say nothing about what the user sees.
        auto label = std::dynamic_pointer_cast<ak::TextField>(sub);
        if (!label || label->is_hidden()) continue;
        ++labels;
        // The margin is measured from the window's edge, so the label's rectangle is converted to
        // the content view instead of relying on the pane starting at its origin.
        const ak::Rect at =
            label->convert_rect_to_view(label->bounds(), window->content_view().get());
        EXPECT_GE(at.origin.x, 20) << label->identifier() << " " << label->string_value();
        EXPECT_LE(right_of(at), shown_width - 20)
            << label->identifier() << " " << label->string_value();
      }
      // Without this a pane in which no label was found would pass without a single margin having
      // been checked.
      EXPECT_GT(labels, 0);
    }
  }
  ak::AnimationContext::set_manual_clock_for_testing(false);
  tabs->set_selected_tab_view_item_index(0);
  window->close();
}

// A desktop with a larger system font: every pane's labels still keep the margin, each pane's
// column moving as far as its own labels need, its controls with it.
TEST_F(Preferences_, WithALargerSystemFontEveryPanesLabelsKeepTheMargin) {
  const QFont before = QApplication::font();
  QFont larger = before;
  larger.setPointSizeF(ak::SystemFont::standard_size() * 1.6);
  // Set before the controllers are made, because the layouts measure their texts with the font in
  // force. The vector below is built after this line.
  QApplication::setFont(larger);
  for (const auto& controller : std::vector<std::shared_ptr<ak::ViewController>>{
           std::make_shared<PreferencesGeneralController>(),
           std::make_shared<PreferencesMarkdownController>(),
           std::make_shared<PreferencesAdvancedController>()}) {
    Hosted pane(controller);
    const double width = pane.view->fitting_size().width;
    SCOPED_TRACE(controller->title());
    for (const auto& sub : pane.view->subviews()) {
      auto label = std::dynamic_pointer_cast<ak::TextField>(sub);
      if (!label || label->is_hidden()) continue;
      EXPECT_GE(label->frame().origin.x, 20) << label->string_value();
      EXPECT_LE(right_of(label->frame()), width - 20) << label->string_value();
    }
  }
  // The Markdown pane's checkboxes and note start beside its label, wherever the column is.
  Hosted markdown(std::make_shared<PreferencesMarkdownController>());
  const double column = right_of(markdown.frame_of("markdown_features_label"));
  // Confirms that the larger font really pushed the label past the usual 150; otherwise the
  // comparison below would only repeat the ordinary case.
  EXPECT_GT(column, 150);
  for (const char* control : {"mathjax_checkbox", "kelbor_checkbox", "kelbor_extra"})
    EXPECT_DOUBLE_EQ(markdown.frame_of(control).origin.x, column + 10) << control;
  // The font applies to the whole application and later tests measure with it. The checks above
  // are EXPECTs, so a failing one does not skip this line.
  QApplication::setFont(before);
}

// The shipped note on mathematics says where the setting is switched on: followed to the letter
// in the real window (the pane by its tab's label, the checkbox by its title), it switches it on.
TEST_F(Preferences_, TheMathematicsNotesInstructionSwitchesItOn) {
  const std::string note = radodora::testing::read_file(
      radodora::testing::source_dir() +
      "/resources/documents/Radodora Documentation/Writing/Markdown Basics.md");
  // The match refers to positions in note, so note has to stay alive and unchanged until the two
  // names are copied out of it.
  std::smatch said;
  ASSERT_TRUE(
      std::regex_search(note, said, std::regex(R"re(open the (\w+) pane and\s+tick "([^"]+)")re")));
  const std::string pane = said[1], checkbox = said[2];
  // The click below toggles the box, so the setting must be off beforehand for the click to mean
  // switching it on.
  ASSERT_FALSE(Preferences::is_mathjax());

  auto controller = PreferencesController::shared_instance();
  controller->show_window();
  auto tabs = PreferencesController::tab_controller();
  std::shared_ptr<ak::View> pane_view;
  for (const auto& item : tabs->tab_view_items())
    if (item->label() == pane) pane_view = item->view();
  ASSERT_TRUE(pane_view) << "no pane " << pane;
  std::shared_ptr<ak::Button> box;
  // The search calls itself by name for the subviews, which a plain lambda held in auto could not
  // do, hence the std::function. It visits the whole tree and keeps the last button whose title
  // matches.
  std::function<void(const std::shared_ptr<ak::View>&)> find = [&](const auto& view) {
    if (auto button = std::dynamic_pointer_cast<ak::Button>(view);
        button && button->title() == checkbox)
      box = button;
    for (const auto& sub : view->subviews())
      find(sub);
  };
  find(pane_view);
  ASSERT_TRUE(box) << "no checkbox " << checkbox << " in the " << pane << " pane";
  box->perform_click();
  EXPECT_TRUE(Preferences::is_mathjax());
  PreferencesController::window()->close();
}

}  // namespace
