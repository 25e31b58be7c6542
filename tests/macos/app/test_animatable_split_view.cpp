// The animatable split view: the first divider's position read and written, and animated over
// half a second easing in and out, while the other dividers stay.
#include <gtest/gtest.h>

#include "macos/app/views/AnimatableSplitView.h"
#include "platform/appkit/Animation.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// Checks the split view through direct calls and through messages sent by name, which must agree.
// The helper here supplies the three-pane layout used by the position and animation tests, with
// dividers at 240 and 481; the stacked test builds its own two panes. The animation test replaces
// real time with a manual clock, a global switch that it turns back off at its end.
std::shared_ptr<AnimatableSplitView> three_panes() {
  auto split = AnimatableSplitView::make(ak::Rect(0, 0, 720, 400));
  for (double w : {240.0, 240.0, 238.0})
    split->add_arranged_subview(ak::View::make(ak::Rect(0, 0, w, 400)));
  // A lone first pane fills the view: the dividers are put in their places.
  split->set_position_of_divider(240, 0);
  // The second pane starts after the one-point divider: 240 + 1 + 240 = 481, which leaves 720 -
  // 482 = 238 for the third.
  split->set_position_of_divider(481, 1);
  return split;
}

TEST(AnimatableSplitView, ThePositionIsTheFirstPanesEdgeAndMovesDividerZeroAlone) {
  auto split = three_panes();
  EXPECT_FALSE(split->is_animating());
  EXPECT_EQ(split->split_position(), 240);
  EXPECT_EQ(split->send("splitPosition"), pf::Value(240.0));
  // Taken before the moves, so that the comparison shows the second divider staying put while the
  // first goes to 200.
  const double second = split->position_of_divider(1);
  split->set_split_position(200);
  EXPECT_EQ(split->split_position(), 200);
  EXPECT_EQ(split->position_of_divider(1), second);
  // Sends an integer where the getter answers a double; the setter has to take both kinds of
  // number.
  split->send("setSplitPosition:", {pf::Value(int64_t(220))});
  EXPECT_EQ(split->split_position(), 220);
  split->send("is_animating=", {pf::Value(true)});
  EXPECT_TRUE(split->is_animating());
}

TEST(AnimatableSplitView, StackedPanesReadTheFirstPanesBottomEdge) {
  auto split = AnimatableSplitView::make(ak::Rect(0, 0, 300, 401));
  split->set_vertical(false);
  split->add_arranged_subview(ak::View::make(ak::Rect(0, 0, 300, 150)));
  split->add_arranged_subview(ak::View::make(ak::Rect(0, 0, 300, 250)));
  split->set_position_of_divider(150, 0);
  EXPECT_EQ(split->split_position(), 150);
  split->set_split_position(120);
  EXPECT_EQ(split->arranged_subviews()[0]->frame(), ak::Rect(0, 0, 300, 120));
  // The panes share 401 points with a one-point divider: moved to 120, it leaves the second pane
  // starting at 121 with 401 - 121 = 280.
  EXPECT_EQ(split->arranged_subviews()[1]->frame(), ak::Rect(0, 121, 300, 280));
}

TEST(AnimatableSplitView, HalfASecondEasingInAndOut) {
  const auto animation = AnimatableSplitView::default_animation_for_key("splitPosition");
  EXPECT_EQ(animation.duration, 0.5);
  EXPECT_EQ(animation.timing_function, "easeInEaseOut");
  // Other keys take the split view's own default.
  const ak::AnimationContext defaults;
  const auto other = AnimatableSplitView::default_animation_for_key("frameSize");
  EXPECT_EQ(other.duration, defaults.duration());
  EXPECT_EQ(other.timing_function, defaults.timing_function().name());
  // By name, at class level.
  const auto by_name =
      AnimatableSplitView::klass().send("defaultAnimationForKey:", {pf::Value("splitPosition")});
  ASSERT_TRUE(by_name.is_dictionary());
  EXPECT_EQ(by_name.as_dictionary().get("duration"), pf::Value(0.5));
  EXPECT_EQ(by_name.as_dictionary().get("timingFunction"), pf::Value("easeInEaseOut"));
  EXPECT_EQ(AnimatableSplitView::klass()
                .send("defaultAnimationForKey:", {pf::Value("frameSize")})
                .as_dictionary()
                .get("duration"),
            pf::Value(defaults.duration()));
  // A message without its key argument has to throw, not fall back to a default animation.
  EXPECT_THROW(AnimatableSplitView::klass().send("defaultAnimationForKey:", {}),
               std::invalid_argument);

  // Switched on before the animation starts, so that only the advances below move it. The ASSERT
  // above comes earlier, so its early return cannot leave the manual clock on for later tests.
  ak::AnimationContext::set_manual_clock_for_testing(true);
  auto split = three_panes();
  const double second = split->position_of_divider(1);
  bool done = false;
  split->animate_split_position(140, [&] { done = true; });
  ak::AnimationContext::advance_for_testing(0.125);
  // A quarter of the duration covers only about 12.9 of the 100 points, giving roughly 227.08;
  // linear motion would already be at 215.
  EXPECT_NEAR(split->split_position(), 240 - 100 * 0.1291619, 0.01);  // easing in
  ak::AnimationContext::advance_for_testing(0.125);
  // Half the time is half the way, because the curve is symmetric: 240 - 50 = 190.
  EXPECT_NEAR(split->split_position(), 190, 0.01);
  EXPECT_FALSE(done);
  // Brings the total to 0.125 + 0.125 + 0.25 = 0.5 seconds, the full duration, so the position
  // must equal the target exactly and the completion callback must have run.
  ak::AnimationContext::advance_for_testing(0.25);
  EXPECT_EQ(split->split_position(), 140);
  EXPECT_EQ(split->position_of_divider(1), second);
  EXPECT_TRUE(done);
  ak::AnimationContext::set_manual_clock_for_testing(false);
}

}  // namespace
