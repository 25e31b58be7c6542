#include <gtest/gtest.h>

#include "platform/foundation/TextRanges.h"
#include "tests/support/MalformedUtf8.h"

namespace text = platform::foundation::text;
using text::Utf16Range;

TEST(TextRanges, ComposedCharactersNeverSplit) {
  // a, a surrogate pair (U+1F600), e with a combining acute, a family emoji sequence, b.
  const std::u16string s = u"a\U0001F600e\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467b";
  const struct {
    int64_t index;
    Utf16Range expected;
  } cases[] = {
      {0, {0, 1}}, {1, {1, 2}}, {2, {1, 2}},   {3, {3, 2}},   {4, {3, 2}},
      {5, {5, 8}}, {9, {5, 8}}, {13, {13, 1}}, {14, {14, 0}}, {-1, {-1, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::composed_character_range_at(s, c.index), c.expected) << c.index;
  EXPECT_EQ(text::composed_character_ranges_for(s, {2, 2}), (Utf16Range{1, 4}));
  EXPECT_EQ(text::composed_character_ranges_for(s, {2, 0}), (Utf16Range{1, 0}));
}

TEST(TextRanges, LineRangesKnowEveryTerminator) {
  const std::u16string s = u"ab\ncd\r\nef\rgh\u2028ij";
  const struct {
    int64_t index;
    Utf16Range expected;
  } cases[] = {
      {0, {0, 3}}, {2, {0, 3}},   {3, {3, 4}},   {5, {3, 4}},   {6, {3, 4}},
      {7, {7, 3}}, {10, {10, 3}}, {13, {13, 2}}, {15, {13, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::line_range_for(s, {c.index, 0}), c.expected) << c.index;
  EXPECT_EQ(text::line_range_for(u"ab\n", {3, 0}), (Utf16Range{3, 0}));
  EXPECT_EQ(text::line_range_for(u"", {0, 0}), (Utf16Range{0, 0}));
}

TEST(TextRanges, Utf8Validity) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain", true},     {"caf\xC3\xA9", true},   {"\xF0\x9F\x98\x80", true},
      {"", true},          {"\xFF", false},         {"caf\xE9", false},
      {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
      {"\xE2\x82", false}, {"\xC3", false},         {"a\x80", false},
      // Long runs of ASCII around the characters and faults, at every place in a word of eight.
      {"abcdefgh\xFF", false},
      {"abcdefg\xC3\xA9xyzabcdefgh", true},
      {"abcdefghijklmno\xE2\x82\xAC", true},
      {"abcdefghijklmnop\xE2\x82", false},
      {"abcdefghijklmnopqrstuvw\xED\xA0\x80" "abcdefgh", false},
      {std::string(64, 'x').append("\xF0\x9F\x98\x80").append(64, 'y'), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextRanges, WhiteSpaceAndAlphanumerics) {
  EXPECT_EQ(text::first_non_white_space(u"  \n\u3000\tx", 0), 5);
  EXPECT_EQ(text::first_non_white_space(u"   ", 1), 3);
  EXPECT_TRUE(text::is_alphanumeric(u"\u00C4rger42"));
  EXPECT_FALSE(text::is_alphanumeric(u"x_y"));
  EXPECT_FALSE(text::is_alphanumeric(u""));
}

// Bytes that are not UTF-8, made text to show: one U+FFFD for each maximal subpart, in the copy as
// UTF-8 and in the UTF-16 the editor takes.
TEST(TextRanges, BytesThatAreNotUtf8BecomeOneReplacementForEachMaximalSubpart) {
  for (const auto& c : radodora::testing::malformed_utf8_cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::replacing_invalid_utf8(c.bytes), c.text);
    EXPECT_TRUE(text::is_valid_utf8(text::replacing_invalid_utf8(c.bytes)));
    EXPECT_EQ(text::utf16(c.bytes), text::utf16(c.text));
    // Around a long run of well-formed text, which is copied as it stands.
    const std::string run(40, 'x');
    EXPECT_EQ(text::replacing_invalid_utf8(run + c.bytes + run), run + c.text + run);
  }
}

// The runs drawn as emoji pictures: characters shown as pictures by default, text characters asked
// to be pictures with U+FE0F, with their modifiers, keycaps, tags and joined pictures; nothing
// else.
TEST(TextRanges, EmojiRunsAreThePicturesAndWhatBelongsToThem) {
  const struct {
    const char* what;
    std::u16string text;
    std::vector<Utf16Range> runs;
  } cases[] = {
      {"plain text", u"plain text, digits 123 # * ©", {}},
      {"a picture by default", u"a\U0001F600b", {{1, 2}}},
      {"two apart", u"\U0001F600 \U0001F389", {{0, 2}, {3, 2}}},
      {"neighbours make one run", u"\U0001F600\U0001F389", {{0, 4}}},
      {"a text character asked to be a picture", u"\u2764\uFE0F!", {{0, 2}}},
      {"a text character left as text", u"\u2764 \u263A", {}},
      {"a picture asked to be text", u"\u231A\uFE0E", {}},
      {"a keycap", u"1\uFE0F\u20E3 2", {{0, 3}}},
      {"a skin tone", u"\U0001F44D\U0001F3FD", {{0, 4}}},
      {"a family joined", u"\U0001F468\u200D\U0001F469\u200D\U0001F467.", {{0, 8}}},
      {"a flag of regional letters", u"\U0001F1E9\U0001F1EA", {{0, 4}}},
      {"a joiner before text ends the run", u"\U0001F600\u200Dx", {{0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::emoji_runs(c.text), c.runs);
  }
}
