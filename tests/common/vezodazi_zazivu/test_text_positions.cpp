/*
 * Checks the helpers that turn positions in a text into ranges, characters, line numbers and line
 * starts. Positions count UTF-16 units and lines count from zero, and positions outside the text
 * are part of the tables because the helpers must answer them too.
 */
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/categories/TextPositions.h"

using namespace Categories;

namespace {
// S: one character outside the Basic Multilingual Plane (two units); E: e and a combining acute.
const std::string S = "\U0001F600";
const std::string E = "e\u0301";
}  // namespace

TEST(TextPositions, SafeRanges) {
  // The range is clipped, then widened to whole characters. Location -2 with length 3 ends at 1,
  // leaving {0, 1}. Unit 2 of "a" + S + "b" is the second half of S, so {2, 1} becomes {1, 2};
  // with length 0 it only moves back to 1.
  const struct {
    std::string text;
    int64_t location, length;
    TextRange expected;
  } cases[] = {
      {"abc", -2, 3, {0, 1}},        {"abc", -2, 1, {0, 0}},  {"abc", 5, 2, {3, 0}},
      {"abc", 1, 10, {1, 2}},        {"abc", 1, -1, {1, 0}},  {"a" + S + "b", 2, 1, {1, 2}},
      {"a" + S + "b", 2, 0, {1, 0}}, {E + "x", 1, 1, {0, 2}}, {"", 0, 5, {0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(make_safe_range(c.text, c.location, c.length), c.expected)
        << c.text << " " << c.location << " " << c.length;
  EXPECT_EQ(safe_substring("abc", 0, 100), "abc");
  EXPECT_EQ(safe_substring("abc", 3, 1), "");
  EXPECT_EQ(safe_substring("a" + S + "b", 2, 1), S);
}

TEST(TextPositions, Characters) {
  const std::string t = "a" + S + "b";
  // Position 2 lies inside S, so both directions answer S. Position 4 is the end: nothing follows,
  // "b" precedes.
  const struct {
    int64_t position;
    std::string next, prev;
  } cases[] = {{0, "a", ""}, {1, S, "a"}, {2, S, S},   {3, "b", S},
               {4, "", "b"}, {5, "", ""}, {-1, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(next_char(t, c.position), c.next) << c.position;
    EXPECT_EQ(prev_char(t, c.position), c.prev) << c.position;
  }
  EXPECT_EQ(next_char(E + "x", 1), E);
  EXPECT_TRUE(is_next_char_is("abc", "a", 0));
  EXPECT_FALSE(is_next_char_is("abc", "b", 0));
  EXPECT_TRUE(is_prev_char_is("abc", "b", 2));
  // The UTF-16 forms answer alike.
  EXPECT_EQ(next_char(std::u16string_view(u"a\U0001F600b"), 2), u"\U0001F600");
}

TEST(TextPositions, LineNumbers) {
  const struct {
    std::string text;
    int64_t position, line;
  } by_position[] = {
      {"ab\ncd", 0, 0}, {"ab\ncd", 1, 0}, {"ab\ncd", 2, 0},   {"ab\ncd", 3, 1},
      {"ab\ncd", 4, 1}, {"ab\ncd", 5, 1}, {"ab\ncd", 99, 1},  {"ab\ncd", -4, 0},
      {"ab\n", 3, 0},   {"", 0, 0},       {"", 5, 0},         {"a\rb\rc", 4, 2},
      {"a\r\nb", 3, 1}, {"a\r\nb", 2, 0}, {"a\u2028b", 2, 1}, {S + "\n" + S, 3, 1},
  };
  for (const auto& c : by_position)
    EXPECT_EQ(line_number_from_position(c.text, c.position), c.line)
        << "'" << c.text << "' at " << c.position;
  // A line past the last gives the start of the last one, a negative line gives 0.
  const struct {
    std::string text;
    int64_t line, position;
  } by_line[] = {
      {"ab\ncd", 0, 0}, {"ab\ncd", 1, 3}, {"ab\ncd", 7, 3},    {"ab\ncd", -1, 0},
      {"ab\n", 1, 3},   {"", 3, 0},       {"a\rb\r\nc", 2, 5},
  };
  for (const auto& c : by_line)
    EXPECT_EQ(position_from_line_number(c.text, c.line), c.position)
        << "'" << c.text << "' line " << c.line;
}

TEST(TextPositions, LineStartsKnowOnlyTheLineFeed) {
  const struct {
    std::string text;
    int64_t position, start;
  } cases[] = {
      {"ab\ncd", 0, 0}, {"ab\ncd", 1, 0},  {"ab\ncd", 2, 0},  {"ab\ncd", 3, 3},
      {"ab\ncd", 5, 3}, {"ab\ncd", 50, 3}, {"a\rb\rc", 4, 0}, {"", 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(start_of_line_position(c.text, c.position), c.start) << c.position;
  // The search begins at the start of the line, 3, and runs on over the feed at 5 to the "x" at
  // 10.
  EXPECT_EQ(first_nonwhitespace_at_start_of_line_position("ab\n  \n    x", 4), 10);
  // With nothing but white space the answer is the end of the text.
  EXPECT_EQ(first_nonwhitespace_at_start_of_line_position("  \t ", 2), 4);
  // The answer may lie before the given position: 5 for 6.
  EXPECT_EQ(first_nonwhitespace_at_start_of_line_position("ab\n  cd", 6), 5);
}

TEST(TextPositions, Alphanumeric) {
  for (const char* yes : {"abc123", "\u00C4rger", "42"})
    EXPECT_TRUE(is_alphanumeric(std::string_view(yes))) << yes;
  // The empty text is refused, and a trailing line feed is not overlooked.
  for (const char* no : {"", "a b", "x_y", "ab\n", "a-b"})
    EXPECT_FALSE(is_alphanumeric(std::string_view(no))) << no;
}
