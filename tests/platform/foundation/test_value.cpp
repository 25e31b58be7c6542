/*
 * Pins down the rules of the value types that other code relies on: truthiness, equality across
 * kinds, copies, missing lookups, dictionary order, and the text forms of dates and data.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Value.h"

namespace pf = platform::foundation;
using pf::Value;

TEST(Value, NilAndFalseAreDistinctAndBothFalsy) {
  Value nil, f(false), zero(0), empty("");
  EXPECT_TRUE(nil.is_nil());
  EXPECT_FALSE(f.is_nil());
  EXPECT_NE(nil, f);
  EXPECT_FALSE(nil.truthy());
  EXPECT_FALSE(f.truthy());
  // Only nil and false are falsy here, unlike in C++, where zero is false as well.
  EXPECT_TRUE(zero.truthy());
  EXPECT_TRUE(empty.truthy());
}

TEST(Value, IntegersAndFloatsAreDistinctKindsThatCompareNumerically) {
  Value i(1), d(1.0);
  EXPECT_TRUE(i.is_integer());
  EXPECT_TRUE(d.is_float());
  EXPECT_EQ(i, d);
  EXPECT_NE(Value(1), Value(2.5));
  // This is 2^53 + 1, which a double cannot hold; a detour through floating point would give
  // 9007199254740992.
  EXPECT_EQ(Value(int64_t{9007199254740993}).as_integer(), 9007199254740993);
  // There is no silent conversion, even though 1.0 is a whole number and equals 1.
  EXPECT_THROW(d.as_integer(), pf::ValueTypeError);
}

TEST(Value, StringsAndSymbolsDiffer) {
  EXPECT_NE(Value("a"), Value::symbol("a"));
  EXPECT_EQ(Value::symbol("a").text(), std::optional<std::string>("a"));
  EXPECT_EQ(Value(3).text(), std::nullopt);
}

TEST(Value, CopiesOfCollectionsAreIndependent) {
  Value a(pf::Array{Value(1), Value(2)});
  Value b = a;
  b.mutable_array().push_back(Value(3));
  EXPECT_EQ(a.as_array().size(), 2u);
  EXPECT_EQ(b.as_array().size(), 3u);

  Value d(pf::Dictionary{{"k", Value("v")}});
  Value e = d;
  e.mutable_dictionary().set("k", Value("w"));
  EXPECT_EQ(d["k"], Value("v"));
  EXPECT_EQ(e["k"], Value("w"));
}

TEST(Value, LookupsOfMissingThingsAnswerNil) {
  Value d(pf::Dictionary{{"a", Value(1)}});
  EXPECT_TRUE(d["missing"].is_nil());
  // Indexing a value that is not a dictionary answers nil instead of throwing.
  EXPECT_TRUE(Value(5)["a"].is_nil());
  EXPECT_TRUE(Value(pf::Array{}).at(3).is_nil());
}

TEST(Dictionary, KeepsInsertionOrderAndPositionOnOverwrite) {
  pf::Dictionary d;
  for (int i = 0; i < 40; ++i)
    d.set("k" + std::to_string(i), Value(i));  // past the index threshold
  // Overwriting keeps the key's place, so k5 is still at position 5.
  d.set("k5", Value("five"));
  EXPECT_EQ(d.keys()[5], "k5");
  EXPECT_EQ(d.get("k5"), Value("five"));
  EXPECT_TRUE(d.erase("k0"));
  EXPECT_FALSE(d.erase("k0"));
  EXPECT_EQ(d.keys().front(), "k1");
  // Erasing k0 moved k39 from position 39 to 38, so a lookup by a stale position would fail here.
  EXPECT_EQ(d.get("k39"), Value(39));
  EXPECT_EQ(d.size(), 39u);
}

TEST(Dictionary, EqualityIgnoresOrder) {
  pf::Dictionary a{{"x", Value(1)}, {"y", Value(2)}};
  pf::Dictionary b{{"y", Value(2)}, {"x", Value(1)}};
  EXPECT_EQ(a, b);
  b.set("x", Value(3));
  EXPECT_NE(a, b);
}

TEST(Date, Iso8601RoundTripKeepsMilliseconds) {
  pf::Date d(1781639417.123);
  auto text = d.iso8601();
  EXPECT_EQ(text, "2026-06-16T19:50:17.123Z");
  auto back = pf::Date::from_iso8601(text);
  ASSERT_TRUE(back);
  // The text carries milliseconds, so the comparison allows for rounding in the floating-point
  // seconds.
  EXPECT_NEAR(back->seconds_since_1970(), d.seconds_since_1970(), 1e-6);
  EXPECT_FALSE(pf::Date::from_iso8601("not a date"));
}

TEST(Data, Base64RoundTripOfArbitraryBytes) {
  std::string bytes;
  // Covers all 256 byte values, zero included, so neither a terminator nor a sign can cut or
  // change the data.
  for (int i = 0; i < 256; ++i)
    bytes.push_back(static_cast<char>(i));
  pf::Data d(bytes);
  auto back = pf::Data::from_base64(d.base64());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bytes(), bytes);
  EXPECT_FALSE(pf::Data::from_base64("@@@"));
}
