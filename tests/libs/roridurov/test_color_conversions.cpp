#include <gtest/gtest.h>

#include "libs/roridurov/osx/Color.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;
using pf::Value;

namespace {

pf::Color rgb(int r, int g, int b, double a = 1.0) {
  return pf::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a);
}

std::string fixtures() {
  return radodora::testing::source_dir() + "/tests/libs/roridurov/fixtures/resources";
}
}  // namespace

class ImageFixture : public ::testing::Test {
 protected:
  void SetUp() override { pf::Bundle::main().set_resource_path_for_testing(fixtures()); }
  void TearDown() override { pf::Bundle::main().reset_for_testing(); }
};

TEST(ColourTable, TextsAndNames) {
  // Texts (a "#" form) and names (symbols), with the values they must give.
  struct Case {
    Value given;
    std::optional<pf::Color> expected;  // nothing: raises the not-found error
  } cases[] = {
      {Value("#fff"), rgb(255, 255, 255)},
      {Value("#f0a"), rgb(0xff, 0x00, 0xaa)},
      {Value("#fedcba"), rgb(0xfe, 0xdc, 0xba)},
      {Value("#xyz"), rgb(0, 0, 0)},  // no digits: opaque black
      {Value::symbol("white"), pf::Color::system("whiteColor")},
      {Value::symbol("aliceblue"), rgb(0xf0, 0xf8, 0xff)},
      {Value::symbol("grey"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.inspect());
    if (!c.expected) {
      try {
        R::nscolor_of(c.given);
        ADD_FAILURE() << "no error";
      } catch (const RoridUrovNotFoundException& e) {
        EXPECT_STREQ(e.what(), ":grey");
      }
      continue;
    }
    EXPECT_EQ(R::nscolor_of(c.given), c.expected);
    EXPECT_EQ(R::alpha(*R::nscolor_of(c.given)), 1.0);
  }
  EXPECT_EQ(R::nscolor("#f0a"), R::nscolor("#ff00aa"));
  EXPECT_EQ(R::hex(*R::nscolor("#fedcba")), "#fedcba");
  EXPECT_EQ(R::hex(R::nscolor(pf::Symbol("aliceblue"))), "#f0f8ff");
}

TEST(ColourTexts, HexFormsTable) {
  struct Case {
    const char* text;
    std::optional<double> alpha;
    pf::Color expected;
  } cases[] = {
      {"#FFF", {}, rgb(255, 255, 255)},
      {"#000", {}, rgb(0, 0, 0)},
      {"#ccc", 0.3, rgb(0xcc, 0xcc, 0xcc, 0.3)},
      {"#abcd", {}, rgb(0, 0xab, 0xcd)},         // read as one number
      {"#fedcba98", {}, rgb(0xdc, 0xba, 0x98)},  // the low 24 bits, opaque
      {"#", {}, rgb(0, 0, 0)},
      {"#f_f", {}, rgb(0, 0, 0xff)},       // underscores between digits
      {"#0x00ff00", {}, rgb(0, 0xff, 0)},  // an optional "0x"
      {"#-1", {}, rgb(255, 255, 255)},     // two's complement
      {"#12345678901234567890abcdef", {}, rgb(0xab, 0xcd, 0xef)},
      {"#ff0000 trailing", {}, rgb(0xff, 0, 0)},  // up to the first other character
  };
  for (const auto& c : cases)
    EXPECT_EQ(R::nscolor(c.text, c.alpha), c.expected) << c.text;
}

TEST(ColourNumbers, IntegersAndComponentLists) {
  const pf::Color orange = rgb(255, 128, 0);
  EXPECT_EQ(R::nscolor(0xff8000), orange);
  EXPECT_EQ(R::nscolor(0xff8000 + 0x1000000), orange);
  EXPECT_EQ(R::nscolor(int64_t{-1}), rgb(255, 255, 255));
  EXPECT_EQ(R::nscolor(pf::Array{Value(255), Value(128), Value(0)}), orange);
  EXPECT_EQ(R::nscolor(pf::Array{Value(255), Value(128), Value(0), Value(1.0)}), orange);
  EXPECT_EQ(R::nscolor(pf::Array{Value(255), Value(128), Value(0), Value(0.5)}, 0.2),
            rgb(255, 128, 0, 0.5));  // the element wins
  EXPECT_EQ(R::nscolor(pf::Array{Value(255), Value(128), Value(0), Value()}, 0.2),
            rgb(255, 128, 0, 0.2));
  EXPECT_EQ(R::nscolor(pf::Array{Value(127.5), Value(0), Value(0)}).red_component(), 0.5);
  EXPECT_EQ(R::cgcolor(pf::Array{Value(255), Value(128), Value(0)}), orange);
  EXPECT_THROW(R::nscolor(pf::Array{Value(1), Value(2)}), std::invalid_argument);
  EXPECT_THROW(R::nscolor(pf::Array{Value(1), Value("2"), Value(3)}), std::invalid_argument);
}

TEST_F(ImageFixture, OtherTextsNameTheApplicationsOwnImages) {
  const std::string image = fixtures() + "/images/stripes.png";
  ASSERT_TRUE(R::NSImage::imageNamed("stripes"));
  EXPECT_EQ(R::NSImage::imageNamed("stripes")->path, image);
  EXPECT_EQ(R::NSImage::imageNamed("stripes.png")->path, image);

  const auto pattern = R::nscolor("stripes");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(pattern->is_pattern());
  EXPECT_EQ(pattern->pattern_image_path(), image);
  EXPECT_EQ(pattern->alpha_component(), 1.0);
  EXPECT_EQ(R::nscolor("stripes", 0.5)->alpha_component(), 0.5);
  EXPECT_EQ(R::nscolor("stripes", 0.5)->pattern_image_path(), image);

  // Names that could reach outside the images folder find nothing, even where a file exists.
  for (const std::string& name :
       {std::string("../secret"), std::string("../secret.png"), fixtures() + "/secret.png",
        std::string("images/../secret"), std::string("/etc/hostname"), std::string(".."),
        std::string("."), std::string(""), std::string("sub/stripes"), std::string("nosuch"),
        std::string(" #fff"), std::string("rgb(1, 2, 3)"), std::string("stripes\0x", 9)}) {
    EXPECT_FALSE(R::NSImage::imageNamed(name)) << name;
    EXPECT_FALSE(R::nscolor(name)) << name;
  }
}

TEST(ColourNames, SystemColoursFirstThenWebColoursCached) {
  EXPECT_EQ(R::nscolor(pf::Symbol("red")), *pf::Color::system("redColor"));
  EXPECT_NE(R::nscolor(pf::Symbol("red")), rgb(255, 0, 0));  // not built from 0xff0000
  EXPECT_EQ(R::nscolor(pf::Symbol("green")), *pf::Color::system("greenColor"));
  EXPECT_EQ(R::nscolor(pf::Symbol("orange")), *pf::Color::system("orangeColor"));
  EXPECT_EQ(R::nscolor(pf::Symbol("clear")), *pf::Color::system("clearColor"));
  EXPECT_EQ(R::nscolor(pf::Symbol("control_text_color")), *pf::Color::system("controlTextColor"));
  EXPECT_EQ(R::nscolor(pf::Symbol("system_control_color")), R::NSColor::systemControlColor());
  EXPECT_EQ(R::nscolor(pf::Symbol("lime")), rgb(0, 0xff, 0));
  EXPECT_EQ(R::nscolor(pf::Symbol("mediumpurple")), rgb(0x93, 0x70, 0xd8));

  EXPECT_EQ(R::nscolor(pf::Symbol("black"), 0.0).alpha_component(), 0.0);
  EXPECT_EQ(R::nscolor(pf::Symbol("black")), *pf::Color::system("blackColor"));
  EXPECT_EQ(R::nscolor(pf::Symbol("aliceblue"), 0.5), rgb(0xf0, 0xf8, 0xff, 0.5));
  EXPECT_EQ(R::nscolor(pf::Symbol("aliceblue")), rgb(0xf0, 0xf8, 0xff));  // the cache is opaque

  const auto cache = R::Symbol::css_colors_cache();
  EXPECT_TRUE(cache.contains("aliceblue"));
  EXPECT_TRUE(cache.contains("lime"));
  EXPECT_FALSE(cache.contains("red"));  // system colours are never cached
  for (const char* name : {"grey", "lightgray", "rebeccapurple"}) {
    try {
      R::nscolor(pf::Symbol(name));
      ADD_FAILURE() << name;
    } catch (const RoridUrovNotFoundException& e) {
      EXPECT_EQ(std::string(e.what()), std::string(":") + name);
    }
  }
  EXPECT_EQ(R::Symbol::css_colors_cache().size(), cache.size());

  // Every system row names a colour the platform has, and every web row is a 24-bit value.
  for (const auto& [name, operation] : R::Symbol::nscolors().entries())
    EXPECT_NO_THROW(R::nscolor(pf::Symbol(name))) << name << " " << operation;
  EXPECT_EQ(R::Symbol::nscolors().entries().front().second, "blackColor");
  EXPECT_EQ(*R::Symbol::nscolors().find("alternate_selected_control_text_color"),
            "alternateSelectedControlTextColor");
  for (const auto& [name, value] : R::Symbol::css_colors().entries())
    EXPECT_TRUE(value >= 0 && value <= 0xffffff) << name;
}

TEST(ColourValues, AnyValueThatStandsForAColour) {
  EXPECT_EQ(R::nscolor_of(Value(0x336699)), rgb(0x33, 0x66, 0x99));
  EXPECT_EQ(R::nscolor_of(Value(pf::Array{Value(1), Value(2), Value(3)})), rgb(1, 2, 3));
  const pf::Color c = rgb(1, 2, 3);
  EXPECT_EQ(R::nscolor_of(Value(std::make_shared<pf::ColorObject>(c)), 0.5), rgb(1, 2, 3, 0.5));
  EXPECT_FALSE(R::nscolor_of(Value("no such image")));
  EXPECT_THROW(R::nscolor_of(Value(true)), std::invalid_argument);
  EXPECT_THROW(R::nscolor_of(Value()), std::invalid_argument);
}
