/*
 * Checks how values become JSON text and are read back, and which of them are refused. The round
 * trips pass a Value through Json::generate and Json::parse and compare the result with what went
 * in, so a fault on either side shows. Refusals in both directions arrive as a JsonError. The last
 * table checks is_valid_utf8 on its own.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace pf = platform::foundation;
using pf::Json;
using pf::Value;

TEST(Json, AwkwardStringsRoundTrip) {
  // The string with a NUL is given its length because construction from the bare literal would
  // stop there, after 4 of its 12 bytes.
  const std::vector<std::string> cases = {
      "",
      "plain",
      "quote \" and backslash \\ and slash /",
      std::string("nul \0 inside", 12),
      "controls \x01\x1f\b\f\n\r\t\x7f",
      "line separators \u2028 and \u2029",
      "emoji \U0001F600 and accents éü and CJK 漢字",
      "</script><!-- -->",
  };
  for (const auto& s : cases) {
    const std::string text = Json::generate(Value(s));
    EXPECT_EQ(Json::parse(text), Value(s)) << text;
    // Nothing in the output ends a line of script source.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("\u2028"), std::string::npos);
    EXPECT_EQ(text.find("\u2029"), std::string::npos);
  }
}

TEST(Json, SeparatorsAreWrittenAsEscapes) {
  EXPECT_EQ(Json::generate(Value("a\u2028b\u2029")), "\"a\\u2028b\\u2029\"");
  EXPECT_EQ(Json::generate(Value(std::string("\0", 1))), "\"\\u0000\"");
}

TEST(Json, KindsSurviveARoundTrip) {
  Value v(pf::Dictionary{{"int", Value(1)},
                         {"float", Value(1.0)},
                         {"neg", Value(-0.5)},
                         {"big", Value(int64_t{9223372036854775807})},
                         {"list", Value(pf::Array{Value(), Value(true), Value(false)})},
                         {"nested", Value(pf::Dictionary{{"k", Value("v")}})}});
  // The float 1.0 has to be written so that it does not read back as the integer 1, and
  // 9223372036854775807 must not pass through a double, which would round it to
  // 9223372036854775808.
  Value back = Json::parse(Json::generate(v));
  EXPECT_TRUE(back["int"].is_integer());
  EXPECT_TRUE(back["float"].is_float());
  EXPECT_EQ(back["big"].as_integer(), 9223372036854775807);
  EXPECT_EQ(back, v);
  EXPECT_EQ(Json::generate(Value(pf::Array{Value(), Value(true), Value(false)})),
            "[null,true,false]");
  EXPECT_EQ(Json::generate(Value(pf::Dictionary{{"a", Value(1)}})), "{\"a\":1}");
  EXPECT_EQ(Json::generate(Value::symbol("name")), "\"name\"");
}

TEST(Json, ValuesWithoutAJsonFormAreErrors) {
  EXPECT_THROW(Json::generate(Value(pf::Date(0))), pf::JsonError);
  EXPECT_THROW(Json::generate(Value(pf::Data("x"))), pf::JsonError);
  EXPECT_THROW(Json::generate(Value(std::numeric_limits<double>::infinity())), pf::JsonError);
  EXPECT_THROW(Json::generate(Value(std::nan(""))), pf::JsonError);
  EXPECT_THROW(Json::generate(Value(std::string("\xff\xfe"))), pf::JsonError);
  EXPECT_THROW(Json::generate(Value(pf::Array{Value(std::string("ok")), Value(pf::Data("x"))})),
               pf::JsonError);
}

TEST(Json, MalformedTextIsRefused) {
  // A text can follow the grammar and still be refused: 1e999 is past the largest double, about
  // 1.8e308, and is not read as infinity, which generate could not write back.
  const std::vector<std::string> bad = {
      "",
      " ",
      "{",
      "[1,",
      "[1,]",
      "{\"a\":}",
      "{\"a\" 1}",
      "{a:1}",
      "tru",
      "nul",
      "01",
      "1.",
      ".5",
      "-",
      "1e",
      "\"unterminated",
      "\"bad escape \\x\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"raw \x01 control\"",
      "[1] 2",
      "\xff",
      "NaN",
      "Infinity",
      "1e999",
  };
  for (const auto& text : bad)
    EXPECT_THROW(Json::parse(text), pf::JsonError) << text;
}

TEST(Json, FragmentsAndSurrogatePairsParse) {
  EXPECT_EQ(Json::parse("3"), Value(3));
  EXPECT_EQ(Json::parse(" true "), Value(true));
  EXPECT_TRUE(Json::parse("null").is_nil());
  // The two escapes make one character: 0x10000 + (0xd83d - 0xd800) * 0x400 + (0xde00 - 0xdc00) =
  // 0x1f600. Half a pair is an error, as the table above shows.
  EXPECT_EQ(Json::parse("\"\\ud83d\\ude00\""), Value("\U0001F600"));
  EXPECT_EQ(Json::parse("-0.0").as_float(), 0.0);
  EXPECT_TRUE(Json::parse("18446744073709551616").is_float());  // past 64 bits
}

TEST(Json, DeepNestingIsRefusedNotACrash) {
  // Unclosed brackets are an error in any case; what matters is that the parser answers with a
  // JsonError and does not run out of stack on the way. Any limit on depth has to let 500 levels
  // through.
  std::string deep(100000, '[');
  EXPECT_THROW(Json::parse(deep), pf::JsonError);
  std::string ok(500, '[');
  ok += std::string(500, ']');
  EXPECT_NO_THROW(Json::parse(ok));
}

TEST(Json, PrettyOutputParsesBackTheSame) {
  Value v(
      pf::Dictionary{{"b", Value(pf::Array{Value(1), Value(2)})}, {"a", Value(pf::Dictionary{})}});
  std::string pretty = Json::generate(v, {true, true});
  EXPECT_NE(pretty.find('\n'), std::string::npos);
  EXPECT_LT(pretty.find("\"a\""), pretty.find("\"b\""));
  EXPECT_EQ(Json::parse(pretty), v);
}

// Well-shaped bytes are not enough: overlong forms, surrogates and values past U+10FFFF are
// refused along with sequences cut short.
TEST(Utf8, ValidationTable) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"ascii", true},
      {"\xc3\xa9", true},
      {"\xe2\x80\xa8", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xc3", false},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
      {"\x80", false},
      {"\xe2\x80", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pf::is_valid_utf8(c.bytes), c.valid) << c.bytes.size();
}
