/*
 * Checks JSON writing and reading on Value: compact output, the inputs that give nil, results
 * passed through a block, and which exception each kind of bad input raises.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/Json.h"

namespace pf = platform::foundation;
using pf::Value;
namespace JSON = Kamuvet::JSON;

TEST(KamuvetJson, GenerateIsCompact) {
  pf::Dictionary d;
  d.set("a", Value(1));
  EXPECT_EQ(JSON::generate(Value(d)), "{\"a\":1}");
  EXPECT_EQ(JSON::generate(Value(pf::Array{Value(), Value(true), Value(false)})),
            "[null,true,false]");
  // A date has no JSON form and is refused, not turned into text.
  EXPECT_THROW(JSON::generate(Value(pf::Date(0))), pf::JsonError);
}

TEST(KamuvetJson, ParseNilAndFalseGiveNilWithoutCallingTheBlock) {
  bool called = false;
  // The flag is needed because the block hands its argument back: a call with nil would give the
  // same result as no call.
  auto block = [&](Value v) {
    called = true;
    return v;
  };
  EXPECT_TRUE(JSON::parse(Value(), block).is_nil());
  EXPECT_TRUE(JSON::parse(Value(false), block).is_nil());
  EXPECT_FALSE(called);
}

TEST(KamuvetJson, ParseFragmentsNullsAndBlocks) {
  EXPECT_EQ(JSON::parse(Value("3")), Value(3));
  EXPECT_EQ(JSON::parse(Value("true")), Value(true));
  Value d = JSON::parse(Value("{\"a\":null}"));
  // A key with null stays in the dictionary with a nil value, so only contains can tell it from a
  // missing key.
  EXPECT_TRUE(d.as_dictionary().contains("a"));
  EXPECT_TRUE(d["a"].is_nil());
  d.mutable_dictionary().set("b", Value(2));  // mutable
  EXPECT_EQ(d["b"], Value(2));
  EXPECT_EQ(JSON::parse(Value("[1,2,3]"),
                        [](Value v) { return Value(static_cast<int64_t>(v.as_array().size())); }),
            Value(3));
  // Raw bytes and text must parse alike, also for a character outside ASCII.
  EXPECT_EQ(JSON::parse(Value(pf::Data("{\"x\":\"\u00e9\"}"))),
            JSON::parse(Value("{\"x\":\"\u00e9\"}")));
}

TEST(KamuvetJson, BadTextRaisesParserError) {
  for (const char* text : {"", "{", "[1,]", "x"})
    EXPECT_THROW(JSON::parse(Value(text)), JSON::ParserError) << text;
  // A value that is neither text nor data is a wrong argument, kept apart from malformed text,
  // which raises ParserError.
  EXPECT_THROW(JSON::parse(Value(5)), std::invalid_argument);
}
