// The preview pane: which child shows what, the toolbar's title and edit button, reuse and removal
// of children (at most twenty), its observers, the heading levels, and the layouts of the pane
// and its children.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/diruzirev/DiruziRev.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EmptyContentController.h"
#include "macos/app/controllers/NoteCollectionController.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/views/layouts/EmptyContentLayout.h"
#include "macos/app/views/layouts/NoteLayout.h"
#include "platform/appkit/LayoutConstraint.h"
#include "tests/macos/app/PreviewTest.h"

namespace {

using namespace preview_test;
namespace t = radodora::testing;
using Concerns::NodePtr;

// Each test starts with a new pane whose view is loaded but which sits in no window. Results are
// read from two places: the pane's list of children, and the titles and edit button states that
// delegate_ records. Tests that wait for a page in the pane call show_pane() first; those that
// look only at children and the toolbar do without it.
class PreviewControllerTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // Loading the view here sends nothing to the toolbar: the first test counts exactly two titles
    // after two calls of show_item.
    pane = std::make_shared<PreviewController>();
    pane->view();
  }
  // Puts the pane into the shown window, so that its children appear and load their pages.
  void show_pane() {
    // The frame is set before the mask has work to do: the mask only carries later size changes of
    // the content view over to the pane, it does not make the pane fill it at the start.
    pane->view()->set_frame(window->content_view()->bounds());
    pane->view()->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
    window->content_view()->add_subview(pane->view());
    window->make_key_and_order_front();
  }
  // Counts the children the pane keeps, hidden ones included, so it can grow while the pane still
  // has a single subview.
  size_t children() const { return pane->child_view_controllers().size(); }
  // Gives the state's name and the value sent with it, for example "show_document" with the note.
  // Call it only after an item was shown: back() on an empty list is undefined.
  std::pair<std::string, pf::Value> last_edit_state() const {
    return delegate_.edit_button_states.back();
  }

  std::shared_ptr<PreviewController> pane;
};

// The blank child is made by the first show_item(nullptr), not when the view loads, so
// current_controller() is null before it. A second call must find that same child again.
TEST_F(PreviewControllerTest, NothingShownGivesOneBlankChild) {
  EXPECT_EQ(pane->current_controller(), nullptr);
  EXPECT_FALSE(pane->is_currently_viewing_note());
  pane->show_item(nullptr);
  ASSERT_EQ(children(), 1u);
  auto empty = std::dynamic_pointer_cast<EmptyContentController>(pane->current_controller());
  ASSERT_TRUE(empty);
  EXPECT_EQ(delegate_.toolbar_titles.back(), pf::Value(""));
  EXPECT_EQ(last_edit_state().first, "disable");
  pane->show_item(nullptr);
  EXPECT_EQ(children(), 1u);
  EXPECT_EQ(pane->current_controller(), empty);
  // The toolbar is told on each show, even when the child stays the same: two shows give two
  // titles and two states but one child.
  EXPECT_EQ(delegate_.toolbar_titles.size(), 2u);
  EXPECT_EQ(delegate_.edit_button_states.size(), 2u);
  EXPECT_EQ(pane->content_to_share(), std::nullopt);
}

TEST_F(PreviewControllerTest, ChildrenAreReusedAndTheToolbarFollows) {
  auto a = note(root, "A", "a");
  auto b = collection(root, "B");
  pane->show_item(a);
  // The pointer is kept for the identity checks further down. As it holds the child alive, a newly
  // made child could not have the same address and pass for the old one.
  auto first = pane->current_controller();
  EXPECT_TRUE(std::dynamic_pointer_cast<NoteController>(first));
  EXPECT_TRUE(pane->is_currently_viewing_note());
  EXPECT_EQ(last_edit_state(), std::make_pair(std::string("show_document"), pf::Value(a)));
  pane->show_item(b);
  EXPECT_TRUE(std::dynamic_pointer_cast<NoteCollectionController>(pane->current_controller()));
  EXPECT_EQ(delegate_.toolbar_titles.back(), pf::Value(b));
  EXPECT_EQ(last_edit_state().first, "disable");
  EXPECT_FALSE(pane->is_currently_viewing_note());
  // Only the shown child's view is in the pane.
  EXPECT_EQ(pane->view()->subviews().size(), 1u);
  pane->show_item(a);
  EXPECT_EQ(children(), 2u);
  EXPECT_EQ(pane->current_controller(), first);
  EXPECT_EQ(delegate_.toolbar_titles.back(), pf::Value(a));
  EXPECT_EQ(last_edit_state(), std::make_pair(std::string("show_document"), pf::Value(a)));
  // The view left the pane while B was shown, so it has to be given the pane's full size when it
  // returns.
  EXPECT_EQ(first->view()->frame(), pane->view()->bounds());

  // Shown again while shown: no new child, the same current one, title and state sent again.
  const size_t titles = delegate_.toolbar_titles.size();
  pane->show_item(a);
  EXPECT_EQ(children(), 2u);
  EXPECT_EQ(pane->current_controller(), first);
  EXPECT_EQ(delegate_.toolbar_titles.size(), titles + 1);
}

TEST_F(PreviewControllerTest, FastSwitchesEndOnTheLastItemsPageAndTitle) {
  show_pane();
  auto a = note(root, "A", "PAGE-OF-A");
  auto b = note(root, "B", "PAGE-OF-B");
  // Nothing is waited for between the three calls, so loads begun by the earlier ones may still be
  // under way when the last one is made.
  pane->show_item(a);
  pane->show_item(b);
  pane->show_item(a);
  // The cast is unchecked and relies on the shown item being a note; the item itself is compared
  // on the next line.
  auto child = std::static_pointer_cast<NoteController>(pane->current_controller());
  ASSERT_EQ(child->item(), a);
  ASSERT_TRUE(note_page_loaded(*child->webview()));
  // Leaves time for a late result of an earlier switch to arrive. Without it the checks could pass
  // just before an old page or title replaced the right one.
  t::run_for(1.0);
  EXPECT_NE(content_text(*child->webview()).find("PAGE-OF-A"), std::string::npos);
  EXPECT_EQ(delegate_.toolbar_titles.back(), pf::Value(a));
  EXPECT_EQ(pane->view()->subviews().size(), 1u);
  EXPECT_EQ(pane->view()->subviews()[0], child->view());
}

TEST_F(PreviewControllerTest, RefreshWaitIsWrittenOnEveryShow) {
  auto a = note(root, "A", "a");
  RefreshOptions wait;
  wait.refresh_wait = true;
  // The option is copied to the child on each show, false as well as true. The second show passes
  // default options, so a wait left over from the first must not survive it.
  pane->show_item(a, wait);
  EXPECT_TRUE(pane->current_controller()->refresh_wait());
  pane->show_item(a);
  EXPECT_FALSE(pane->current_controller()->refresh_wait());
}

TEST_F(PreviewControllerTest, ATwentyFirstItemDropsTheLeastRecentlyShown) {
  std::vector<std::shared_ptr<Note>> notes;
  for (int i = 0; i < 21; ++i)
    notes.push_back(note(root, "N" + std::to_string(i), "text"));
  // Twenty notes, N0 to N19, fill the pane to its limit. Showing N0 again makes no child but moves
  // it to the most recent place, so N20 must push out N1 and not N0.
  for (int i = 0; i < 20; ++i)
    pane->show_item(notes[i]);
  // N0 is shown again: N1 is now the one shown longest ago.
  pane->show_item(notes[0]);
  auto first = pane->current_controller();
  // Holding the child of N1 here keeps the object alive after the pane drops it, so that its item
  // and parent can still be read.
  std::shared_ptr<PreviewChild> second;
  for (const auto& c : pane->child_view_controllers())
    if (std::dynamic_pointer_cast<PreviewChild>(c)->item() == notes[1])
      second = std::dynamic_pointer_cast<PreviewChild>(c);
  ASSERT_TRUE(second);
  EXPECT_EQ(children(), 20u);
  pane->show_item(notes[20]);
  EXPECT_EQ(children(), 20u);
  EXPECT_EQ(second->item(), nullptr) << "cleaned up";
  EXPECT_EQ(second->parent_view_controller(), nullptr);
  EXPECT_EQ(first->parent_view_controller(), pane.get());
  // The blank view stays whatever the count.
  pane->show_item(nullptr);
  auto empty = pane->current_controller();
  // Twenty different notes are shown after the blank view, which makes it the one shown longest
  // ago, and yet it must stay. It counts towards the limit: the twenty children at the end are the
  // blank one and nineteen notes.
  for (int i = 1; i < 21; ++i)
    pane->show_item(notes[i]);
  EXPECT_EQ(children(), 20u);
  EXPECT_EQ(empty->parent_view_controller(), pane.get());
}

TEST_F(PreviewControllerTest, RemovingAFolderDropsWhatIsInsideItAndAliasesOfIt) {
  auto folder = collection(root, "Folder");
  auto sub = collection(folder, "Sub");
  auto inside = note(sub, "Inside", "inside");
  auto outside = note(root, "Outside", "outside");
  // The alias lies in the root, outside the folder. It has to go because the note it stands for is
  // inside, so looking at the alias's own parents would not find it.
  auto alias = inside->create_alias(root);
  pane->show_item(nullptr);
  for (const NodePtr& item : std::vector<NodePtr>{folder, sub, inside, outside, alias})
    pane->show_item(item);
  // Brings the blank child back to the front, so none of the children about to be dropped is the
  // current one. It adds no child: one blank and five items make six.
  pane->show_item(nullptr);
  ASSERT_EQ(children(), 6u);
  pane->remove_item(folder);
  std::vector<NodePtr> left;
  for (const auto& c : pane->child_view_controllers())
    left.push_back(std::dynamic_pointer_cast<PreviewChild>(c)->item());
  // Four of the six go: the folder, Sub, the note inside and its alias. The null entry is the
  // blank child's item. The comparison also fixes the order, which is the order in which the
  // children were first shown.
  EXPECT_EQ(left, (std::vector<NodePtr>{nullptr, outside}));
  // A node that holds nothing shown changes nothing.
  pane->remove_item(collection(root, "Unrelated"));
  EXPECT_EQ(children(), 2u);
}

TEST_F(PreviewControllerTest, HeadingLevels) {
  struct Case {
    std::vector<std::string> tags;
    // When true, H6 ranks above the other headings and takes level 0, while the smallest of the
    // others starts at 1: H1, H6, H2 gives 1, 0, 2, and H6, H2 gives 0, 1.
    bool spark;
    std::vector<int64_t> levels;
  };
  // Without spark the level is the heading's number less the smallest number in the list. Gaps are
  // kept, so H1, H3, H6 gives 0, 2, 5 and not 0, 1, 2, and a lone H4 gives 0.
  const Case cases[] = {
      {{"H2", "H3", "H2"}, false, {0, 1, 0}},      {{"H4"}, false, {0}},
      {{"H1", "H3", "H6"}, false, {0, 2, 5}},      {{"H6", "H2", "H6", "H2"}, true, {0, 1, 0, 1}},
      {{"H1", "H6", "H2"}, true, {1, 0, 2}},       {{"H6", "H6"}, true, {0, 0}},
  };
  for (const auto& c : cases) {
    pf::Array headers;
    for (const auto& tag : c.tags)
      headers.push_back(pf::Value(pf::Dictionary{{"tag", pf::Value(tag)},
                                                 {"content", pf::Value("x")},
                                                 {"id", pf::Value("x")}}));
    // Works in place: the "level" entry read back below is added to the dictionaries that were
    // passed in.
    PreviewController::assign_levels(headers, c.spark);
    std::vector<int64_t> levels;
    for (const auto& h : headers)
      levels.push_back(h.as_dictionary().get("level").as_integer());
    EXPECT_EQ(levels, c.levels);
  }
}

TEST_F(PreviewControllerTest, HeadersOfAShownNoteOnlyAndWithLevels) {
  show_pane();
  auto folder = collection(root, "Folder");
  pane->show_item(folder);
  EXPECT_TRUE(pane->headers().empty());
  pane->show_item(nullptr);
  EXPECT_TRUE(pane->headers().empty());
  // An empty list alone would not tell whether the page was asked and had no headings. The count
  // of scripts shows that no headers() call was run for the folder or the blank view.
  EXPECT_EQ(count_scripts("headers()"), 0u) << "the child is not asked";
  auto n = note(root, "Heads", "## Two\n\n### Three\n\n## Two again\n");
  pane->show_item(n);
  auto child = std::static_pointer_cast<NoteController>(pane->current_controller());
  // The headings are read from the page by script, so it has to be loaded before headers() is
  // called.
  ASSERT_TRUE(note_page_loaded(*child->webview()));
  const pf::Array headers = pane->headers();
  ASSERT_EQ(headers.size(), 3u);
  // "Three" is an H3 and the smallest heading is H2, so its level is 3 - 2 = 1.
  EXPECT_EQ(headers[1].as_dictionary().get("level"), pf::Value(1));
  EXPECT_EQ(headers[1].as_dictionary().get("content"), pf::Value("Three"));
  pane->scroll_view_to_anchor("#three");
  EXPECT_EQ(scripts.back(), "scroll_to_anchor('#three')");
}

TEST_F(PreviewControllerTest, ObserversRefreshOnlyTheShownChild) {
  // Nothing shown yet: the observers do nothing.
  App::notification_center().post("RefreshCurrentHTMLViewBustCache");
  App::notification_center().post("RefreshHtmlViews");
  show_pane();
  auto a = note(root, "A", "AAA");
  auto b = note(root, "B", "BBB");
  pane->show_item(a);
  auto child_a = std::static_pointer_cast<NoteController>(pane->current_controller());
  ASSERT_TRUE(note_page_loaded(*child_a->webview()));
  pane->show_item(b);
  auto child_b = std::static_pointer_cast<NoteController>(pane->current_controller());
  ASSERT_TRUE(note_page_loaded(*child_b->webview()));
  // Makes sure there is a rendered page to delete; otherwise the check after the reload would pass
  // without anything having been removed.
  ASSERT_TRUE(b->is_rendered_cache_exists());

  // The load number grows with each new load. Comparing it tells a real reload from a page that
  // merely stayed loaded, and shows that the hidden child was left alone.
  const uint64_t loads_a = child_a->webview()->current_load();
  const uint64_t loads_b = child_b->webview()->current_load();
  App::notification_center().post("RefreshHtmlViews");
  // First wait for the number to grow, then for the page. Asking for a loaded page straight away
  // could be answered by the old one.
  ASSERT_TRUE(t::run_until([&] { return child_b->webview()->current_load() > loads_b; }, 20));
  ASSERT_TRUE(note_page_loaded(*child_b->webview()));
  EXPECT_EQ(child_a->webview()->current_load(), loads_a);

  // The page's Reload: the shown note's rendered page goes and the page is built again.
  const uint64_t before = child_b->webview()->current_load();
  child_b->webview()->run_reload_action();
  // Has to be checked before the event loop runs again, since building the page writes the
  // rendered page anew; it is there again once the load has ended.
  EXPECT_FALSE(b->is_rendered_cache_exists());
  ASSERT_TRUE(t::run_until([&] { return child_b->webview()->current_load() > before; }, 20));
  EXPECT_EQ(child_a->webview()->current_load(), loads_a);

  // With the blank view shown nothing is deleted.
  ASSERT_TRUE(note_page_loaded(*child_b->webview()));
  // The child of B is still kept by the pane but is no longer the current one, so the message must
  // not reach its note.
  pane->show_item(nullptr);
  ASSERT_TRUE(b->is_rendered_cache_exists());
  App::notification_center().post("RefreshCurrentHTMLViewBustCache");
  EXPECT_TRUE(b->is_rendered_cache_exists());
}

TEST_F(PreviewControllerTest, ThePaneIsWhiteAndNeverNarrowerThan250) {
  const auto& constraints = pane->view()->constraints();
  ASSERT_EQ(constraints.size(), 1u);
  EXPECT_EQ(constraints[0]->first_attribute(), ak::LayoutAttribute::Width);
  EXPECT_EQ(constraints[0]->relation(), ak::LayoutRelation::GreaterThanOrEqual);
  EXPECT_EQ(constraints[0]->constant(), 250);
  ASSERT_TRUE(pane->view()->background_color());
  // Both sides are dereferenced so that the colours are compared and not the pointers.
  EXPECT_EQ(*pane->view()->background_color(), *pf::Color::system("whiteColor"));
}

// ---- The children ------------------------------------------------------------------------------

TEST_F(PreviewControllerTest, TheNoteLayoutPinsTheWebViewWithTheThemeColour) {
  // Set before the layout builds its views, so that the web view can take the colour up when it is
  // made.
  ASSERT_TRUE(Preferences::set_html_theme_background_color("#1e1e1e"));
  auto layout = std::make_shared<NoteLayout>();
  // The container is null until view() is called for the first time, which is what builds the
  // views.
  EXPECT_EQ(layout->note_container(), nullptr);
  auto root_view = layout->view().object_as<ak::View>();
  auto web = layout->note_container();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->superview(), root_view.get());
  EXPECT_EQ(root_view->autoresizing_mask(), ak::kViewWidthSizable | ak::kViewHeightSizable);
  EXPECT_EQ(*root_view->background_color(), *pf::Color::system("whiteColor"));
  ASSERT_EQ(root_view->constraints().size(), 4u);
  std::vector<ak::LayoutAttribute> attributes;
  for (const auto& c : root_view->constraints()) {
    attributes.push_back(c->first_attribute());
    EXPECT_EQ(c->constant(), 0);
  }
  // Sorting makes the check independent of the order in which the constraints were added. The
  // expected list follows the order of the enum's values.
  std::sort(attributes.begin(), attributes.end());
  EXPECT_EQ(attributes, (std::vector<ak::LayoutAttribute>{ak::LayoutAttribute::Left,
                                                          ak::LayoutAttribute::Right,
                                                          ak::LayoutAttribute::Top,
                                                          ak::LayoutAttribute::Bottom}));
  const ak::View& web_view = *web;
  ASSERT_TRUE(web_view.background_color());
  EXPECT_EQ(*web_view.background_color(), Preferences::html_theme_background_color());
  // Resizing the container resizes both.
  root_view->set_frame(ak::Rect(0, 0, 300, 200));
  auto container = ak::View::make(ak::Rect(0, 0, 300, 200));
  container->add_subview(root_view);
  container->set_frame_size(ak::Size{500, 400});
  container->layout_subtree_if_needed();
  EXPECT_EQ(root_view->frame(), ak::Rect(0, 0, 500, 400));
  EXPECT_EQ(web->frame(), ak::Rect(0, 0, 500, 400));
}

TEST_F(PreviewControllerTest, TheBlankViewRefreshesOnceAndFollowsItsContainer) {
  auto empty = std::make_shared<EmptyContentController>();
  empty->view();
  EXPECT_TRUE(empty->is_refresh_needed());
  RefreshOptions wait;
  wait.refresh_wait = true;
  empty->set_refresh_wait(true);
  empty->refresh(wait);
  EXPECT_FALSE(empty->is_refresh_needed());
  // The blank child leaves the attribute as it was set. A folder's child differs: there a refresh
  // that waited puts it back to false, as the folder page test checks.
  EXPECT_TRUE(empty->refresh_wait());
  // Returns false because the refresh before it cleared the need, so there was nothing left to do.
  EXPECT_FALSE(empty->refresh_if_needed());
  auto container = ak::View::make(ak::Rect(0, 0, 100, 100));
  auto root_view = empty->view();
  root_view->set_frame(container->bounds());
  container->add_subview(root_view);
  container->set_frame_size(ak::Size{320, 240});
  container->layout_subtree_if_needed();
  // The view has a single subview, held by the two constraints counted at the end; it takes the
  // new size of 320 by 240 when the container is laid out.
  ASSERT_EQ(root_view->subviews().size(), 1u);
  EXPECT_EQ(root_view->subviews()[0]->frame().size, (ak::Size{320, 240}));
  EXPECT_FALSE(root_view->background_color());
  EXPECT_EQ(root_view->constraints().size(), 2u);
}

TEST_F(PreviewControllerTest, AFolderPageIsBuiltAtEveryShowAndFollowsTheSettings) {
  show_pane();
  auto folder = collection(root, "Folder");
  note(folder, "One", "ONE");
  pane->show_item(folder);
  auto child = std::static_pointer_cast<NoteCollectionController>(pane->current_controller());
  auto web = child->webview();
  ASSERT_TRUE(note_page_loaded(*web));
  EXPECT_NE(content_text(*web).find("ONE"), std::string::npos);
  EXPECT_FALSE(child->is_refresh_needed());

  // Shown again after another item: rebuilt though nothing changed.
  auto other = note(root, "Other", "other");
  pane->show_item(other);
  const uint64_t loads = web->current_load();
  pane->show_item(folder);
  // Checked without running the event loop: showing the folder begins the new load at once,
  // although is_refresh_needed() was false just before the switch.
  EXPECT_FALSE(web->finished_loading());
  ASSERT_TRUE(t::run_until([&] { return web->current_load() > loads; }, 20));
  ASSERT_TRUE(note_page_loaded(*web));

  // The no-scroll setting reaches the loaded page without a new load.
  const uint64_t before = web->current_load();
  // The setting is stored first and announced second; the message is what makes the child apply it
  // to its page.
  Preferences::set_preview_noscroll(true);
  App::notification_center().post("PrefPreviewScrollChanged");
  EXPECT_TRUE(t::run_until(
      [&] { return eval_text(*web, "document.body.className").find("preview_noscroll") !=
                   std::string::npos; },
      10));
  // The class name on the body changed while the load number did not, so the page was altered
  // where it stood.
  EXPECT_EQ(web->current_load(), before);
  EXPECT_FALSE(child->is_refresh_needed());

  // "RefreshHtmlViews" only marks; a theme change makes the next refresh wait, once.
  pane->show_item(other);
  // The folder is hidden at this point, so its child only notes that a refresh is due and leaves
  // the loading to a later one.
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_TRUE(child->is_refresh_needed());
  App::notification_center().post("PrefHTMLThemeChanged");
  EXPECT_TRUE(child->is_theme_changed());
  // No wait was asked for here; the theme flag alone makes this refresh wait, and the refresh
  // clears the flag, which is why the next one returns while its page is still loading.
  child->refresh();
  EXPECT_FALSE(web->is_loading()) << "a waiting refresh returns once loaded";
  EXPECT_FALSE(child->is_theme_changed());
  EXPECT_FALSE(child->refresh_wait());
  child->refresh();
  EXPECT_FALSE(web->finished_loading()) << "the next one does not wait";
  // Lets the load that was not waited for finish, so that the next checks concern only the refresh
  // that follows.
  ASSERT_TRUE(note_page_loaded(*web));
  // Asked to wait: waits, and the attribute is no afterwards.
  child->set_refresh_wait(true);
  child->refresh();
  EXPECT_FALSE(web->is_loading());
  EXPECT_FALSE(child->refresh_wait());
}

TEST_F(PreviewControllerTest, SharedFilesOfFoldersAndNotes) {
  auto folder = collection(root, "Shared");
  auto n = note(folder, "Page", "![pic](pic.png) and *text*");
  pane->show_item(folder);
  // Sharing takes two steps. content_to_share() gives the URL of a file that is still empty, and
  // generate_html_temp_file() fills it. Asking again gives the same URL.
  const auto url = pane->content_to_share();
  ASSERT_TRUE(url);
  const std::string path = *Categories::to_path(*url);
  EXPECT_EQ(path, *folder->shareable_cache_filename());
  EXPECT_EQ(t::read_file(path), "");
  EXPECT_EQ(pane->content_to_share(), url);
  EXPECT_TRUE(pane->current_controller()->generate_html_temp_file(*url));
  // The folder's file holds the rendered text of the note inside it: *text* in the note has become
  // <em>text</em>.
  EXPECT_NE(t::read_file(path).find("<em>text</em>"), std::string::npos);
  EXPECT_NE(t::read_file(path).find("<style>"), std::string::npos) << "self-contained";

  pane->show_item(n);
  const auto note_url = pane->content_to_share();
  ASSERT_TRUE(note_url);
  EXPECT_TRUE(pane->current_controller()->generate_html_temp_file(*note_url));
  EXPECT_NE(t::read_file(*Categories::to_path(*note_url)).find("<em>text</em>"),
            std::string::npos);

  // Clean-up lets go of the item and observes nothing more; twice changes nothing.
  auto child = pane->current_controller();
  // The second call has to cope with an item that is already null.
  child->clean_up();
  child->clean_up();
  EXPECT_EQ(child->item(), nullptr);
}

// The page processes of the engine below this process: each "--type=renderer" descendant.
size_t page_processes_below_us() {
  std::map<pid_t, pid_t> parent_of;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      // Names that are not numbers become 0 through atoi and are skipped. A process may also end
      // between the listing and the reading, in which case getline fails and it is left out.
      if (pid <= 0 || !std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      // The command name stands in brackets and may itself hold spaces or brackets, so reading
      // starts after the last ")". From "12 (a b) c) S 7" it takes state S and parent 7.
      if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &parent) == 2)
        parent_of[pid] = parent;
    }
    ::closedir(proc);
  }
  size_t count = 0;
  for (const auto& [pid, parent] : parent_of) {
    pid_t up = parent;
    // The climb ends at this process, at process 1, or at 0 when a parent is not in the map. If we
    // are 100, 101 is our child and 102 is a child of 101, then 102 goes to 101 and on to 100, and
    // belongs to us.
    while (up > 1 && up != ::getpid())
      up = parent_of.count(up) ? parent_of[up] : 0;
    if (up != ::getpid()) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    // The arguments are separated by zero bytes. Reading by iterators keeps them all in the
    // string, so the search sees past the first argument.
    const std::string command((std::istreambuf_iterator<char>(in)), {});
    if (command.find("--type=renderer") != std::string::npos) ++count;
  }
  return count;
}

// The pages of the children the pane keeps but does not show hold no page process: each is
// discarded a moment after it was hidden, and comes back when its item is shown again, with its
// page and the reader's place on it, from the same child and without a new build.
TEST_F(PreviewControllerTest, HiddenChildrenKeepNoPageProcessAndComeBackWhereTheyWere) {
  show_pane();
  std::string long_text;
  // The text has to be long enough for the page to scroll to 900. Heading 120 also serves later as
  // proof that the whole page came back.
  for (int i = 1; i <= 120; ++i)
    long_text += "## Heading " + std::to_string(i) + "\n\nText under heading " +
                 std::to_string(i) + ".\n\n";
  auto first = note(root, "First", long_text);
  std::vector<std::shared_ptr<Note>> others;
  for (int i = 0; i < 3; ++i)
    others.push_back(note(root, "Other " + std::to_string(i), "other text " + std::to_string(i)));

  pane->show_item(first);
  auto first_child = std::dynamic_pointer_cast<NoteController>(pane->current_controller());
  ASSERT_TRUE(first_child);
  auto first_view = first_child->webview();
  ASSERT_TRUE(note_page_loaded(*first_view));
  eval(*first_view, "window.scrollTo(0, 900)");
  // The position is read back before the page is hidden, so that a later mismatch can only come
  // from the return of the page.
  ASSERT_TRUE(t::run_until([&] { return eval_text(*first_view, "String(window.scrollY)") == "900"; },
                           10));
  const uint64_t load = first_view->current_load();

  std::vector<std::shared_ptr<NoteWebView>> other_views;
  for (const auto& other : others) {
    pane->show_item(other);
    auto child = std::dynamic_pointer_cast<NoteController>(pane->current_controller());
    ASSERT_TRUE(child);
    ASSERT_TRUE(note_page_loaded(*child->webview()));
    other_views.push_back(child->webview());
  }
  EXPECT_TRUE(t::run_until([&] { return first_view->is_discarded(); }, 20));
  // Leaves out the last view, which is the one shown: with three others this waits for numbers 0
  // and 1.
  for (size_t i = 0; i + 1 < other_views.size(); ++i)
    EXPECT_TRUE(t::run_until([&] { return other_views[i]->is_discarded(); }, 20)) << i;
  EXPECT_FALSE(other_views.back()->is_discarded()) << "the page shown keeps its process";
  // Four pages were loaded, but one is shown, so a single renderer process may be left. The wait
  // allows for processes that are still ending.
  EXPECT_TRUE(t::run_until([] { return page_processes_below_us() == 1; }, 20))
      << page_processes_below_us() << " page processes for one page shown";

  // Shown again: the same child and view, its page back where the reader left it.
  pane->show_item(first);
  EXPECT_EQ(pane->current_controller(), first_child);
  EXPECT_EQ(first_child->webview(), first_view);
  EXPECT_TRUE(t::run_until(
      [&] {
        // The text is asked for only once the view is no longer discarded, as the discarded state
        // is tested first.
        return !first_view->is_discarded() &&
               content_text(*first_view).find("Text under heading 120.") != std::string::npos;
      },
      kPageLimit));
  // Waited for separately, since the text may be there before the page has been scrolled back.
  EXPECT_TRUE(t::run_until(
      [&] { return eval_text(*first_view, "String(window.scrollY)") == "900"; }, 20))
      << eval_text(*first_view, "String(window.scrollY)");
  EXPECT_TRUE(first_view->is_showing_current_page());
  // A rebuilt page would have raised the number recorded before the first note was hidden.
  EXPECT_EQ(first_view->current_load(), load) << "the page came back without a new build";
}

}  // namespace
