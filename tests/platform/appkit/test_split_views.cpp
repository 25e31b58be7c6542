// Split views and their controllers, the navigation history list, window frame autosave, the
// toolbar strip and the child-controller transition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/BackForwardList.h"
#include "platform/appkit/SplitView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

// A controller that counts how often it appeared and disappeared.
class Pane : public ViewController {
 public:
  int appeared = 0, disappeared = 0;

 protected:
  void view_did_appear() override { ++appeared; }
  void view_did_disappear() override { ++disappeared; }
};

// A hidden pane reports -1 instead of its frame width, so a collapsed pane cannot be mistaken for
// one that is shown with no width.
std::vector<double> widths(SplitView& split) {
  std::vector<double> out;
  for (const auto& p : split.arranged_subviews())
    out.push_back(p->is_hidden() ? -1 : p->frame().size.width);
  return out;
}

TEST(SplitView, TheLowestHoldingPriorityTakesTheChangeWithinTheLimits) {
  // The widths below all follow from one sum: pane 0, one point of divider and pane 1 together
  // fill the split view, so a view 1000 wide leaves 999 for the two panes.
  auto split = SplitView::make(Rect(0, 0, 1000, 600));
  auto a = View::make(Rect(0, 0, 250, 600)), b = View::make(Rect(0, 0, 100, 600));
  split->add_arranged_subview(a);
  split->add_arranged_subview(b);
  // Pane 1 keeps the default priority, which ranks below 260, so it is the one that absorbs a
  // change of size for as long as its limits allow.
  split->set_pane_holding_priority(0, 260);
  split->set_pane_minimum(0, 200);
  split->set_pane_maximum(0, 400);
  split->set_pane_minimum(1, 250);
  // Pane 0 had grown to the full width while it was alone, so its maximum is what holds it at 400
  // here; the other pane gets 1000 - 1 - 400 = 599.
  EXPECT_EQ(widths(*split), (std::vector<double>{400, 599})) << "a lone pane filled the view";
  split->set_position_of_divider(250, 0);
  EXPECT_EQ(widths(*split), (std::vector<double>{250, 749})) << "one point of divider";
  // The second pane begins after the divider: 250 + 1.
  EXPECT_EQ(b->frame().origin.x, 251);

  split->set_frame(Rect(0, 0, 700, 600));
  // Pane 0 holds its 250 and pane 1 takes the whole loss of 300: 700 - 1 - 250 = 449.
  EXPECT_EQ(widths(*split), (std::vector<double>{250, 449}));
  // The taker cannot go below its minimum: the other pane gives what is left, to its own minimum.
  split->set_frame(Rect(0, 0, 460, 600));
  // Of the 459 points left for panes, pane 1 stops at its minimum of 250 and pane 0 gets the other
  // 209, still above its own minimum of 200.
  EXPECT_EQ(widths(*split), (std::vector<double>{209, 250}));

  // A divider moves within both panes' limits and never collapses a pane.
  split->set_frame(Rect(0, 0, 1000, 600));
  // At 600 the second pane would still have 399, above its minimum of 250, so the limit that acts
  // here is the first pane's maximum.
  split->set_position_of_divider(600, 0);
  EXPECT_EQ(widths(*split)[0], 400) << "the sidebar's maximum";
  split->set_position_of_divider(10, 0);
  EXPECT_EQ(widths(*split)[0], 200) << "the sidebar's minimum";
  EXPECT_FALSE(split->is_pane_collapsed(0));
  EXPECT_EQ(widths(*split)[0] + widths(*split)[1] + SplitView::kDividerThickness, 1000);
}

TEST(SplitView, FramesAreKeptUnderTheAutosaveNameAndReadBack) {
  auto defaults = pf::UserDefaults::standard();
  // The entries have to be in the defaults before the split view gets its name, because setting
  // the name is what reads them. Each entry holds x, y, width, height and a YES or NO for
  // collapsed, one entry per pane in pane order. The defaults object is shared by the tests of the
  // process, so each test uses a name of its own.
  defaults->set_object(pf::Value(pf::Array{pf::Value("0.0, 0.0, 250, 600.0, NO"),
                                           pf::Value("251, 0.0, 799.0, 600.0, NO")}),
                       "NSSplitView Subview Frames sidebar_position");
  auto split = SplitView::make(Rect(0, 0, 1000, 600));
  split->add_arranged_subview(View::make(Rect(0, 0, 300, 600)));
  split->add_arranged_subview(View::make(Rect(0, 0, 300, 600)));
  split->set_pane_holding_priority(0, 260);
  split->set_autosave_name("sidebar_position");
  // The kept widths, 250 and 799, add up to more than the view holds, so they are fitted and not
  // just copied: pane 0 keeps 250 and pane 1 ends at 1000 - 1 - 250 = 749.
  EXPECT_EQ(widths(*split), (std::vector<double>{250, 749}));

  // Nothing asks for a save here: once the name is set, moving the divider and collapsing a pane
  // write the entries themselves.
  split->set_position_of_divider(300, 0);
  split->set_pane_collapsed(0, true);
  const pf::Value kept = defaults->object_for_key("NSSplitView Subview Frames sidebar_position");
  ASSERT_TRUE(kept.is_array());
  // A collapsed pane is kept with the width it had when last shown, 300, beside the YES. That
  // width is what lets it come back at its old size after a relaunch.
  EXPECT_EQ(kept.as_array()[0].as_string(), "0.0, 0.0, 300.0, 600.0, YES");
  // With its neighbour collapsed the other pane covers the full 1000, starting at 0; no divider
  // point is taken off.
  EXPECT_EQ(kept.as_array()[1].as_string(), "0.0, 0.0, 1000.0, 600.0, NO");

  // Texts of the form and others.
  EXPECT_TRUE(SplitView::parse_frame_text("251, 0.0, 799.0, 600.0, NO"));
  // The refused texts include one with too few fields, one with a letter for a number, one whose
  // flag is neither YES nor NO and one whose width is not finite.
  for (const char* bad : {"", "1, 2, 3", "a, 0, 1, 1, NO", "0, 0, 1, 1, maybe", "0, 0, inf, 1, NO"})
    EXPECT_FALSE(SplitView::parse_frame_text(bad)) << bad;
}

TEST(SplitViewController, ItemsAppearOnShowDisappearOnCollapseAndTheSidebarFollowsTheThreshold) {
  auto window = Window::make(Rect(0, 0, 1000, 600));
  auto controller = std::make_shared<SplitViewController>();
  auto sidebar = std::make_shared<Pane>(), content = std::make_shared<Pane>();
  auto sidebar_item = SplitViewItem::sidebar(sidebar);
  // The threshold is the window width from which the sidebar stands beside the content; below it
  // the controller collapses the sidebar by itself.
  controller->set_minimum_thickness_for_inline_sidebars(700);
  controller->add_split_view_item(sidebar_item);
  // The limits are set after the item was added, so the item has to pass them on to the pane it
  // already has.
  sidebar_item->set_minimum_thickness(200);
  sidebar_item->set_maximum_thickness(400);
  controller->add_split_view_item(SplitViewItem::make(content));
  // Adding an item also makes its controller a child, with no separate call to
  // add_child_view_controller.
  EXPECT_EQ(controller->child_view_controllers().size(), 2u);
  window->set_content_view(controller->view());
  window->make_key_and_order_front();
  // The views were in the window before it was shown, yet each pane has appeared exactly once,
  // counted when the window comes on screen.
  EXPECT_EQ(sidebar->appeared, 1);
  EXPECT_EQ(content->appeared, 1);

  // Collapsing counts as disappearing although the pane's view stays among the arranged subviews;
  // the content then has all 1000 points, without a divider.
  sidebar_item->set_collapsed(true);
  EXPECT_EQ(sidebar->disappeared, 1);
  EXPECT_EQ(content->view()->frame().size.width, 1000) << "the other pane takes the width";
  controller->toggle_sidebar();
  EXPECT_FALSE(sidebar_item->is_collapsed());
  // Each return from collapsed is a new appearance, so the count goes from 1 to 2.
  EXPECT_EQ(sidebar->appeared, 2);

  // Narrower than the threshold: the sidebar goes by itself, and comes back at 700.
  window->set_frame(Rect(0, 0, 699, 600));
  EXPECT_TRUE(sidebar_item->is_collapsed());
  window->set_frame(Rect(0, 0, 700, 600));
  // The threshold itself counts as wide enough: 699 collapses the sidebar and 700 shows it again.
  EXPECT_FALSE(sidebar_item->is_collapsed());
  // One the user collapsed stays collapsed when the window grows.
  controller->toggle_sidebar();
  // The window goes below the threshold and back above it with the sidebar already collapsed by
  // the user. The controller may bring back only what it collapsed itself, so passing 700 again
  // must change nothing.
  window->set_frame(Rect(0, 0, 650, 600));
  window->set_frame(Rect(0, 0, 900, 600));
  EXPECT_TRUE(sidebar_item->is_collapsed());
}

// A sidebar kept collapsed under the autosave name comes back collapsed, and its item says so:
// the first toggle after a relaunch shows it (it once collapsed what was already hidden, and the
// menu offered "Hide" for a library not shown).
TEST(SplitViewController, AnItemFollowsTheCollapsedStateReadBackUnderTheAutosaveName) {
  auto defaults = pf::UserDefaults::standard();
  defaults->set_object(pf::Value(pf::Array{pf::Value("0.0, 0.0, 250, 600.0, YES"),
                                           pf::Value("251, 0.0, 799.0, 600.0, NO")}),
                       "NSSplitView Subview Frames restored_sidebar");
  auto window = Window::make(Rect(0, 0, 1000, 600));
  auto controller = std::make_shared<SplitViewController>();
  auto sidebar = std::make_shared<Pane>(), content = std::make_shared<Pane>();
  auto sidebar_item = SplitViewItem::sidebar(sidebar);
  controller->add_split_view_item(sidebar_item);
  controller->add_split_view_item(SplitViewItem::make(content));
  // The name is set once both items are in, so there is a pane for each of the two kept entries,
  // and before the window is shown, so the sidebar starts out collapsed.
  controller->split_view().set_autosave_name("restored_sidebar");
  window->set_content_view(controller->view());
  window->make_key_and_order_front();
  // The split view's pane and the item each report a collapsed state. Both are checked because the
  // toggle works on the item while the read-back goes through the split view.
  EXPECT_TRUE(controller->split_view().is_pane_collapsed(0));
  EXPECT_TRUE(sidebar_item->is_collapsed());
  controller->toggle_sidebar();
  EXPECT_FALSE(sidebar_item->is_collapsed());
  EXPECT_FALSE(controller->split_view().is_pane_collapsed(0));
  EXPECT_FALSE(sidebar->view()->is_hidden());
  // The sidebar returns at the 250 points kept beside the YES, and the content gets 1000 - 1 - 250
  // = 749.
  EXPECT_EQ(widths(controller->split_view()), (std::vector<double>{250, 749}));
  // The shared defaults outlive this test, so the entry is taken out again.
  defaults->remove_object("NSSplitView Subview Frames restored_sidebar");
}

// Two panes of which one shows at a time, as the content area has them.
struct OneOfTwo {
  std::shared_ptr<Window> window = Window::make(Rect(0, 0, 600, 400));
  std::shared_ptr<SplitViewController> controller = std::make_shared<SplitViewController>();
  std::shared_ptr<Pane> first = std::make_shared<Pane>(), second = std::make_shared<Pane>();
  // Members are initialized in the order they are declared, so the two panes must stand above the
  // items built from them.
  std::shared_ptr<SplitViewItem> first_item = SplitViewItem::make(first);
  std::shared_ptr<SplitViewItem> second_item = SplitViewItem::make(second);

  OneOfTwo() {
    controller->add_split_view_item(first_item);
    controller->add_split_view_item(second_item);
    // The first pane is collapsed before the window is shown, so its appeared count is still 0
    // when a test starts and the second pane fills the 600 points.
    first_item->set_collapsed(true);
    window->set_content_view(controller->view());
    window->make_key_and_order_front();
  }
  // Reads the frame directly, unlike widths(), which would give -1 for a hidden pane; the
  // animation test needs the plain number at every step.
  double first_width() const { return first->view()->frame().size.width; }
};

TEST(SplitViewController, AnAnimatedShowGrowsThePaneThroughTheWidthsBetween) {
  OneOfTwo s;
  ASSERT_TRUE(s.first->view()->is_hidden());
  // Both changes are asked for before any event is handled, so the checks that follow see the
  // animation at its very start: the first pane is visible, has already appeared and still has no
  // width.
  s.first_item->set_collapsed_animated(false);
  s.second_item->set_collapsed_animated(true);
  EXPECT_TRUE(s.controller->split_view().is_animating());
  EXPECT_FALSE(s.first->view()->is_hidden()) << "the pane comes on screen at the start";
  EXPECT_EQ(s.first->appeared, 1);
  EXPECT_EQ(s.first_width(), 0);
  std::vector<double> seen;
  ASSERT_TRUE(radodora::testing::run_until([&] {
    // The width is sampled before the test for the end, so the last sample belongs to the finished
    // animation and the list is never empty.
    seen.push_back(s.first_width());
    return !s.controller->split_view().is_animating();
  }));
  // The ends are left out on purpose: 599 is a full view less one divider point, so a pane that
  // jumped straight from collapsed to shown would give no sample in between.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double w) { return w > 1 && w < 599; }))
      << "it passed through widths between collapsed and shown";
  // Equal neighbours still count as sorted, so polling twice within one animation step does no
  // harm; a single step backwards fails.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "only growing";
  EXPECT_EQ(s.first_width(), 600);
  // The pane that goes away keeps its view until the widths have settled; only then is it hidden
  // and told that it disappeared.
  EXPECT_TRUE(s.second->view()->is_hidden()) << "the collapsing pane goes at the end";
  EXPECT_EQ(s.second->disappeared, 1);
}

TEST(SplitViewController, WithoutAnimationThePaneIsShownAtOnce) {
  OneOfTwo s;
  s.first_item->set_collapsed(false);
  s.second_item->set_collapsed(true);
  // No event is handled between the calls and the checks, so the final layout has to be in place
  // when set_collapsed returns.
  EXPECT_FALSE(s.controller->split_view().is_animating());
  EXPECT_EQ(s.first_width(), 600);
  EXPECT_TRUE(s.second->view()->is_hidden());
}

TEST(SplitViewController, AResizeOrAPlainChangeEndsAnAnimationAtOnce) {
  OneOfTwo s;
  s.first_item->set_collapsed_animated(false);
  s.second_item->set_collapsed_animated(true);
  // The resize comes in the middle of the animation. The panes must jump to their final state laid
  // out for the new width, 500, and not to the 600 the animation was heading for.
  s.window->set_content_size(Size(500, 300));
  EXPECT_FALSE(s.controller->split_view().is_animating());
  EXPECT_EQ(s.first_width(), 500);
  EXPECT_TRUE(s.second->view()->is_hidden());

  s.second_item->set_collapsed_animated(false);
  s.first_item->set_collapsed_animated(true);
  ASSERT_TRUE(s.controller->split_view().is_animating());
  // The first item is already on its way to collapsed, so this call asks for the state it was
  // heading to. It must still end the animation and not be passed over as no change.
  s.first_item->set_collapsed(true);
  EXPECT_FALSE(s.controller->split_view().is_animating());
  EXPECT_TRUE(s.first->view()->is_hidden());
  EXPECT_EQ(s.second->view()->frame().size.width, 500);
}

TEST(ViewControllers, ATransitionPutsTheNewChildInTheOldOnesPlace) {
  auto parent = std::make_shared<ViewController>();
  auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>();
  // Both controllers have to be children before a transition between them; the last check of this
  // test shows what happens otherwise.
  parent->add_child_view_controller(a);
  parent->add_child_view_controller(b);
  // Only the old child's view is put into the parent. The new one gets its superview and its frame
  // from the transition.
  parent->view()->add_subview(a->view());
  a->view()->set_frame(Rect(5, 6, 70, 80));
  parent->transition_from_view_controller(a, b,
                                          kTransitionCrossfade | kTransitionAllowUserInteraction);
  // Ends the crossfade at once, so the checks need no waiting; the old view is out of the parent
  // by the time this returns.
  parent->finish_transition();
  EXPECT_EQ(b->view()->superview(), parent->view().get());
  EXPECT_EQ(b->view()->frame(), Rect(5, 6, 70, 80));
  EXPECT_EQ(a->view()->superview(), nullptr);
  // The two flags come back combined into one number, so the options are kept as they were passed.
  EXPECT_EQ(parent->last_transition_options(), 0x1001u);
  auto stranger = std::make_shared<ViewController>();
  // The stranger was never added as a child, so the parent refuses the transition with an
  // exception instead of adopting it.
  EXPECT_THROW(parent->transition_from_view_controller(a, stranger, kTransitionNone),
               std::invalid_argument);
}

// ---- History --------------------------------------------------------------------------------

std::vector<std::string> urls(const std::vector<HistoryItemRef>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i->url_string);
  return out;
}

TEST(BackForwardList, AddingDropsTheForwardPartAndBackAndForwardMoveThePosition) {
  BackForwardList list;
  // An empty list has no current entry and says so with a null pointer.
  EXPECT_EQ(list.current_item(), nullptr);
  auto a = HistoryItem::make("a", "A", 1), b = HistoryItem::make("b", "B", 2),
       c = HistoryItem::make("c", "C", 3), d = HistoryItem::make("d", "D", 4);
  list.add_item(a);
  EXPECT_EQ(list.back_list_count(), 0);
  EXPECT_EQ(list.forward_list_count(), 0);
  list.add_item(b);
  list.add_item(c);
  list.go_back();
  list.go_back();
  // Entries are compared by pointer, so this asks for the very object that was added and not for
  // one with the same URL.
  EXPECT_EQ(list.current_item(), a);
  EXPECT_EQ(list.forward_list_count(), 2);
  EXPECT_EQ(urls(list.forward_list_with_limit(10)), (std::vector<std::string>{"b", "c"}))
      << "nearest first";
  list.go_back();  // at the start: nothing happens
  EXPECT_EQ(list.current_item(), a);
  // Adding at a, with b and c ahead, drops both and leaves a, d with d current.
  list.add_item(d);
  EXPECT_EQ(list.forward_list_count(), 0);
  EXPECT_FALSE(list.contains_item(b));
  EXPECT_EQ(urls(list.back_list_with_limit(10)), (std::vector<std::string>{"a"}));
  // A dropped entry is refused by the return value and the position stays where it was, so callers
  // have to look at the result.
  EXPECT_FALSE(list.go_to_item(b)) << "not one of the list's own";
  EXPECT_TRUE(list.go_to_item(a));
  EXPECT_EQ(list.current_item(), a);
}

TEST(BackForwardList, ListsNearestTheCurrentEntryAndABoundDropsTheOldest) {
  BackForwardList list(3);
  // The bound of 3 includes the current entry: after five additions 3, 4 and 5 remain, with 5
  // current and two behind it.
  for (const char* u : {"1", "2", "3", "4", "5"}) list.add_item(HistoryItem::make(u, u, 0));
  // The back list runs in the order of visiting, so its nearest entry comes last. A limit
  // therefore has to cut from the front, which is why a limit of 1 gives 4 and not 3.
  EXPECT_EQ(urls(list.back_list_with_limit(10)), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(list.current_item()->url_string, "5");
  EXPECT_EQ(urls(list.back_list_with_limit(1)), (std::vector<std::string>{"4"}))
      << "the nearest one";
  // Two steps back lead from 5 to 3, leaving 4 and 5 ahead; the forward list begins with its
  // nearest entry, so a limit of 1 cuts from its far end.
  list.go_back();
  list.go_back();
  EXPECT_EQ(urls(list.forward_list_with_limit(1)), (std::vector<std::string>{"4"}));
  // Now the surplus lies ahead of the current entry and not behind it. Shrinking has to drop it
  // there too and still leave a current entry.
  list.set_capacity(1);
  EXPECT_EQ(list.back_list_count() + list.forward_list_count(), 0);
  EXPECT_NE(list.current_item(), nullptr);
}

// ---- Windows --------------------------------------------------------------------------------

TEST(Window, TheFrameIsKeptUnderItsAutosaveNameAndReadBackWhenAScreenShowsIt) {
  auto first = Window::make(Rect(100, 120, 640, 480));
  // The result tells whether a kept frame was applied, not whether the name was taken: false here,
  // yet later changes of the frame are saved under the name.
  EXPECT_FALSE(first->set_frame_autosave_name("main_window")) << "nothing kept yet";
  first->make_key_and_order_front();
  first->set_frame(Rect(150, 160, 700, 500));
  // The save may come with later events, so the loop runs until it shows up. The result is not
  // looked at here because the checks below read the entry again and report its text on failure.
  radodora::testing::run_until([&] {
    const pf::Value v = pf::UserDefaults::standard()->object_for_key("NSWindow Frame main_window");
    return v.is_string() && v.as_string().rfind("150 160 700 500 ", 0) == 0;
  });
  const pf::Value kept =
      pf::UserDefaults::standard()->object_for_key("NSWindow Frame main_window");
  ASSERT_TRUE(kept.is_string());
  // Only the x, y, width and height at the start are compared. The space after 500 keeps a longer
  // number such as 5000 from matching.
  EXPECT_EQ(kept.as_string().rfind("150 160 700 500 ", 0), 0u) << kept.as_string();

  auto second = Window::make(Rect(0, 0, 300, 200));
  // The second window starts from a different frame, so the equality below can only come from the
  // kept text.
  EXPECT_TRUE(second->set_frame_autosave_name("main_window"));
  EXPECT_EQ(second->frame(), Rect(150, 160, 700, 500));

  // A kept frame that no screen shows is not applied.
  pf::UserDefaults::standard()->set_object(pf::Value("90000 90000 700 500 0 0 1024 768"),
                                           "NSWindow Frame far_away");
  auto third = Window::make(Rect(10, 20, 300, 200));
  EXPECT_FALSE(third->set_frame_autosave_name("far_away"));
  EXPECT_EQ(third->frame(), Rect(10, 20, 300, 200));
  // The refused texts include one with too few numbers, one with a width of 0 and one that does
  // not begin with a number.
  for (const char* bad : {"", "1 2 3", "1 2 0 5 0 0 1 1", "x 2 3 4"})
    EXPECT_FALSE(Window::parse_frame_descriptor(bad)) << bad;
}

TEST(Window, TheCloseHandlerDecidesAndTheToolbarStripLeavesInFullScreen) {
  auto window = Window::make(Rect(0, 0, 400, 300));
  int asked = 0;
  window->set_should_close_handler([&] {
    ++asked;
    // Returning false vetoes the close; close() asks once and leaves the window on screen.
    return false;
  });
  window->make_key_and_order_front();
  window->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window->is_visible()) << "the handler kept it open";

  auto strip = View::make();
  window->set_toolbar_view(strip, 38);
  EXPECT_EQ(strip->frame(), Rect(0, 0, 400, 38));
  // The strip takes its 38 points from the top of the content, which moves down and keeps 300 - 38
  // = 262.
  EXPECT_EQ(window->content_view()->frame(), Rect(0, 38, 400, 262));
  window->toggle_full_screen();
  radodora::testing::run_until([&] { return window->is_full_screen(); });
  // Where the platform does not grant full screen, the wait runs out and these checks are skipped
  // instead of failing.
  if (window->is_full_screen()) {
    EXPECT_TRUE(strip->is_hidden());
    EXPECT_EQ(window->content_view()->frame().origin.y, 0);
  }
  // The handler refers to asked, which is destroyed before window, so it is taken off while both
  // still exist.
  window->set_should_close_handler(nullptr);
}

// Where the delegate says that closing the last window quits: another window's close closes that
// window alone (a minimized one still counts as open); the last open window's close asks to quit
// as Quit does and closes once quitting is decided, staying while the answer is pending and when
// quitting is cancelled. Without that delegate nothing asks.
TEST(Window, TheLastOpenWindowsCloseAsksToQuitAndAnotherClosesAlone) {
  struct QuitsAfterLastWindow : pf::ApplicationDelegate {
    bool application_should_terminate_after_last_window_closed() const override { return true; }
  } delegate;
  auto& app = *pf::Application::shared();
  int asked = 0;
  // Three answers are possible: no value means pending, false cancels quitting and true lets it go
  // on. The handler reads the variable on each call, so the test changes the answer by assigning
  // to it.
  std::optional<bool> answer;
  app.should_terminate = [&]() -> std::optional<bool> {
    ++asked;
    return answer;
  };
  struct Restore {
    // The application is shared and outlives the test, while the hook and the delegate refer to
    // locals. Being declared after them, this object is destroyed first and unhooks both, also
    // when an ASSERT leaves the test early.
    ~Restore() {
      pf::Application::shared()->should_terminate = nullptr;
      pf::Application::shared()->set_delegate(nullptr);
    }
  } restore;
  auto first = Window::make(Rect(0, 0, 300, 200));
  auto second = Window::make(Rect(320, 0, 300, 200));
  auto hidden = Window::make(Rect(0, 240, 300, 200));  // never shown: not open
  first->make_key_and_order_front();
  second->make_key_and_order_front();
  ASSERT_TRUE(
      radodora::testing::run_until([&] { return first->is_visible() && second->is_visible(); }));

  // Without a delegate that asks for it, the last window just closes.
  first->order_out();
  second->close();
  EXPECT_FALSE(second->is_visible());
  EXPECT_EQ(asked, 0);

  app.set_delegate(&delegate);
  first->make_key_and_order_front();
  second->make_key_and_order_front();
  second->widget()->showMinimized();
  first->close();
  EXPECT_FALSE(first->is_visible()) << "another window is open, minimized as it is";
  EXPECT_EQ(asked, 0);

  // The last one: pending, then cancelled, keep it; a quit decided closes it.
  ASSERT_TRUE(second->is_last_open_window());
  answer = std::nullopt;
  second->perform_close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(second->is_visible()) << "the answer is pending";
  // The late answer settles the pending request. Without it the next close would meet a request
  // still open; with it the next close asks afresh and the count reaches 2.
  app.reply_to_application_should_terminate(false);
  EXPECT_FALSE(app.is_terminating());
  answer = false;
  second->perform_close();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(second->is_visible()) << "quitting was cancelled";
  answer = true;
  second->perform_close();
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(app.is_terminating());
  EXPECT_FALSE(second->is_visible());
  EXPECT_FALSE(hidden->is_visible());
}

// Ordered in as the launch orders its window: drawn once the call returns, its first display
// reported by then; a window ordered in the usual way is drawn later, by the event loop.
TEST(Window, OrderedInRegardlessTheWindowIsDrawnBeforeTheCallReturns) {
  auto window = Window::make(Rect(0, 0, 400, 300));
  int displays = 0;
  window->set_first_display_handler([&] { ++displays; });
  EXPECT_FALSE(window->is_drawn());
  // No event is handled between this call and the checks, so the drawing and the report of the
  // first display must have happened inside it, and exactly once.
  window->order_front_regardless();
  EXPECT_TRUE(window->is_visible());
  EXPECT_TRUE(window->is_drawn());
  EXPECT_EQ(displays, 1);

  auto later = Window::make(Rect(0, 0, 400, 300));
  later->order_front();
  EXPECT_FALSE(later->is_drawn()) << "nothing drew it yet";
  EXPECT_TRUE(radodora::testing::run_until([&] { return later->is_drawn(); }));
  later->close();
  window->close();
}

// A window whose full screen hides the toolbar strip until the pointer comes to the top.
class AutoHidingWindow : public Window {
 public:
  unsigned will_use_full_screen_presentation_options(unsigned proposed) override {
    // Keeps what was proposed, so the test can tell that the window was asked, and with which
    // options.
    asked_with = proposed;
    return proposed | kPresentationAutoHideToolbar;
  }
  unsigned asked_with = 0;
};

TEST(Window, AnAutoHiddenToolbarStripComesBackAtTheTopEdgeInFullScreen) {
  auto window = std::make_shared<AutoHidingWindow>();
  // Window::make would build a plain Window, so the subclass is created first and then set up by
  // this call.
  window->init_with_content_rect(Rect(0, 0, 400, 300), kWindowStyleStandard);
  auto strip = View::make();
  window->set_toolbar_view(strip, 38);
  window->make_key_and_order_front();
  EXPECT_EQ(window->presentation_options(), unsigned{kPresentationDefault});
  window->toggle_full_screen();
  ASSERT_TRUE(radodora::testing::run_until([&] { return window->is_full_screen(); }));
  EXPECT_EQ(window->asked_with, Window::kProposedFullScreenOptions);
  EXPECT_EQ(window->presentation_options(),
            Window::kProposedFullScreenOptions | kPresentationAutoHideToolbar)
      << "the proposed options stay, the auto-hidden toolbar is added";
  EXPECT_TRUE(strip->is_hidden());
  // The edge is a child widget of the window found by its object name. It is the target for the
  // pointer while the strip is hidden.
  auto* edge = window->widget()->findChild<QWidget*>("toolbar_reveal_edge");
  ASSERT_NE(edge, nullptr);
  EXPECT_TRUE(edge->isVisible());

  QEnterEvent enter(QPointF(5, 0), QPointF(5, 0), QPointF(5, 0));
  // sendEvent delivers at once and needs no real pointer, so the strip is already out when this
  // returns.
  QApplication::sendEvent(edge, &enter);
  EXPECT_TRUE(window->is_toolbar_revealed());
  EXPECT_FALSE(strip->is_hidden());
  // The content makes room for the revealed strip by moving down its 38 points; it is not covered
  // by it.
  EXPECT_EQ(window->content_view()->frame().origin.y, 38);
  EXPECT_FALSE(edge->isVisible()) << "the strip itself is under the pointer now";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(strip->widget(), &leave);
  EXPECT_FALSE(window->is_toolbar_revealed());
  EXPECT_TRUE(strip->is_hidden());
  EXPECT_EQ(window->content_view()->frame().origin.y, 0);
  // The pointer going straight into the content (no leave seen by the strip) puts it away too.
  QApplication::sendEvent(edge, &enter);
  ASSERT_TRUE(window->is_toolbar_revealed());
  // The view is added after full screen began, so entering anything inside the content has to
  // count, not just views known when the strip was hidden.
  auto inside = View::make(Rect(0, 0, 50, 50));
  window->content_view()->add_subview(inside);
  // The position is 5, 5 inside the view but 100 down in the window, well below the strip's 38
  // points.
  QEnterEvent into(QPointF(5, 5), QPointF(5, 100), QPointF(5, 100));
  QApplication::sendEvent(inside->widget(), &into);
  EXPECT_FALSE(window->is_toolbar_revealed());
  EXPECT_TRUE(strip->is_hidden());

  window->toggle_full_screen();
  ASSERT_TRUE(radodora::testing::run_until([&] { return !window->is_full_screen(); }));
  EXPECT_FALSE(strip->is_hidden());
  EXPECT_EQ(window->presentation_options(), unsigned{kPresentationDefault});
  EXPECT_FALSE(edge->isVisible());

  // Full screen the window manager asked for is the same.
  window->asked_with = 0;
  window->widget()->setWindowState(Qt::WindowFullScreen);
  ASSERT_TRUE(radodora::testing::run_until([&] { return window->is_full_screen(); }));
  EXPECT_EQ(window->asked_with, Window::kProposedFullScreenOptions);
  EXPECT_TRUE(strip->is_hidden());
  EXPECT_TRUE(edge->isVisible());
  window->widget()->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(radodora::testing::run_until([&] { return !window->is_full_screen(); }));
  EXPECT_FALSE(strip->is_hidden());
}

TEST(Window, WithoutTheAutoHiddenToolbarThePointerDoesNotBringTheStripBack) {
  auto window = Window::make(Rect(0, 0, 400, 300));
  auto strip = View::make();
  window->set_toolbar_view(strip, 38);
  window->make_key_and_order_front();
  window->toggle_full_screen();
  ASSERT_TRUE(radodora::testing::run_until([&] { return window->is_full_screen(); }));
  EXPECT_EQ(window->presentation_options(), Window::kProposedFullScreenOptions);
  auto* edge = window->widget()->findChild<QWidget*>("toolbar_reveal_edge");
  ASSERT_NE(edge, nullptr);
  // The edge widget exists here as well but is not shown. The event is sent to it directly all the
  // same, to check that the option decides and not just the edge being out of reach.
  EXPECT_FALSE(edge->isVisible());
  QEnterEvent enter(QPointF(5, 0), QPointF(5, 0), QPointF(5, 0));
  QApplication::sendEvent(edge, &enter);
  EXPECT_TRUE(strip->is_hidden());
}

TEST(Window, TheStyleMaskIsKeptAndItsHintsFollowIt) {
  auto window = Window::make(Rect(0, 0, 400, 300), kWindowStyleTitled | kWindowStyleClosable);
  EXPECT_FALSE(window->widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  window->set_style_mask(window->style_mask() | kWindowStyleMiniaturizable |
                         kWindowStyleFullSizeContentView);
  // The two flags from the start and the two added now, combined into one number; changing the
  // style drops none of them.
  EXPECT_EQ(window->style_mask(), 32775u);
  EXPECT_TRUE(window->widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->widget()->windowFlags() & Qt::WindowCloseButtonHint);
  // The mask has no resizable flag, and no maximize button is offered either.
  EXPECT_FALSE(window->widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  window->set_collection_behavior(kWindowCollectionBehaviorFullScreenPrimary);
  EXPECT_EQ(window->collection_behavior(), 128u);
}

}  // namespace
