#include <gtest/gtest.h>

#include "libs/roridurov/osx/Color.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;

TEST(ColorForms, IntegerListAndHexFormsTable) {
  struct Case {
    pf::Color color;
    int64_t integer;
    std::array<int64_t, 3> list;
    const char* hex;
  } cases[] = {
      {R::NSColor::rgba(1.0, 0.5, 0.0, 1.0), 0xff8000, {255, 128, 0}, "#ff8000"},
      {R::NSColor::rgba(0.5, 0.5, 0.5, 1.0), 0x808080, {128, 128, 128}, "#808080"},  // 127.5 up
      {R::NSColor::rgba(0, 0, 1, 1), 0x0000ff, {0, 0, 255}, "#0000ff"},
      {R::NSColor::rgba(0, 0, 0, 0.3), 0, {0, 0, 0}, "#000000"},  // alpha is not carried
      {pf::Color::white(0.2, 1), 0x333333, {51, 51, 51}, "#333333"},
      // Not clamped: the red field spills over into the bits above 23.
      {R::NSColor::rgba(1.2, 0, 0, 1), 306 * 65536, {306, 0, 0}, "#1320000"},
      {R::NSColor::rgba(-0.2, 0, 0, 1), -51 * 65536, {-51, 0, 0}, "#-330000"},
      {R::NSColor::rgba(0, 0, -0.02, 1), -5, {0, 0, -5}, "#-00005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color.debug_description());
    EXPECT_EQ(R::to_i(c.color), c.integer);
    EXPECT_EQ(R::to_a(c.color), c.list);
    EXPECT_EQ(R::hex(c.color), c.hex);
  }
  const pf::Color grey = pf::Color::white(0.2, 0.7);
  EXPECT_EQ(R::red(grey), 0.2);
  EXPECT_EQ(R::green(grey), 0.2);
  EXPECT_EQ(R::blue(grey), 0.2);
  EXPECT_EQ(R::alpha(grey), 0.7);
}

TEST(ColorForms, NamedAndPatternColoursHaveNoComponentsUntilConverted) {
  const pf::Color text = *pf::Color::system("controlTextColor");
  EXPECT_TRUE(R::is_named_color_space(text));
  EXPECT_THROW(R::red(text), std::invalid_argument);
  EXPECT_THROW(R::to_i(text), std::invalid_argument);
  EXPECT_THROW(R::hex(text), std::invalid_argument);
  const pf::Color converted = R::nscolor(text);
  EXPECT_FALSE(R::is_named_color_space(converted));
  EXPECT_EQ(R::to_i(converted), 0);
  EXPECT_EQ(R::alpha(converted), text.alpha_component());
  EXPECT_TRUE(converted.system_name().empty());

  const pf::Color pattern = pf::Color::pattern("/some/image.png");
  EXPECT_THROW(R::green(pattern), std::invalid_argument);
  EXPECT_EQ(R::alpha(pattern), 1.0);
  EXPECT_EQ(R::nscolor(pattern), pattern);  // only the named space is converted
}

TEST(ColorForms, AnAlphaReplacesTheOpacityAndNoAlphaKeepsTheColour) {
  const pf::Color c = R::NSColor::rgba(0.1, 0.2, 0.3, 0.8);
  EXPECT_EQ(R::nscolor(c), c);
  EXPECT_EQ(R::nscolor(c, 0.5).alpha_component(), 0.5);  // replaced, not multiplied
  EXPECT_EQ(R::nscolor(c, 0.0).alpha_component(), 0.0);
  EXPECT_EQ(R::red(R::nscolor(c, 0.5)), 0.1);
  EXPECT_EQ(R::cgcolor(c, 0.5), R::nscolor(c, 0.5));
  EXPECT_EQ(R::skcolor(c), c);
}

TEST(ColorForms, ControlColoursFollowTheCurrentTintOnlyForTheSystemOne) {
  const pf::Color blue = R::NSColor::blueControlColor();
  const pf::Color graphite = R::NSColor::graphiteControlColor();
  EXPECT_NE(blue, graphite);
  EXPECT_EQ(R::NSColor::systemControlColor(), blue);
  pf::Color::set_current_control_tint(pf::Color::ControlTint::Graphite);
  EXPECT_EQ(R::NSColor::systemControlColor(), graphite);
  EXPECT_EQ(R::NSColor::blueControlColor(), blue);
  pf::Color::set_current_control_tint(pf::Color::ControlTint::Blue);
}
