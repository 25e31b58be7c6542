// One-line descriptions and the text forms they are made of.
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/osx/Color.h"
#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Sets.h"

namespace pf = platform::foundation;
using namespace RoridUrov;

// A number is written with at most 15 significant digits and keeps a decimal part, so 1 becomes
// "1.0". Plain notation covers magnitudes from 0.0001 up to just below 1e14; outside that range an
// exponent with a sign and at least two digits appears, as in "1.0e-05".
TEST(Description, NumberText) {
  const std::pair<double, const char*> cases[] = {
      {1, "1.0"},
      {0.5, "0.5"},
      {-0.0, "-0.0"},
      {1.0 / 3, "0.333333333333333"},
      {0.2980392156862745, "0.298039215686275"},
      {0.0001, "0.0001"},
      {0.00001, "1.0e-05"},
      {99999999999999.0, "99999999999999.0"},
      {1e14, "1.0e+14"},
      {1e20, "1.0e+20"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {1.0 / 0.0, "Infinity"},
      {-1.0 / 0.0, "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& [value, text] : cases) {
    // The cases share one assertion, so the trace tells which expected text failed.
    SCOPED_TRACE(text);
    EXPECT_EQ(number_text(value), text);
  }
}

TEST(Description, InspectText) {
  pf::Dictionary record{{"a", pf::Value(pf::Array{pf::Value(1), pf::Value(2.5),
                                                  pf::Value(pf::Symbol("s")), pf::Value()})},
                        {"b", pf::Value(true)}};
  // Keys are joined to values by => without spaces, a symbol gets its colon and an empty value
  // reads nil. The double 2.5 goes through as "2.5" while the integer 1 stays without a decimal
  // part.
  EXPECT_EQ(inspect_text(pf::Value(record)), "{\"a\"=>[1, 2.5, :s, nil], \"b\"=>true}");
  EXPECT_EQ(inspect_text(pf::Value(pf::Dictionary{})), "{}");
  EXPECT_EQ(inspect_text(pf::Value(false)), "false");
  EXPECT_EQ(inspect_text(pf::Value(-7)), "-7");
  // A # is escaped only where {, $ or @ follows it, so the last one, before a space, stays as it
  // is. Control bytes without a short escape become \x and two upper-case digits, while a
  // printable character of several bytes such as é passes unchanged.
  EXPECT_EQ(inspect_text(pf::Value("q\"b\\s\n\t\x01\x7f #{x} #$y #@z # é")),
            "\"q\\\"b\\\\s\\n\\t\\x01\\x7F \\#{x} \\#$y \\#@z # é\"");
  // Latin-1 controls and malformed bytes, byte by byte.
  EXPECT_EQ(inspect_text(pf::Value(std::string("\xc2\x85|\xff"))), "\"\\xC2\\x85|\\xFF\"");
}

TEST(Description, UrlsAndNotifications) {
  const auto url = *pf::Url::from_string("file:///tmp/a%20b.md");
  // The percent escape must survive: %20 is not turned back into a space.
  EXPECT_EQ(to_s(url), "file:///tmp/a%20b.md");
  const std::string id = "x-coredata://5C8A0F1E-7B6D-4C1A-9E2F-0A1B2C3D4E5F/Note/p12";
  EXPECT_EQ(to_s(*pf::Url::from_string(id)), id);
  // The number is the address of the object handed in, so both calls have to get this same
  // variable; a copy would have another address.
  EXPECT_EQ(inspect(url), "#<NSURL:0x" + identity_text(&url) + ", URL=\"file:///tmp/a%20b.md\">");

  pf::Notification n{"ContentChanged", pf::Value(), pf::Value()};
  EXPECT_EQ(to_s(n), "ContentChanged");
  EXPECT_EQ(inspect(n), "#<NSConcreteNotification:0x" + identity_text(&n) +
                            ", name=\"ContentChanged\", object=nil, userInfo=nil>");
  n.user_info = pf::Value(pf::Dictionary{{"k", pf::Value(1)}});
  // Only the tail is compared here, because the user info is the one part that changed from the
  // nil case above.
  EXPECT_NE(inspect(n).find(", userInfo={\"k\"=>1}>"), std::string::npos);
}

TEST(Description, ErrorsIndexPathsAndSets) {
  // Only the address of this variable matters; it stands for the error whose identity is printed.
  int object = 0;
  EXPECT_EQ(
      error_description("NSError", &object, "It failed", -3, "NSCocoaErrorDomain",
                        pf::Value(pf::Dictionary{})),
      "#<NSError:0x" + identity_text(&object) +
          ", description=\"It failed\", code=-3, domain=\"NSCocoaErrorDomain\", userInfo={}>");
  EXPECT_EQ(index_path_description({0, 3}), "<NSIndexPath [0, 3]>");
  EXPECT_EQ(index_path_description({}), "<NSIndexPath []>");
  EXPECT_EQ(set_description({}), "NSSet(0){}");
  EXPECT_EQ(set_description({pf::Value("a"), pf::Value("b")}), "NSSet(2){\"a\", \"b\"}");
  // Lower-case hexadecimal without leading zeros or prefix: 0x1f0 gives "1f0". The descriptions
  // put the 0x in front themselves.
  EXPECT_EQ(identity_text(reinterpret_cast<const void*>(0x1f0)), "1f0");
  EXPECT_EQ(default_description("NSView", reinterpret_cast<const void*>(0xab)), "#<NSView:0xab>");

  // Held in values, they read as these descriptions too.
  const pf::Value list(pf::Array{
      pf::Value(std::make_shared<pf::IndexPath>(std::vector<uint64_t>{0, 3})),
      pf::Value(pf::Set::set_with_array({pf::Value("a"), pf::Value(int64_t(2)), pf::Value("a")})),
      pf::Value(pf::Set::set_with_array({}))});
  // The second "a" is dropped when the set is made, so three given values count as two.
  EXPECT_EQ(inspect_text(list), "[<NSIndexPath [0, 3]>, NSSet(2){\"a\", 2}, NSSet(0){}]");
}

TEST(Description, Colours) {
  EXPECT_EQ(to_s(*pf::Color::system("blackColor")), "NSColor.blackColor");
  EXPECT_EQ(to_s(pf::Color::system("blackColor")->with_alpha_component(0.5)),
            "NSColor.blackColor.colorWithAlphaComponent(0.5)");
  // Components that match a named colour read as that name, here :orange, and not as a hex text.
  EXPECT_EQ(to_s(NSColor::rgba(1.0, 0.5, 0.0, 1.0)), ":orange.nscolor");
  EXPECT_EQ(to_s(nscolor(0x123456)), "'#123456'.nscolor");
  // Alpha appears only when it is not the default. Zero is written out as 0.0, so a fully
  // transparent colour can't be mistaken for an opaque one.
  EXPECT_EQ(to_s(nscolor(0x123456, 0.25)), "'#123456'.nscolor(0.25)");
  EXPECT_EQ(to_s(nscolor(0x123456, 0.0)), "'#123456'.nscolor(0.0)");
  // Inside another description a colour reads as its own description.
  EXPECT_EQ(inspect_text(pf::Value(
                pf::Array{pf::Value(std::make_shared<pf::ColorObject>(nscolor(0x123456)))})),
            "['#123456'.nscolor]");
  // A pattern has no name or hex form to print, so its text falls back on the address. It is kept
  // in a variable because the expected text needs that same address.
  const pf::Color pattern = pf::Color::pattern("/x.png");
  EXPECT_EQ(to_s(pattern), "#<NSColor:0x" + identity_text(&pattern) + ">");
}
