// XML property lists: every kind written and read back, the text the writer makes, and everything
// the reader refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyList.h"

namespace pf = platform::foundation;
namespace pl = platform::foundation::property_list;

namespace {

pf::Value every_kind() {
  pf::Dictionary d;
  // The "\r" is the hard part: an XML parser turns a raw "\r\n" into "\n", so the writer has to
  // escape it for the text to come back equal.
  d.set("text", "a < b & c > d \"q\" 'a' é\ttab\r\nline");
  d.set("empty text", "");
  // This is one step beyond 2 to the 53rd, which a double cannot hold, so an integer that passed
  // through one would come back changed.
  d.set("integer", static_cast<int64_t>(-9007199254740993LL));
  d.set("real", 0.1);
  d.set("yes", true);
  d.set("no", false);
  d.set("date", pf::Date(1700000000));
  // The length is given because the bytes start with a NUL; without it the string would be empty.
  d.set("data", pf::Data(std::string("\0\xff\x01 bytes", 9)));
  d.set("list", pf::Array{1, "two", pf::Array{}, pf::Dictionary{}});
  d.set("map", pf::Dictionary{{"nested", pf::Dictionary{{"k", 2.5}}}});
  d.set("<&key>", "odd key");
  return pf::Value(std::move(d));
}

TEST(PropertyList, EveryKindRoundTrips) {
  const pf::Value v = every_kind();
  const auto xml = pl::to_xml(v);
  // ASSERT stops the test here, as the next line dereferences the optional.
  ASSERT_TRUE(xml.has_value());
  const auto back = pl::from_xml(*xml);
  ASSERT_TRUE(back.has_value()) << *xml;
  EXPECT_EQ(*back, v) << *xml;
  // Kinds stay apart: an integer does not come back a real.
  EXPECT_TRUE((*back)["integer"].is_integer());
  // The kinds are asked for directly, so the check does not rest on how == treats an integer and a
  // real of the same value.
  EXPECT_TRUE((*back)["real"].is_float());
  EXPECT_EQ(back->as_dictionary().keys(), v.as_dictionary().keys());  // order kept
}

TEST(PropertyList, SpecialRealsAndSymbols) {
  // The items are checked one by one by position, because NaN is not equal to itself and comparing
  // the whole arrays could not succeed.
  const pf::Value v(
      pf::Array{std::nan(""), INFINITY, -INFINITY, 1e300, -0.0, pf::Value::symbol("s")});
  const auto xml = pl::to_xml(v);
  ASSERT_TRUE(xml.has_value());
  EXPECT_NE(xml->find("<real>nan</real>"), std::string::npos);
  EXPECT_NE(xml->find("<real>+infinity</real>"), std::string::npos);
  EXPECT_NE(xml->find("<real>-infinity</real>"), std::string::npos);
  const auto back = pl::from_xml(*xml);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(std::isnan(back->at(0).as_float()));
  EXPECT_EQ(back->at(1).as_float(), INFINITY);
  EXPECT_EQ(back->at(2).as_float(), -INFINITY);
  EXPECT_EQ(back->at(3).as_float(), 1e300);
  EXPECT_EQ(back->at(5), pf::Value("s"));  // a symbol is written as its name
}

TEST(PropertyList, WrittenForm) {
  const auto xml = pl::to_xml(pf::Dictionary{{"k", pf::Array{true}}, {"e", pf::Dictionary{}}});
  ASSERT_TRUE(xml.has_value());
  // The whole text is pinned. Indentation is one tab per level, counted from the top value, which
  // stands level with <plist>; an empty dictionary becomes a single closed tag.
  EXPECT_EQ(*xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>k</key>\n"
            "\t<array>\n"
            "\t\t<true/>\n"
            "\t</array>\n"
            "\t<key>e</key>\n"
            "\t<dict/>\n"
            "</dict>\n"
            "</plist>\n");
  // 86400.75 seconds is one day and a fraction; the written date has whole seconds, so the .75 is
  // dropped.
  EXPECT_NE(pl::to_xml(pf::Date(86400.75))->find("<date>1970-01-02T00:00:00Z</date>"),
            std::string::npos);
}

TEST(PropertyList, WhatAPropertyListCannotHold) {
  class Thing : public pf::Object {};
  EXPECT_FALSE(pl::to_xml(pf::Value()).has_value());
  // One value that cannot be written makes the whole result empty, however deep it sits, instead
  // of being left out.
  EXPECT_FALSE(pl::to_xml(pf::Array{pf::Value()}).has_value());
  EXPECT_FALSE(pl::to_xml(pf::Dictionary{{"o", pf::Value(std::make_shared<Thing>())}}).has_value());
  // XML 1.0 has no way to hold this control character, not even as a numeric reference.
  EXPECT_FALSE(pl::to_xml(pf::Value("bell\a")).has_value());
  // The byte ff never occurs in UTF-8, which the header declares.
  EXPECT_FALSE(pl::to_xml(pf::Value("bad\xff")).has_value());
  // Keys are held to the same rules as text values.
  EXPECT_FALSE(pl::to_xml(pf::Dictionary{{"\x01", 1}}).has_value());
}

TEST(PropertyList, ReaderRefusals) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Apart from the first three, which are not XML, each entry opens with a good header so that the
  // refusal comes from the body. The twenty-digit integer is beyond 64 bits, whose signed limit is
  // about 9.2 times 10 to the 18th, and must be refused rather than clipped.
  const std::vector<std::string> refused = {
      "",
      "bplist00\x01\x02",
      "{ key = value; }",
      head + "<plist version=\"1.0\"><dict><key>a</key><string>b</string>",  // truncated
      head + "<plist><dict><key>a</key></dict></plist>",                     // key without value
      head + "<plist><dict><string>a</string><string>b</string></dict></plist>",
      head + "<plist><integer>12x</integer></plist>",
      head + "<plist><integer>99999999999999999999</integer></plist>",
      head + "<plist><real>one</real></plist>",
      head + "<plist><date>yesterday</date></plist>",
      head + "<plist><data>!!!</data></plist>",
      head + "<plist><set/></plist>",
      head + "<plist><string>a</string><string>b</string></plist>",
      head + "<plist><true>x</true></plist>",
      head + "<other><string>a</string></other>",
      head + "<plist></plist>",
      head + "<plist><string>a<b/></string></plist>",
  };
  for (const auto& text : refused)
    EXPECT_FALSE(pl::from_xml(text).has_value()) << text;
  // Nesting beyond the limit is refused rather than followed.
  std::string deep = head + "<plist>";
  // Openings and closings are equal in number, so the text is well formed and its depth of 600 is
  // the only reason to refuse it.
  for (int i = 0; i < 600; ++i)
    deep += "<array>";
  for (int i = 0; i < 600; ++i)
    deep += "</array>";
  EXPECT_FALSE(pl::from_xml(deep + "</plist>").has_value());
}

TEST(PropertyList, ReaderAcceptsWhatOthersWrite) {
  // The layout differs from the writer's own: a DOCTYPE, blanks around a number, a plus sign, data
  // broken over lines and an empty array written as a pair of tags.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"http://example.org/plist.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "  <key>n</key> <integer> +42 </integer>\n"
      "  <key>d</key> <data>\n   AAEC\n   Aw==\n  </data>\n"
      "  <key>s</key> <string>x&amp;y&#13;</string>\n"
      "  <key>e</key> <array></array>\n"
      "</dict>\n</plist>\n";
  const auto v = pl::from_xml(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ((*v)["n"], pf::Value(42));
  // The data is decoded across its line break into four bytes; the length is needed as the first
  // is NUL.
  EXPECT_EQ((*v)["d"].as_data().bytes(), std::string("\0\1\2\3", 4));
  // The carriage return survives because it is written as a reference, which line-end handling
  // leaves alone.
  EXPECT_EQ((*v)["s"], pf::Value("x&y\r"));
  EXPECT_TRUE((*v)["e"].is_array());
}

}  // namespace
