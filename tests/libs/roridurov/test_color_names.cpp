// Reverse colour names: the web colour table's name and the system colour's operation name.
#include <gtest/gtest.h>

#include "libs/roridurov/osx/Color.h"

namespace pf = platform::foundation;
using namespace RoridUrov;

TEST(ColorNames, WebNameByTheIntegerFormAlone) {
  EXPECT_EQ(css_name(NSColor::rgba(1.0, 0.5, 0.0, 1.0)), "orange");
  EXPECT_EQ(css_name(NSColor::rgba(1.0, 0.5, 0.0, 0.3)), "orange");
  // Where two rows hold one value the earlier row wins.
  EXPECT_EQ(css_name(nscolor(0x00ffff)), "cyan");
  EXPECT_EQ(css_name(nscolor(0x00ff00)), "green");
  EXPECT_EQ(css_name(nscolor(0x123456)), std::nullopt);
  // No components, no name (and nothing raised).
  EXPECT_EQ(css_name(*pf::Color::system("controlTextColor")), std::nullopt);
  EXPECT_EQ(css_name(pf::Color::pattern("/x.png")), std::nullopt);
}

TEST(ColorNames, SystemNameAlsoAtAnotherOpacity) {
  EXPECT_EQ(system_name(*pf::Color::system("redColor")), "redColor");
  EXPECT_EQ(system_name(*pf::Color::system("controlTextColor")), "controlTextColor");
  EXPECT_EQ(system_name(pf::Color::system("blackColor")->with_alpha_component(0.5)), "blackColor");
  // A colour made from components is not a system colour, whatever its components.
  EXPECT_EQ(system_name(NSColor::rgba(1, 0, 0, 1)), std::nullopt);
  EXPECT_EQ(system_name(pf::Color::pattern("/x.png")), std::nullopt);
}
