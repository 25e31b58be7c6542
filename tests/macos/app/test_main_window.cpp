// The main window, the view that moves it, and the swap of a container's child views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/helpers/ViewControllerHelper.h"
#include "macos/app/views/MainView.h"
#include "macos/app/views/MainWindow.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace test_main_window_tests {
namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using radodora::testing::LogCapture;
using radodora::testing::run_until;
using ViewControllerHelper::transition_to_controller;

// ---- Swapping child views ---------------------------------------------------------------------

// What happens to the container's widget and the children's frames, in order.
struct Journal : QObject {
  std::vector<std::string> entries;
  std::function<std::string(QObject*)> name_of;
  // Watches without interfering, since returning false lets Qt deliver the event to the container
  // as usual. Qt sends both events at once while the parent changes, so the entries keep their
  // true order among the frame entries.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
      const std::string name = name_of(static_cast<QChildEvent*>(event)->child());
      if (!name.empty())
        entries.push_back((event->type() == QEvent::ChildAdded ? "add " : "remove ") + name);
    }
    return false;
  }
};

class JournalView : public ak::View {
 public:
  std::string name;
  Journal* journal = nullptr;

 protected:
  void frame_did_change() override {
    if (journal) journal->entries.push_back("frame " + name);
  }
};

class Child : public ak::ViewController {
 public:
  Child(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

 protected:
  // The name and journal are set before the first frame, so loading a view can itself write a
  // "frame" entry. A test that compares entries has to load the views first and then clear the
  // journal.
  void load_view() override {
    auto view = std::make_shared<JournalView>();
    view->name = name_;
    view->journal = &journal_;
    view->set_frame(ak::Rect(0, 0, 10, 10));
    set_view(view);
  }

 private:
  std::string name_;
  // A reference, so the journal must outlive the child and its view, which holds a plain pointer
  // to it. The tests declare the journal before the controllers, so it is destroyed after them.
  Journal& journal_;
};

TEST(ViewControllerHelper, TheTableNamesTenTransitionsAndTheirOptions) {
  std::vector<std::string> names;
  for (const auto& entry : ViewControllerHelper::kViewControllerTransitions)
    names.emplace_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"none", "cross_fade", "slide_up", "slide_down",
                                             "slide_left", "slide_right", "slide_forward",
                                             "slide_backward", "user_interaction", "user_fade"}));
  using ViewControllerHelper::options_of;
  using ViewControllerHelper::transition_named;
  EXPECT_EQ(options_of(*transition_named("user_fade")), 0x1001u);
  EXPECT_EQ(options_of(*transition_named("slide_forward")), unsigned{ak::kTransitionSlideForward});
  EXPECT_EQ(options_of(*transition_named("none")), 0u);
  // Names match whole and with their case: a part of "cross_fade" or a capital letter finds
  // nothing.
  EXPECT_FALSE(transition_named("fade"));
  EXPECT_FALSE(transition_named("Cross_fade"));
}

// Each case builds a container, runs one swap and checks which road it took. The platform road
// shows in the recorded transition options, the direct road in the order of the journal entries
// with no transition left running.
TEST(ViewControllerHelper, EachSwapTakesItsRoad) {
  enum class From { nothing, same, other };
  struct Case {
    const char* label;
    From from;
    const char* effect;
    bool animations;
    bool old_out_of_tree = false;
    bool new_elsewhere = false;
    // In these cases the setting is read once when a known effect other than "none" replaces a
    // different child. It is not read for a first child, the same child, "none" or an unknown
    // name.
    int reads = 0;                    // of the animations setting
    // Zero is not the same as empty: a cross-fade with animations off still takes the platform
    // road, with options 0, whereas "none" takes the direct road and leaves this empty.
    std::optional<unsigned> options;  // the platform road's, none for the direct road
    std::vector<std::string> journal{};
  };
  // On the direct road the new view goes in before the old one comes out, and the frame is set
  // last, so the container is not left empty in between. A new view that already sits in another
  // superview stays there: the old view is removed and the new one only gets its frame.
  const std::vector<Case> cases{
      {"first child, no effect",
       From::nothing,
       "none",
       true,
       false,
       false,
       0,
       {},
       {"add new", "frame new"}},
      {"first child, cross-fade",
       From::nothing,
       "cross_fade",
       true,
       false,
       false,
       0,
       {},
       {"add new", "frame new"}},
      {"the same child again", From::same, "none", true, false, false, 0, {}, {"frame old"}},
      {"a new child, no effect",
       From::other,
       "none",
       true,
       false,
       false,
       0,
       {},
       {"add new", "remove old", "frame new"}},
      {"an old view out of the tree",
       From::other,
       "none",
       true,
       true,
       false,
       0,
       {},
       {"add new", "frame new"}},
      {"a new view in another superview",
       From::other,
       "none",
       true,
       false,
       true,
       0,
       {},
       {"remove old", "frame new"}},
      {"cross-fade, animations off", From::other, "cross_fade", false, false, false, 1, 0u},
      {"cross-fade, animations on", From::other, "cross_fade", true, false, false, 1,
       unsigned{ak::kTransitionCrossfade}},
      {"user fade", From::other, "user_fade", true, false, false, 1, 0x1001u},
      {"an unknown name",
       From::other,
       "twirl",
       true,
       false,
       false,
       0,
       {},
       {"add new", "remove old", "frame new"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int reads = 0;
    // The reader captures this pass's locals by reference, so each pass installs a new one and the
    // test clears it after the loop. Otherwise a later swap could call into variables that are
    // gone.
    ViewControllerHelper::set_animations_reader_for_testing([&] {
      ++reads;
      return c.animations;
    });
    Journal journal;
    auto receiver = std::make_shared<ak::ViewController>();
    auto old_child = std::make_shared<Child>("old", journal);
    auto new_child = std::make_shared<Child>("new", journal);
    receiver->add_child_view_controller(old_child);
    receiver->add_child_view_controller(new_child);
    const auto& container = receiver->view();
    container->set_frame(ak::Rect(0, 0, 300, 200));
    auto elsewhere = ak::View::make(ak::Rect(0, 0, 50, 50));
    if (c.from != From::nothing && !c.old_out_of_tree) container->add_subview(old_child->view());
    if (c.new_elsewhere) elsewhere->add_subview(new_child->view());
    journal.name_of = [&](QObject* o) -> std::string {
      if (old_child->is_view_loaded() && o == old_child->view()->widget()) return "old";
      if (new_child->is_view_loaded() && o == new_child->view()->widget()) return "new";
      return "";
    };
    // Both views are loaded now so that their first frame falls before the clear. The filter is
    // installed later still, so placing the old view in the container above is not recorded as an
    // "add".
    old_child->view();
    new_child->view();
    journal.entries.clear();
    container->widget()->installEventFilter(&journal);

    ak::ViewController* from = c.from == From::nothing ? nullptr : old_child.get();
    ak::ViewController& to = c.from == From::same ? *old_child : *new_child;
    transition_to_controller(*receiver, from, to, c.effect);
    container->widget()->removeEventFilter(&journal);

    EXPECT_EQ(reads, c.reads);
    if (c.options) {
      EXPECT_EQ(receiver->last_transition_options(), *c.options);
      // Ends the transition here instead of running the event loop until it is over. Only after
      // this is the old view expected to be out of its superview.
      receiver->finish_transition();
      EXPECT_EQ(old_child->view()->superview(), nullptr);
    } else {
      EXPECT_EQ(journal.entries, c.journal);
      EXPECT_FALSE(receiver->is_transitioning());
    }
    // The child's view starts at 10 by 10 and must end at 300 by 200. This holds on both roads,
    // and even for the view that stays in the 50 by 50 superview.
    EXPECT_EQ(to.view()->frame(), container->bounds()) << "fitted to the container";
    if (c.new_elsewhere) {
      EXPECT_EQ(to.view()->superview(), elsewhere.get());
    }
    if (c.from == From::same) {
      EXPECT_EQ(container->subviews().size(), 1u);
    }
  }
  ViewControllerHelper::set_animations_reader_for_testing(nullptr);
}

TEST(ViewControllerHelper, AnUnknownNameIsLoggedOnceAndShownDirectly) {
  LogCapture log;
  Journal journal;
  auto receiver = std::make_shared<ak::ViewController>();
  auto a = std::make_shared<Child>("a", journal), b = std::make_shared<Child>("b", journal);
  receiver->add_child_view_controller(a);
  receiver->add_child_view_controller(b);
  transition_to_controller(*receiver, nullptr, *a);
  // The name differs from the "twirl" of the table above, so a warning already given there cannot
  // affect the count. Two swaps with this name must give one log entry.
  transition_to_controller(*receiver, a.get(), *b, "spin_around");
  transition_to_controller(*receiver, b.get(), *a, "spin_around");
  EXPECT_EQ(log.count("spin_around"), 1u);
  EXPECT_FALSE(receiver->is_transitioning());
  EXPECT_EQ(a->view()->superview(), receiver->view().get());
  EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST(ViewControllerHelper, AnAnimatedSwapEndsAtTheContainersBoundsAfterAResize) {
  // The slide is to run animated, which depends on this setting; the resize below needs a
  // transition still in progress.
  Preferences::set_animations(pf::Value(true));
  Journal journal;
  auto window = ak::Window::make(ak::Rect(0, 0, 400, 300));
  auto receiver = std::make_shared<ak::ViewController>();
  auto a = std::make_shared<Child>("a", journal), b = std::make_shared<Child>("b", journal);
  receiver->add_child_view_controller(a);
  receiver->add_child_view_controller(b);
  receiver->view()->set_frame(ak::Rect(0, 0, 400, 300));
  window->content_view()->add_subview(receiver->view());
  window->make_key_and_order_front();
  transition_to_controller(*receiver, nullptr, *a);
  transition_to_controller(*receiver, a.get(), *b, "slide_up");
  ASSERT_TRUE(receiver->is_transitioning());
  // Resized from 400 by 300 while the slide is running. The final frame must come from the bounds
  // at the end, 250 by 120, not from those the slide started with.
  receiver->view()->set_frame(ak::Rect(0, 0, 250, 120));
  ASSERT_TRUE(run_until([&] { return !receiver->is_transitioning(); }));
  EXPECT_EQ(b->view()->frame(), ak::Rect(0, 0, 250, 120));
  EXPECT_EQ(a->view()->superview(), nullptr);
}

// ---- The main window ---------------------------------------------------------------------------

TEST(MainWindow, ItIsMadeWithTheDefaultFrameStyleAndTitle) {
  auto window = MainWindow::create_main_window();
  EXPECT_EQ(window->frame(), ak::Rect(240, 180, 1000, 600));
  EXPECT_EQ(window->content_size(), ak::Size(1000, 600));
  EXPECT_EQ(window->style_mask(), 32783u);
  EXPECT_EQ(window->collection_behavior(), 128u);
  EXPECT_TRUE(window->is_movable_by_window_background());
  EXPECT_FALSE(window->is_visible()) << "not yet on screen";
  const auto name = pf::Bundle::main().info_dictionary().get("CFBundleName").text();
  ASSERT_TRUE(name);
  EXPECT_EQ(window->title(), *name);
  const auto flags = window->widget()->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
}

TEST(MainWindow, TheCompactTitleSettingChoosesTheToolbarStyleWhenTheWindowIsMade) {
  Preferences::set_compact_title_sidebar(pf::Value(true));
  auto compact = MainWindow::create_main_window();
  EXPECT_EQ(compact->toolbar_style(), ak::kWindowToolbarStyleUnifiedCompact);
  Preferences::set_compact_title_sidebar(pf::Value(false));
  EXPECT_EQ(compact->toolbar_style(), ak::kWindowToolbarStyleUnifiedCompact)
      << "read once, when the window is made";
  EXPECT_EQ(MainWindow::create_main_window()->toolbar_style(), ak::kWindowToolbarStyleUnified);
}

TEST(MainWindow, InFullScreenTheToolbarHidesAndComesBackAtTheTopEdge) {
  auto window = MainWindow::create_main_window();
  // The proposed options are kept and one bit is added: 1 | 4 | 1024 is 1029, and with 2048 it
  // becomes 3077. With nothing proposed, the added bit comes back alone.
  EXPECT_EQ(window->will_use_full_screen_presentation_options(1 | 4 | 1024), 1u | 4 | 1024 | 2048);
  EXPECT_EQ(window->will_use_full_screen_presentation_options(0), 2048u);
  auto strip = MainView::make();
  window->set_toolbar_view(strip, 38);
  window->make_key_and_order_front();
  window->toggle_full_screen();
  ASSERT_TRUE(run_until([&] { return window->is_full_screen(); }));
  EXPECT_EQ(window->presentation_options(),
            ak::Window::kProposedFullScreenOptions | ak::kPresentationAutoHideToolbar);
  EXPECT_TRUE(strip->is_hidden());
  auto* edge = window->widget()->findChild<QWidget*>("toolbar_reveal_edge");
  ASSERT_NE(edge, nullptr);
  QEnterEvent enter(QPointF(100, 0), QPointF(100, 0), QPointF(100, 0));
  QApplication::sendEvent(edge, &enter);
  EXPECT_FALSE(strip->is_hidden());
  // The leave event goes to the strip and not to the edge: it is the pointer leaving the revealed
  // strip that hides it again.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(strip->widget(), &leave);
  EXPECT_TRUE(strip->is_hidden());
  window->toggle_full_screen();
  ASSERT_TRUE(run_until([&] { return !window->is_full_screen(); }));
  // The strip was hidden just before, so leaving full screen has to show it again without any
  // pointer event.
  EXPECT_FALSE(strip->is_hidden());
  EXPECT_EQ(window->presentation_options(), unsigned{ak::kPresentationDefault});
}

TEST(MainView, APressOnItStartsTheWindowManagersMoveAndAControlKeepsItsPress) {
  auto window = ak::Window::make(ak::Rect(0, 0, 400, 300));
  auto view = MainView::make(ak::Rect(0, 0, 400, 40));
  EXPECT_TRUE(view->mouse_down_can_move_window());
  auto button = ak::Button::make(ak::Rect(300, 5, 80, 28));
  view->add_subview(button);
  window->content_view()->add_subview(view);
  window->make_key_and_order_front();
  // With background moves on, the window could begin a move by itself, and the count below would
  // not show the view's part.
  ASSERT_FALSE(window->is_movable_by_window_background()) << "the view moves it on its own";

  // At x 20 the press misses the button, which starts at x 300. The release follows so that no
  // mouse button stays down for the next step.
  QTest::mousePress(view->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseRelease(view->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(window->system_moves_begun(), 1);
  QTest::mousePress(view->widget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  QTest::mouseRelease(view->widget(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  // Aimed at the button's own widget, so the point is in the button's coordinates. The counter
  // adds up over the whole test: still 1 after this means that neither of the later presses began
  // a move.
  QTest::mouseClick(button->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(window->system_moves_begun(), 1) << "neither the right button nor the control";
}

}  // namespace
}  // namespace test_main_window_tests
