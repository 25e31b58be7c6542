/*
 * Pins how loosely typed values turn into booleans, display text, bounded numbers and hexadecimal
 * text. The larger input sets are tables walked by one loop that prints the failing input, while
 * single expectations cover defaults and bounds. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/categories/Coercions.h"

namespace pf = platform::foundation;
using namespace Categories;

TEST(Coercions, ToBool) {
  // Text is compared without trimming, so "true" with a space before or a line break after it is
  // false. Numbers go by sign, not by spelling: the text "2" is false, but the number 42 is true
  // and -3 is false.
  const struct {
    pf::Value value;
    bool expected;
  } cases[] = {
      {"true", true},   {"TRUE", true}, {"True", true}, {"yes", true},    {"YES", true},
      {"Yes", true},    {"1", true},    {"", false},    {"0", false},     {"no", false},
      {"false", false}, {"on", false},  {"01", false},  {" true", false}, {"true\n", false},
      {"y", false},     {"1.0", false}, {"2", false},   {1, true},        {42, true},
      {0, false},       {-3, false},    {true, true},   {false, false},   {pf::Value(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_bool(c.value), c.expected) << c.value.inspect();
  // With a default: only nil reads it, and gives it back unchanged.
  EXPECT_EQ(to_bool(pf::Value(), pf::Value(true)), pf::Value(true));
  EXPECT_EQ(to_bool(pf::Value(), pf::Value("maybe")), pf::Value("maybe"));
  EXPECT_EQ(to_bool(pf::Value(false), pf::Value(true)), pf::Value(false));
  EXPECT_EQ(to_bool(pf::Value("yes"), pf::Value(false)), pf::Value(true));
}

TEST(Coercions, BlankAndDefaultText) {
  EXPECT_TRUE(is_blank(pf::Value("")));
  EXPECT_TRUE(is_blank(pf::Value()));
  // White space is not blank here, although to_s_default below replaces it with the default.
  EXPECT_FALSE(is_blank(pf::Value(" ")));
  EXPECT_FALSE(is_blank(pf::Value("\n")));
  EXPECT_TRUE(is_blank(std::optional<std::string>()));

  // The explicit length 4 keeps both NUL bytes in the third input; without it the string would end
  // before them.
  const struct {
    pf::Value value;
    pf::Value expected;
  } cases[] = {
      {"   ", "n/a"},       {"\t\n", "n/a"},      {std::string("  \0\0", 4), "n/a"},
      {"x", "x"},           {"\u00A0", "\u00A0"},  // a no-break space is content
      {pf::Value(), "n/a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_s_default(c.value), c.expected) << c.value.inspect();
  EXPECT_EQ(to_s_default(pf::Value("  "), pf::Value("none")), pf::Value("none"));
  EXPECT_EQ(to_s_default(pf::Value(), pf::Value()), pf::Value());
  EXPECT_EQ(to_s_default(std::optional<std::string>(" x "), "-"), " x ");
}

TEST(Coercions, LimitRange) {
  // Ranges: the upper bound is the end as written, also for a range that excludes it.
  EXPECT_EQ(limit_range(7, 0, 5), 5);
  EXPECT_EQ(limit_range(-2, 0, 5), 0);
  EXPECT_EQ(limit_range(4, 2, 3), 3);
  EXPECT_EQ(limit_range(1, 2, 3), 2);
  // With reversed bounds the lower one wins: min(4, 1) is 1, then max(1, 5) is 5.
  EXPECT_EQ(limit_range(4, 5, 1), 5);
  // A number: bounds 0 and the number.
  EXPECT_EQ(limit_range(3, pf::Value(10)), pf::Value(3));
  EXPECT_EQ(limit_range(12, pf::Value(10)), pf::Value(10));
  EXPECT_EQ(limit_range(-1, pf::Value(10)), pf::Value(0));
  EXPECT_EQ(limit_range(4, pf::Value(-1)), pf::Value(0));
  // A real bound comes back as a real number.
  const pf::Value real = limit_range(12, pf::Value(2.5));
  EXPECT_TRUE(real.is_float());
  EXPECT_EQ(real, pf::Value(2.5));
}

TEST(Coercions, ToHex) {
  // Negative numbers are a sign and a magnitude, not two's complement: 26 is 1 * 16 + 10, hence
  // -1A. The magnitude of INT64_MIN does not fit in int64_t, so plain negation would overflow.
  const struct {
    int64_t n;
    const char* hex;
  } cases[] = {{255, "FF"},
               {4096, "1000"},
               {0, "0"},
               {-26, "-1A"},
               {INT64_MAX, "7FFFFFFFFFFFFFFF"},
               {INT64_MIN, "-8000000000000000"}};
  for (const auto& c : cases)
    EXPECT_EQ(to_hex(c.n), c.hex) << c.n;
}
