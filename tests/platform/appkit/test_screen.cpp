/*
 * Checks the screen list against Qt's primary screen, then against fixed descriptions put in its
 * place, read both through the C++ methods and by message name. The replacement is shared by the
 * whole process, so the test that sets it also has to take it away.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/appkit/Screen.h"

namespace pa = platform::appkit;
namespace pf = platform::foundation;

TEST(Screen, TheOffscreenScreenIsTheMainOneWithItsFrameAndScale) {
  auto screens = pa::Screen::screens();
  ASSERT_FALSE(screens.empty());
  auto main = pa::Screen::main();
  ASSERT_TRUE(main);
  const QScreen* primary = QGuiApplication::primaryScreen();
  EXPECT_EQ(main->frame(),
            pa::Rect(0, 0, primary->geometry().width(), primary->geometry().height()));
  EXPECT_EQ(main->backing_scale_factor(), primary->devicePixelRatio());
  EXPECT_EQ(screens.front()->frame(), main->frame());
}

TEST(Screen, FixedScreensShareOneGlobalSpaceWithYUpward) {
  pa::Screen::set_screens_for_testing(std::vector<pa::Screen::Description>{
      {pa::Rect(0, 0, 1440, 900), 2.0, pa::Rect(0, 0, 1440, 875), "Built-in"},
      {pa::Rect(1440, 0, 1920, 1080), 1.0, std::nullopt, "External"},
  });
  auto screens = pa::Screen::screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1]->frame(), pa::Rect(1440, 0, 1920, 1080));
  // The second description has no visible frame, so its full frame stands in; the first keeps its
  // own, 875 high out of 900.
  EXPECT_EQ(screens[1]->visible_frame(), screens[1]->frame());
  EXPECT_EQ(screens[0]->visible_frame(), pa::Rect(0, 0, 1440, 875));
  auto main = pa::Screen::main();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->localized_name(), "Built-in");
  EXPECT_EQ(main->backing_scale_factor(), 2.0);

  // By name, as the platform's screens answer.
  pf::ObjectRef by_name = main;
  EXPECT_EQ(by_name->send("backingScaleFactor"), pf::Value(2.0));
  EXPECT_EQ(pa::rect_from(by_name->send("frame")), pa::Rect(0, 0, 1440, 900));
  EXPECT_TRUE(pa::Screen::klass().send("mainScreen").is_object());
  EXPECT_EQ(pa::Screen::klass().send("screens").as_array().size(), 2u);

  // An empty list means no screens at all, so main is null and the message answers nil. Passing
  // nullopt instead brings the real screens back.
  pa::Screen::set_screens_for_testing(std::vector<pa::Screen::Description>{});
  EXPECT_FALSE(pa::Screen::main());
  EXPECT_TRUE(pa::Screen::klass().send("mainScreen").is_nil());
  pa::Screen::set_screens_for_testing(std::nullopt);
  EXPECT_TRUE(pa::Screen::main());
}
