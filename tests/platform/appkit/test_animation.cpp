// Animation groups: timing functions, a view's alpha and a split view's first divider over the
// group's duration, and completions that always run, on a clock the test moves.
#include <gtest/gtest.h>

#include "platform/appkit/Animation.h"
#include "platform/appkit/SplitView.h"

namespace {

namespace ak = platform::appkit;

class Animations : public ::testing::Test {
 protected:
  void SetUp() override { ak::AnimationContext::set_manual_clock_for_testing(true); }
  void TearDown() override {
    ak::AnimationContext::advance_for_testing(100);
    ak::AnimationContext::set_manual_clock_for_testing(false);
  }
};

TEST_F(Animations, TimingFunctionsFollowThePlatformsCurves) {
  struct Case {
    const char* name;
    double progress;
    double low, high;
  };
  const Case cases[] = {
      {"linear", 0.25, 0.25, 0.25},
      {"linear", 1, 1, 1},
      {"easeIn", 0.5, 0.3, 0.32},
      {"easeOut", 0.5, 0.68, 0.70},
      {"easeInEaseOut", 0.5, 0.5, 0.5},
      {"easeInEaseOut", 0.25, 0.12, 0.13},
      {"default", 0.5, 0.80, 0.81},
      {"easeInEaseOut", 0, 0, 0},
      {"easeIn", -1, 0, 0},
      {"easeOut", 2, 1, 1},
  };
  for (const auto& c : cases) {
    const double v = ak::MediaTimingFunction::function_with_name(c.name).value_at(c.progress);
    EXPECT_GE(v, c.low - 1e-6) << c.name << " " << c.progress;
    EXPECT_LE(v, c.high + 1e-6) << c.name << " " << c.progress;
  }
  EXPECT_THROW(ak::MediaTimingFunction::function_with_name("bounce"), std::invalid_argument);
  ak::AnimationContext context;
  EXPECT_EQ(context.timing_function().name(), "linear");
  EXPECT_THROW(context.set_timing_function("easeInOut"), std::invalid_argument);
  EXPECT_EQ(context.timing_function().name(), "linear");
}

TEST_F(Animations, TimingFunctionsHaveTheirControlPoints) {
  const auto f = ak::MediaTimingFunction::function_with_name(ak::kMediaTimingFunctionDefault);
  EXPECT_EQ(f.name(), "default");
  const ak::Point expected[] = {{0, 0}, {0.25, 0.1}, {0.25, 1}, {1, 1}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(f.control_point_at_index(i), expected[i]) << i;
  EXPECT_THROW(f.control_point_at_index(4), std::out_of_range);

  // A curve of its own: the same points as a named one move the same way, but it has no name;
  // an x outside 0...1 would run back in time and is refused.
  const ak::MediaTimingFunction own(0.42, 0, 0.58, 1);
  EXPECT_EQ(own.name(), "");
  EXPECT_EQ(own, ak::MediaTimingFunction::function_with_name("easeInEaseOut"));
  EXPECT_DOUBLE_EQ(own.value_at(0.3),
                   ak::MediaTimingFunction::function_with_name("easeInEaseOut").value_at(0.3));
  EXPECT_THROW(ak::MediaTimingFunction(1.5, 0, 0.5, 1), std::invalid_argument);
  EXPECT_THROW(ak::MediaTimingFunction(0.5, 0, -0.1, 1), std::invalid_argument);
}

TEST_F(Animations, AGroupMovesAlongItsOwnCurve) {
  // Steep at once, then nothing: at a tenth of the time most of the change is done.
  auto view = ak::View::make();
  ak::AnimationContext::run_animation_group([&](ak::AnimationContext& c) {
    c.set_duration(1);
    c.set_timing_function(ak::MediaTimingFunction(0, 1, 0, 1));
    c.animate_alpha_value(view, 0);
  });
  ak::AnimationContext::advance_for_testing(0.1);
  const double expected = 1 - ak::MediaTimingFunction(0, 1, 0, 1).value_at(0.1);
  EXPECT_NEAR(view->alpha_value(), expected, 1e-9);
  EXPECT_LT(view->alpha_value(), 0.5);
}

TEST_F(Animations, AlphaMovesOverTheDurationAndTheCompletionAlwaysRuns) {
  auto view = ak::View::make();
  int done = 0;
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& c) {
        c.set_duration(0.4);
        c.animate_alpha_value(view, 0);
      },
      [&] { ++done; });
  EXPECT_EQ(view->alpha_value(), 1);
  ak::AnimationContext::advance_for_testing(0.1);
  EXPECT_NEAR(view->alpha_value(), 0.75, 1e-9);
  ak::AnimationContext::advance_for_testing(0.3);
  EXPECT_EQ(view->alpha_value(), 0);
  EXPECT_EQ(done, 1);

  // Nothing animated, and a view that goes away meanwhile: the completion still runs once.
  ak::AnimationContext::run_animation_group({}, [&] { ++done; });
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& c) { c.animate_alpha_value(view, 1); }, [&] { ++done; });
  view.reset();
  ak::AnimationContext::advance_for_testing(1);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(ak::AnimationContext::running_groups(), 0u);
}

TEST_F(Animations, TheFirstDividerMovesAloneAlongTheCurve) {
  auto split = ak::SplitView::make(ak::Rect(0, 0, 600, 400));
  for (double w : {200.0, 200.0, 198.0})
    split->add_arranged_subview(ak::View::make(ak::Rect(0, 0, w, 400)));
  split->layout_subtree_if_needed();
  const double first = split->position_of_divider(0);
  const double second = split->position_of_divider(1);
  bool done = false;
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& c) {
        c.set_duration(0.5);
        c.set_timing_function("easeInEaseOut");
        c.animate_first_divider(split, first - 100);
      },
      [&] { done = true; });
  ak::AnimationContext::advance_for_testing(0.125);
  // A quarter of the time, an eighth of the way or so: the curve eases in.
  EXPECT_GT(split->position_of_divider(0), first - 14);
  EXPECT_LT(split->position_of_divider(0), first - 11);
  ak::AnimationContext::advance_for_testing(0.125);
  EXPECT_NEAR(split->position_of_divider(0), first - 50, 1);
  ak::AnimationContext::advance_for_testing(0.25);
  EXPECT_NEAR(split->position_of_divider(0), first - 100, 1e-9);
  EXPECT_EQ(split->position_of_divider(1), second);
  EXPECT_TRUE(done);
}

}  // namespace
