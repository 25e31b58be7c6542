/*
 * Pins down which type and value the text of one YAML scalar turns into. Tables pair a text with
 * its expected outcome, and ScalarScanner::tokenize_from converts it. Where no type fits,
 * typed_value gives nothing and tokenize_from hands back the text unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libs/yaml/ScalarScanner.h"

namespace pf = platform::foundation;
using YAML::ScalarScanner;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  const char* text;
  pf::Value expected;
};

void expect_kind_and_value(const Case& c) {
  const pf::Value got = ScalarScanner::tokenize_from(c.text);
  // The kind has its own check, so that "1:30.5" must give the float 5430.0 and not an integer of
  // equal value.
  EXPECT_EQ(got.kind(), c.expected.kind()) << "'" << c.text << "' gave " << got.inspect();
  EXPECT_EQ(got, c.expected) << "'" << c.text << "'";
}
}  // namespace

TEST(ScalarTyping, NumbersInEveryBase) {
  // Fields split by colons start at hours, so 1:30 is 3600 + 1800 = 5400, and a fraction belongs
  // to the last field: 1:30.5 is 3600 + 30.5 * 60 = 5430.0. A minus covers the first field alone:
  // -1:30:00 is -3600 + 1800 = -1800.
  const Case cases[] = {
      {"0b1010", 10},
      {"017", 15},
      {"0x1F", 31},
      {"-0x1F", -31},
      {"1,000", 1000},
      {"1_000", 1000},
      {"+0", 0},
      {"0", 0},
      {"-42", -42},
      {"1:30:00", 5400},
      {"1:30", 5400},
      {"0:01:30", 90},
      {"-1:30:00", -1800},
      {"1:30:30.5", 5430.5},
      {"1:30.5", 5430.0},
      {"1.5", 1.5},
      {".5", 0.5},
      {"1,000.5", 1000.5},
      {"-1.5e+3", -1500.0},
      {"+2.25", 2.25},
      {"9223372036854775807", int64_t(9223372036854775807)},
  };
  for (const auto& c : cases)
    expect_kind_and_value(c);
}

TEST(ScalarTyping, SpecialFloatsSymbolsBooleansAndNil) {
  const Case cases[] = {
      {".inf", kInf},
      {"+.INF", kInf},
      {".Inf", kInf},
      {"-.Inf", -kInf},
      {":name", pf::Value::symbol("name")},
      {":\"quoted name\"", pf::Value::symbol("quoted name")},
      {":'a\"", pf::Value::symbol("a")},
      {"yes", true},
      {"Y", true},
      {"ON", true},
      {"True", true},
      {"No", false},
      {"n", false},
      {"OFF", false},
      {"~", pf::Value()},
  };
  for (const auto& c : cases)
    expect_kind_and_value(c);
  // NaN is unequal to itself, so it cannot go in the table, whose values are compared with ==.
  const pf::Value nan = ScalarScanner::tokenize_from(".NaN");
  ASSERT_TRUE(nan.is_float());
  EXPECT_TRUE(std::isnan(nan.as_float()));
}

// Texts that no rule claims, or that a rule claims but that cannot be converted, stay text.
TEST(ScalarTyping, TextsThatStayText) {
  // 1.5e3 lacks the exponent's sign and 1e+3 the decimal point, 08 holds a digit that octal does
  // not have, and the twenty nines exceed int64.
  for (const char* text : {"",
                           "null",
                           "Null",
                           "+.nan",
                           "08",
                           "1.5e3",
                           "1e+3",
                           "2001-12-14",
                           "hello",
                           "0x_",
                           "0b,",
                           "1.",
                           "-1.",
                           ".",
                           "1.e+5",
                           "2001-13-14 10:00:00",
                           "2001-12-14 24:00:00",
                           "2001-02-29 10:00:00",
                           "2001-12-14 10:00:00.",
                           "99999999999999999999",
                           "1:30\nmore",
                           "12\nfoo",
                           "yes please"}) {
    EXPECT_FALSE(ScalarScanner::typed_value(text).has_value()) << "'" << text << "'";
    const pf::Value v = ScalarScanner::tokenize_from(text);
    ASSERT_TRUE(v.is_string()) << "'" << text << "' gave " << v.inspect();
    EXPECT_EQ(v.as_string(), text);
  }
}

TEST(ScalarTyping, Timestamps) {
  // A time without a zone counts as UTC, and an offset is subtracted: -05:00 puts the first case
  // 18000 seconds after the second. The minus of -00:30 counts although its hours are zero.
  const struct {
    const char* text;
    double seconds;
  } cases[] = {
      // 2001-12-15 02:59:43.10 UTC
      {"2001-12-14t21:59:43.10-05:00", 1008385183.10},
      {"2001-12-14 21:59:43.10", 1008367183.10},
      {"2001-12-14 21:59:43Z", 1008367183.0},
      {"2001-12-14T21:59:43+01:30", 1008367183.0 - 5400},
      {"2001-12-14 21:59:43 -00:30", 1008367183.0 + 1800},
      {"1970-01-01 00:00:00", 0},
      {"2000-02-29 12:00:00", 951825600},
  };
  for (const auto& c : cases) {
    const pf::Value v = ScalarScanner::tokenize_from(c.text);
    ASSERT_TRUE(v.is_date()) << c.text << " gave " << v.inspect();
    EXPECT_NEAR(v.as_date().seconds_since_1970(), c.seconds, 1e-6) << c.text;
  }
}

// A plain scalar folded over an empty line is matched line by line.
TEST(ScalarTyping, RulesMatchAnyLineOfAFoldedScalar) {
  // One line that is exactly "yes" is enough for a boolean; in "yes please" the word does not fill
  // its line.
  EXPECT_EQ(ScalarScanner::tokenize_from("yes\n\nother words"), pf::Value(true));
  EXPECT_EQ(ScalarScanner::tokenize_from("words\n:sym"), pf::Value::symbol("sym"));
}
