// Orientation: flipped and standard views, point conversion between them, and windows in the
// global space of screens (y upward from the primary screen's lower-left corner).
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/appkit/Screen.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace {

using namespace platform::appkit;

TEST(Orientation, AStandardViewPlacesItsSubviewsFromItsBottomEdge) {
  auto super = View::make(Rect(0, 0, 400, 300));
  auto child = View::make(Rect(10, 20, 100, 50));
  super->add_subview(child);
  EXPECT_TRUE(super->is_flipped()) << "views grow downward unless made otherwise";
  EXPECT_EQ(child->widget()->geometry(), QRect(10, 20, 100, 50));
  super->set_flipped(false);
  EXPECT_EQ(child->frame(), Rect(10, 20, 100, 50)) << "the frame is kept";
  EXPECT_EQ(child->placement(), Rect(10, 230, 100, 50));
  EXPECT_EQ(child->widget()->geometry(), QRect(10, 230, 100, 50));
  // A taller superview keeps the child at its bottom distance.
  super->set_frame(Rect(0, 0, 400, 400));
  EXPECT_EQ(child->widget()->geometry(), QRect(10, 330, 100, 50));
  child->set_placement(Rect(0, 0, 100, 50));
  EXPECT_EQ(child->frame(), Rect(0, 350, 100, 50));
}

TEST(Orientation, PointsConvertBetweenViewsOfBothOrientations) {
  struct Case {
    bool super_flipped;
    bool logo_flipped;
    Point expected;  // logo's (0, 0) in the superview's coordinates
  };
  const Case cases[] = {
      {false, false, {50, 60}},
      {true, false, {50, 90}},  // the standard sibling's bottom-left corner
      {true, true, {50, 60}},
      {false, true, {50, 90}},
  };
  for (const Case& c : cases) {
    auto super = View::make(Rect(0, 0, 400, 300));
    auto logo = View::make(Rect(50, 60, 200, 30));
    auto target = View::make(Rect(10, 20, 100, 50));
    super->set_flipped(c.super_flipped);
    logo->set_flipped(c.logo_flipped);
    super->add_subview(logo);
    super->add_subview(target);
    EXPECT_EQ(logo->convert_point_to_view(Point{}, super.get()), c.expected);
    // The same point by way of a sibling and back.
    Point in_target = logo->convert_point_to_view(Point{}, target.get());
    EXPECT_EQ(target->convert_point_to_view(in_target, super.get()), c.expected);
    EXPECT_EQ(super->convert_point_to_view(Point{}, super.get()), (Point{}));
  }
}

TEST(Orientation, WindowsLieInTheGlobalSpaceWithYUpward) {
  Screen::set_screens_for_testing(std::vector<Screen::Description>{
      {Rect(0, 0, 1440, 900), 1.0, std::nullopt, "Main"},
      {Rect(1440, 0, 1440, 900), 1.0, std::nullopt, "Second"},
  });
  auto window = Window::make(Rect(100, 50, 400, 300));
  EXPECT_EQ(window->frame(), Rect(100, 50, 400, 300));
  // Placed for the window system from the top of the primary screen.
  EXPECT_EQ(window->widget()->geometry(), QRect(100, 900 - 50 - 300, 400, 300));
  EXPECT_EQ(window->screen()->localized_name(), "Main");
  window->set_frame(Rect(2000, 100, 400, 300), false);
  EXPECT_EQ(window->screen()->localized_name(), "Second");
  window->set_frame(Rect(90000, 100, 400, 300), false);
  EXPECT_EQ(window->screen(), nullptr) << "no screen shows it";
  EXPECT_EQ(Screen::to_window_system(Rect(0, 0, 10, 10)), Rect(0, 890, 10, 10));
  EXPECT_EQ(Screen::from_window_system(Rect(0, 890, 10, 10)), Rect(0, 0, 10, 10));
  // A scratch window is never shown.
  EXPECT_FALSE(window->is_visible());
}

}  // namespace
