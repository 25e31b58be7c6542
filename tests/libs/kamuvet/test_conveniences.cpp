/*
 * Checks how colours are built from numeric components and parsed from text, plus localized
 * strings, captured log output and UUIDs. Both colour tests run tables of input and expected
 * colour. The first compares with colours built directly from fractions by device; the second
 * builds its hex expectations with rgb_color and rgba_color, so it relies on the first for their
 * scale.
 */
#include <gtest/gtest.h>

#include <regex>

#include "libs/kamuvet/core/Kamuvet.h"
#include "libs/kamuvet/core/String.h"
#include "platform/foundation/Locale.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {
pf::Color device(double r, double g, double b, double a) {
  return pf::Color::rgba(r, g, b, a, pf::Color::Space::DeviceRGB);
}
}  // namespace

TEST(RootConveniences, ColoursFromComponentsOnTheByteScale) {
  // Alpha has two scales with a jump between them: 1 is opaque, but 1.5 is divided by 255 and
  // comes out near 0.006, almost transparent.
  struct Case {
    double r, g, b, a;
    pf::Color expected;
  } cases[] = {
      {255, 255, 255, 1, device(1, 1, 1, 1)},
      {0, 0, 0, 1.0, device(0, 0, 0, 1)},
      {255, 128, 0, 0.5, device(1, 128 / 255.0, 0, 0.5)},  // a fraction up to 1.0
      {255, 0, 0, 128, device(1, 0, 0, 128 / 255.0)},      // above 1.0: the byte scale
      {0, 0, 255, 1.5, device(0, 0, 1, 1.5 / 255.0)},
      {510, -255, 0, 1, device(2, -1, 0, 1)},  // not clamped
  };
  for (const auto& c : cases)
    EXPECT_EQ(Kamuvet::rgba_color(c.r, c.g, c.b, c.a), c.expected) << c.r << " " << c.a;
  EXPECT_EQ(KV::rgb_color(255, 128, 0), device(1, 128 / 255.0, 0, 1));
  EXPECT_EQ(Kamuvet::rgb_color(1, 2, 3).space(), pf::Color::Space::DeviceRGB);
}

TEST(RootConveniences, LocalizedStringPrintAndUuid) {
  // The language override is set by a static call and outlives this test unless the nullopt call
  // below lifts it. The lookups stay between the two calls.
  pf::Locale::set_preferred_languages_for_testing(std::vector<std::string>{"en-US"});
  EXPECT_EQ(Kamuvet::localized_string("menuOpen"), "Open…");
  EXPECT_EQ(Kamuvet::localized_string("noTranslation"), "noTranslation");
  EXPECT_EQ(Kamuvet::localized_string("noTranslation", "Given"), "Given");
  pf::Locale::set_preferred_languages_for_testing(std::nullopt);

  radodora::testing::LogCapture logs;
  // The text holds %@ and %s because a message treated as a format string would lose or replace
  // them; the captured line must show them unchanged.
  EXPECT_TRUE(Kamuvet::p(Value(pf::Array{Value::symbol("a"), Value("%@ %s")})).is_nil());
  EXPECT_EQ(logs.messages(), std::vector<std::string>{"[:a, \"%@ %s\"]"});

  // The third group must begin with 4 and the fourth with 8, 9, A or B, the version 4 layout.
  // regex_match needs the whole string to fit, so lower-case digits or surrounding braces fail.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  const std::string first = Kamuvet::create_uuid();
  const std::string second = Kamuvet::create_uuid();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
}

TEST(ToColor, NamesAndHexDigits) {
  // Pairs are read as hex bytes: 12ab34 gives 0x12 = 18, 0xab = 171, 0x34 = 52. With eight digits
  // the first pair is alpha, so 80ff0000 is red with alpha 128. If the last pair is not hex, the
  // first three become red, green and blue instead.
  struct Case {
    const char* text;
    pf::Color expected;
  } cases[] = {
      {"red", *pf::Color::system("redColor")},  // a name wins before any digits are read
      {"light_gray", *pf::Color::system("lightGrayColor")},
      {"control_text", *pf::Color::system("controlTextColor")},
      {"#fff", Kamuvet::rgb_color(255, 255, 255)},
      {"fff", Kamuvet::rgb_color(255, 255, 255)},
      {"12ab34", Kamuvet::rgb_color(18, 171, 52)},
      {"#12ab34", Kamuvet::rgb_color(18, 171, 52)},
      {"#12#ab#34", Kamuvet::rgb_color(18, 171, 52)},  // every "#" goes
      {"80ff0000", Kamuvet::rgba_color(255, 0, 0, 128)},
      {"01ff0000", Kamuvet::rgba_color(255, 0, 0, 1)},  // alpha 1 is opaque
      {"00ff0000", Kamuvet::rgba_color(255, 0, 0, 0)},
      {"ff0000zz", Kamuvet::rgb_color(255, 0, 0)},  // a broken last pair: three values
      {"abcdefgh", Kamuvet::rgb_color(0xab, 0xcd, 0xef)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Kamuvet::String::to_color(c.text), c.expected) << c.text;

  // Without "#", only 3, 6 or 8 characters can be digits, so 2, 4 and 7 are refused. The fallback
  // for a broken last pair does not extend to six characters: 12ab3g throws.
  for (const char* bad :
       {"", "#", "ff", "ffff", "fffffff", "12ab3g", "gg0", "#ff00", "purple_rain"})
    EXPECT_THROW(Kamuvet::String::to_color(bad), std::invalid_argument) << bad;
}
