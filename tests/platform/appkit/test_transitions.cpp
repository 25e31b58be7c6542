// Animated transitions between child controllers, run on the toolkit's animation clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace test_transitions_tests {
namespace {

using namespace platform::appkit;
using radodora::testing::run_until;

// A container controller in a shown window with two children, the first one's view in place.
struct Stage {
  std::shared_ptr<Window> window = Window::make(Rect(0, 0, 400, 300));
  std::shared_ptr<ViewController> parent = std::make_shared<ViewController>();
  std::shared_ptr<ViewController> a = std::make_shared<ViewController>();
  std::shared_ptr<ViewController> b = std::make_shared<ViewController>();

  // The parent's frame is set before the first child's view copies its bounds, so both start at
  // 400 by 300. The second child's view is deliberately left out of the tree; a transition is what
  // brings it in.
  Stage() {
    parent->view()->set_frame(Rect(0, 0, 400, 300));
    window->content_view()->add_subview(parent->view());
    parent->add_child_view_controller(a);
    parent->add_child_view_controller(b);
    parent->view()->add_subview(a->view());
    a->view()->set_frame(parent->view()->bounds());
    window->make_key_and_order_front();
  }
  // Asks the controller on each call, so after set_view it answers the new view. The raw pointer
  // holds no ownership.
  View* container() const { return parent->view().get(); }
};

// A view without an opacity effect reads as 1.0, the same as a fully opaque one. A condition meant
// to catch a fade in progress therefore needs an upper bound too.
double opacity_of(View& view) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.widget()->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

// True while a sliding view is neither at its starting nor at its final place. With an end of (0,
// 0, 400, 300), a view at (250, 0) passes; at (0, 0) it fails, which also rules out an old view
// that has not yet moved.
bool midway(const View& view, const Rect& end) {
  return view.frame() != end && view.frame().origin != Point{};
}

TEST(ChildTransitions, ACrossFadeShowsBothViewsFadingAndEndsWithTheNewOneAtTheBounds) {
  Stage s;
  s.parent->transition_from_view_controller(s.a, s.b, kTransitionCrossfade);
  ASSERT_TRUE(s.parent->is_transitioning());
  ASSERT_TRUE(run_until([&] {
    // The band stays clear of both ends, so the stricter checks below hold at the moment the wait
    // returns, and the 1.0 read without an effect cannot pass for a fade.
    const double o = opacity_of(*s.b->view());
    return o > 0.05 && o < 0.95;
  }));
  EXPECT_EQ(s.a->view()->superview(), s.container());
  EXPECT_EQ(s.b->view()->superview(), s.container());
  const double o = opacity_of(*s.b->view());
  EXPECT_GT(o, 0.0);
  EXPECT_LT(o, 1.0);
  EXPECT_GT(opacity_of(*s.a->view()), 0.0) << "the old view fades out meanwhile";

  ASSERT_TRUE(run_until([&] { return !s.parent->is_transitioning(); }));
  EXPECT_EQ(s.a->view()->superview(), nullptr);
  EXPECT_EQ(s.container()->subviews().size(), 1u);
  EXPECT_EQ(s.b->view()->frame(), s.container()->bounds());
  EXPECT_EQ(s.b->view()->widget()->graphicsEffect(), nullptr) << "drawn plainly again";
  // The options stay readable after the transition is over. The braces turn the enumerator into
  // the unsigned type the getter is compared with.
  EXPECT_EQ(s.parent->last_transition_options(), unsigned{kTransitionCrossfade});
}

TEST(ChildTransitions, ASlideMovesBothViewsInItsDirection) {
  struct Case {
    const char* name;
    unsigned options;
    bool right_to_left;
    int dx, dy;  // the sign of the new view's offset while it comes in
  };
  // Sliding left means the new view enters from the right, hence a positive x offset. Forward
  // behaves as left and backward as right, and the two swap under a right-to-left layout.
  const std::vector<Case> cases{
      {"left", kTransitionSlideLeft, false, 1, 0},
      {"right", kTransitionSlideRight, false, -1, 0},
      {"up", kTransitionSlideUp, false, 0, 1},
      {"down", kTransitionSlideDown, false, 0, -1},
      {"forward", kTransitionSlideForward, false, 1, 0},
      {"backward", kTransitionSlideBackward, false, -1, 0},
      {"forward, right to left", kTransitionSlideForward, true, -1, 0},
      {"backward, right to left", kTransitionSlideBackward, true, 1, 0},
  };
  // Offsets of up to half a point count as zero, so rounding on the axis that should stand still
  // is not taken for movement: 0.3 gives 0, -12 gives -1.
  auto sign = [](double v) { return v > 0.5 ? 1 : v < -0.5 ? -1 : 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    // Set before the transition starts, so that forward and backward are resolved against this
    // direction.
    if (c.right_to_left) s.container()->widget()->setLayoutDirection(Qt::RightToLeft);
    s.parent->transition_from_view_controller(s.a, s.b, c.options);
    const Rect end = s.container()->bounds();
    // Both views have to be under way, because the old one starts at the origin and its sign would
    // still read as zero.
    ASSERT_TRUE(run_until([&] { return midway(*s.b->view(), end) && midway(*s.a->view(), end); }));
    const Point in = s.b->view()->frame().origin, out = s.a->view()->frame().origin;
    EXPECT_EQ(sign(in.x), c.dx);
    EXPECT_EQ(sign(in.y), c.dy);
    // The old view leaves the other way, the two side by side.
    EXPECT_EQ(sign(out.x), -c.dx);
    EXPECT_EQ(sign(out.y), -c.dy);
    // The views stay exactly one container apart: sliding left with the new view at x 250, the old
    // one is at -150, and 250 - (-150) = 400.
    EXPECT_NEAR(in.x - out.x, c.dx * end.size.width, 1.0);
    EXPECT_NEAR(in.y - out.y, c.dy * end.size.height, 1.0);
    EXPECT_EQ(s.b->view()->widget()->graphicsEffect(), nullptr) << "a slide does not fade";
    ASSERT_TRUE(run_until([&] { return !s.parent->is_transitioning(); }));
    EXPECT_EQ(s.b->view()->frame(), end);
    EXPECT_EQ(s.a->view()->superview(), nullptr);
  }
}

TEST(ChildTransitions, AContainerResizedMeanwhileHasTheNewViewEndAtItsNewBounds) {
  Stage s;
  s.parent->transition_from_view_controller(s.a, s.b, kTransitionSlideLeft | kTransitionCrossfade);
  ASSERT_TRUE(run_until([&] { return midway(*s.b->view(), s.container()->bounds()); }));
  // One side grows and the other shrinks while the slide runs. An end frame fixed when the
  // transition started would leave the new view at 400 by 300.
  s.container()->set_frame(Rect(0, 0, 520, 180));
  ASSERT_TRUE(run_until([&] { return !s.parent->is_transitioning(); }));
  EXPECT_EQ(s.b->view()->frame(), Rect(0, 0, 520, 180));
}

TEST(ChildTransitions, ASecondTransitionEndsTheFirstAtOnce) {
  Stage s;
  auto c = std::make_shared<ViewController>();
  s.parent->add_child_view_controller(c);
  int first_done = 0;
  s.parent->transition_from_view_controller(s.a, s.b, kTransitionCrossfade, [&] { ++first_done; });
  // The first fade must have visibly begun, so the next call interrupts a running animation and
  // not one that is only scheduled.
  ASSERT_TRUE(run_until([&] { return opacity_of(*s.b->view()) > 0.05; }));
  s.parent->transition_from_view_controller(s.b, c, kTransitionSlideUp);
  // No events are processed between the second call and this check, so the first completion has to
  // run inside that call.
  EXPECT_EQ(first_done, 1) << "the first ended before the second started";
  EXPECT_EQ(s.a->view()->superview(), nullptr);
  EXPECT_EQ(s.a->view()->widget()->graphicsEffect(), nullptr);
  // This view was fading in when it was interrupted. The slide that now takes it away uses no
  // opacity, so the effect has to be gone already.
  EXPECT_EQ(s.b->view()->widget()->graphicsEffect(), nullptr);
  EXPECT_EQ(s.b->view()->superview(), s.container()) << "leaving now, by the second";
  ASSERT_TRUE(run_until([&] { return !s.parent->is_transitioning(); }));
  EXPECT_EQ(s.container()->subviews().size(), 1u);
  EXPECT_EQ(c->view()->frame(), s.container()->bounds());
}

TEST(ChildTransitions, WithoutAnEffectTheSwapHappensAtOnce) {
  Stage s;
  bool done = false;
  // There is no wait after this call: the swap and the completion both have to be done by the time
  // it returns.
  s.parent->transition_from_view_controller(s.a, s.b, kTransitionNone, [&] { done = true; });
  EXPECT_FALSE(s.parent->is_transitioning());
  EXPECT_TRUE(done);
  EXPECT_EQ(s.a->view()->superview(), nullptr);
  EXPECT_EQ(s.b->view()->frame(), s.container()->bounds());
}

TEST(ChildTransitions, AContainerDestroyedMidwayStopsTheAnimation) {
  // Separate locals let the container controller be released while the window and both children
  // stay alive.
  auto window = Window::make(Rect(0, 0, 400, 300));
  auto parent = std::make_shared<ViewController>();
  auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>();
  window->content_view()->add_subview(parent->view());
  parent->view()->set_frame(Rect(0, 0, 400, 300));
  parent->add_child_view_controller(a);
  parent->add_child_view_controller(b);
  parent->view()->add_subview(a->view());
  window->make_key_and_order_front();
  bool completed = false;
  parent->transition_from_view_controller(a, b, kTransitionCrossfade | kTransitionSlideDown,
                                          [&] { completed = true; });
  ASSERT_TRUE(run_until([&] { return opacity_of(*b->view()) > 0.05; }));
  // The children outlive the container and its view.
  std::weak_ptr<View> container = parent->view();
  // The view has two owners, its superview and its controller, and both let go here. The expired
  // weak pointer then shows that the running animation does not keep the view alive either.
  parent->view()->remove_from_superview();
  parent.reset();
  EXPECT_TRUE(container.expired());
  // The clock goes on past the animation's end: nothing of it is left to run.
  QTest::qWait(static_cast<int>(kTransitionDurationSeconds * 1000) + 100);
  // Being destroyed does not count as finishing, so the completion stays uncalled.
  EXPECT_FALSE(completed);
  EXPECT_EQ(a->view()->widget()->graphicsEffect(), nullptr);
  EXPECT_EQ(b->view()->widget()->graphicsEffect(), nullptr);
}

TEST(ChildTransitions, TheHolderViewDestroyedMidwayWhileItsControllerLives) {
  Stage s;
  s.parent->transition_from_view_controller(s.a, s.b, kTransitionCrossfade);
  ASSERT_TRUE(run_until([&] { return opacity_of(*s.b->view()) > 0.05; }));
  // The controller gives up its view: the view and its widget go, and the animation with them.
  s.container()->remove_from_superview();
  s.parent->set_view(View::make());
  // Checked without processing events: giving up the view ends the transition during set_view
  // itself.
  EXPECT_FALSE(s.parent->is_transitioning());
  QTest::qWait(static_cast<int>(kTransitionDurationSeconds * 1000) + 100);
  EXPECT_EQ(s.b->view()->widget()->graphicsEffect(), nullptr);
}

// A click on a button inside the new view while the animation runs.
bool click_reaches_new_view(unsigned options) {
  Stage s;
  // The button belongs to the incoming view, so it can be clicked only through a view that is
  // still fading in.
  auto button = Button::make(Rect(0, 0, 120, 40));
  int clicks = 0;
  QObject::connect(static_cast<QPushButton*>(button->widget()), &QPushButton::clicked,
                   [&] { ++clicks; });
  s.b->view()->add_subview(button);
  s.parent->transition_from_view_controller(s.a, s.b, options);
  if (!run_until([&] { return opacity_of(*s.b->view()) > 0.3; })) return false;
  EXPECT_TRUE(s.parent->is_transitioning());
  // The point is in the button's own coordinates, so it falls within its 120 by 40 area wherever
  // the view is.
  QTest::mouseClick(button->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // Lets the transition run out before the count is read, so a click delivered late would be
  // counted too.
  run_until([&] { return !s.parent->is_transitioning(); });
  return clicks == 1;
}

// The two calls differ in a single option, so the differing results come from that option and not
// from the effect.
TEST(ChildTransitions, InputReachesTheContainerOnlyWhenTheOptionsAllowIt) {
  EXPECT_TRUE(click_reaches_new_view(kTransitionCrossfade | kTransitionAllowUserInteraction));
  EXPECT_FALSE(click_reaches_new_view(kTransitionCrossfade));
}

}  // namespace
}  // namespace test_transitions_tests
