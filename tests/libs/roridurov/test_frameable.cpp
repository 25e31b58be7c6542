// Frame accessors of views, layers, windows and screens, directly and by name.
#include <gtest/gtest.h>

#include "libs/roridurov/osx/ui/Frameable.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/Screen.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace F = RoridUrov::Frameable;
namespace W = RoridUrov::WindowFrame;

TEST(Frameable, ViewReadersAndWritersKeepTheOtherComponents) {
  auto view = ak::View::make(ak::Rect(10, 20, 300, 200));
  EXPECT_EQ(F::x(*view), 10.0);
  EXPECT_EQ(F::y(*view), 20.0);
  EXPECT_EQ(F::width(*view), 300.0);
  EXPECT_EQ(F::height(*view), 200.0);
  // A writer answers the whole frame as it is after the change, and the next check confirms that
  // the view holds the same one.
  EXPECT_EQ(F::set_width(*view, 250), ak::Rect(10, 20, 250, 200));
  EXPECT_EQ(view->frame(), ak::Rect(10, 20, 250, 200));
  // Negative, fractional and zero values are stored as given, without clamping or rounding.
  F::set_x(*view, -5.5);
  F::set_y(*view, 0);
  F::set_height(*view, 0);
  EXPECT_EQ(view->frame(), ak::Rect(-5.5, 0, 250, 0));
  // The frame in the superview, not the bounds; y as stored, whatever the superview.
  auto parent = ak::View::make(ak::Rect(100, 100, 400, 400));
  parent->add_subview(view);
  // The parent starts at 100, 100, yet y reads back as 30 and not 130: the numbers are relative to
  // the superview.
  F::set_y(*view, 30);
  EXPECT_EQ(F::y(*view), 30.0);
  EXPECT_EQ(F::x(*view), -5.5);
}

TEST(Frameable, WindowsKeepTheirOriginWhenResized) {
  auto window = ak::Window::make(ak::Rect(40, 50, 480, 360));
  // Shrinking the height from 360 to 300 leaves y at 50; the resize is not made up for by moving
  // the origin.
  W::set_height(*window, 300);
  EXPECT_EQ(window->frame(), ak::Rect(40, 50, 480, 300));
  W::set_width(*window, 500);
  W::set_x(*window, 60);
  W::set_y(*window, 70);
  EXPECT_EQ(window->frame(), ak::Rect(60, 70, 500, 300));
  EXPECT_EQ(W::width(*window), 500.0);
  EXPECT_EQ(W::height(*window), 300.0);
}

TEST(Frameable, ByNameNumbersOfEitherKindAndNothingElse) {
  auto view = ak::View::make(ak::Rect(10, 20, 300, 200));
  EXPECT_EQ(ak::perform(*view, "width"), pf::Value(300.0));
  // Integers and doubles must both be accepted, as a caller by name may pass either: 7 sets x and
  // 7.0 sets the width.
  ak::perform(*view, "setX:", {pf::Value(int64_t{7})});
  ak::perform(*view, "setWidth:", {pf::Value(7.0)});
  EXPECT_EQ(view->frame(), ak::Rect(7, 20, 7, 200));
  // The argument is rejected before anything is written, so the frame compared next is still the
  // one from the two calls above.
  EXPECT_THROW(ak::perform(*view, "setHeight:", {pf::Value("tall")}), std::invalid_argument);
  EXPECT_EQ(view->frame(), ak::Rect(7, 20, 7, 200));

  auto window = ak::Window::make(ak::Rect(40, 50, 480, 360));
  EXPECT_EQ(ak::perform(*window, "height"), pf::Value(360.0));
  ak::perform(*window, "setHeight:", {pf::Value(int64_t{240})});
  EXPECT_EQ(window->frame(), ak::Rect(40, 50, 480, 240));
  // Nil is refused like text and isn't read as zero, which would move the window to the left edge.
  EXPECT_THROW(ak::perform(*window, "setX:", {pf::Value()}), std::invalid_argument);
  EXPECT_EQ(window->frame(), ak::Rect(40, 50, 480, 240));
}

TEST(Frameable, LayersAnswerTheirFrameInTheSuperlayerByName) {
  auto outer = ak::Layer::make(ak::Rect(100, 100, 400, 400));
  // The gradient layer is there to show that a subclass of the layer answers these names too. Its
  // origin 5, 6 differs from the origin of its bounds and from that of the outer layer, so a
  // reader using the wrong rectangle or adding the parent's 100 would fail.
  auto layer = ak::GradientLayer::make(ak::Rect(5, 6, 40, 20));
  outer->add_sublayer(layer);
  EXPECT_EQ(ak::perform(*layer, "x"), pf::Value(5.0)) << "the frame, not the bounds";
  EXPECT_EQ(ak::perform(*layer, "width"), pf::Value(40.0));
  ak::perform(*layer, "setWidth:", {pf::Value(int64_t{70})});
  EXPECT_EQ(layer->frame(), ak::Rect(5, 6, 70, 20));
  // The direct function takes a layer as well as a view and also answers the resulting frame.
  EXPECT_EQ(F::set_y(*layer, 9), ak::Rect(5, 9, 70, 20));
  EXPECT_THROW(ak::perform(*layer, "setX:", {pf::Value("left")}), std::invalid_argument);
  EXPECT_EQ(layer->frame(), ak::Rect(5, 9, 70, 20));
}

TEST(Frameable, ScreensAnswerTheirWholeFrameAndRefuseWriters) {
  // The first screen's visible frame is 850 high against a whole height of 900, so the two can be
  // told apart; the second has no visible frame given. The second begins at x 1440, where the
  // first ends, so its x can't pass by being zero.
  ak::Screen::set_screens_for_testing(std::vector<ak::Screen::Description>{
      {ak::Rect(0, 0, 1440, 900), 2.0, ak::Rect(0, 25, 1440, 850), "Main"},
      {ak::Rect(1440, 0, 1920, 1080), 1.0, std::nullopt, "Second"},
  });
  pf::ObjectRef second = ak::Screen::screens().at(1);
  EXPECT_EQ(ak::perform(*second, "x"), pf::Value(1440.0));
  EXPECT_EQ(ak::perform(*second, "width"), pf::Value(1920.0));
  pf::ObjectRef main = ak::Screen::main();
  EXPECT_EQ(ak::perform(*main, "height"), pf::Value(900.0)) << "the whole frame, not the visible";
  EXPECT_EQ(ak::perform(*main, "y"), pf::Value(0.0));
  // The argument is a valid number, so the error can come only from the missing method. Views,
  // layers and windows throw std::invalid_argument for a bad value instead.
  for (const char* writer : {"setX:", "setY:", "setWidth:", "setHeight:"})
    EXPECT_THROW(ak::perform(*second, writer, {pf::Value(100)}), pf::NoMethodError) << writer;
  EXPECT_EQ(ak::Screen::screens().at(1)->frame(), ak::Rect(1440, 0, 1920, 1080));
}
