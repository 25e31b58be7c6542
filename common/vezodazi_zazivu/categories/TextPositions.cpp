/*
 * Answers questions about positions in a text by clamping the request first and then asking the
 * platform's text functions for character and line boundaries. The work is done in the UTF-16
 * forms; the UTF-8 forms convert the text, call those and convert any text result back. Substrings
 * build on the safe range, and the previous-character and comparison functions build on the
 * next-character one. Nothing is kept between calls.
 */
#include "common/vezodazi_zazivu/categories/TextPositions.h"

#include <algorithm>

namespace Categories {

namespace text = platform::foundation::text;

namespace {
int64_t len(std::u16string_view s) {
  return static_cast<int64_t>(s.size());
}
}  // namespace

TextRange make_safe_range(std::u16string_view s, int64_t location, int64_t length) {
  const int64_t L = len(s);
  // The part of the range that lies before the text is cut off.
  if (location < 0) length += location;
  // A negative location has already shortened the length by the part before the text: location -2
  // with length 5 becomes location 0 with length 3.
  const int64_t safe_location = std::clamp<int64_t>(location, 0, L);
  // The length is compared with the room left instead of being added to the location, so a very
  // large length cannot overflow here. The outer max turns a negative length into 0.
  const int64_t safe_length = std::max<int64_t>(0, std::min(length, L - safe_location));
  TextRange r = text::composed_character_ranges_for(s, {safe_location, safe_length});
  // Tests the length after the cut above, so location -3 with length 2 also ends up empty, even if
  // the widening returned a whole character.
  if (length <= 0) r.length = 0;
  return r;
}

std::u16string safe_substring(std::u16string_view s, int64_t location, int64_t length) {
  const TextRange r = make_safe_range(s, location, length);
  return std::u16string(s.substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length)));
}

std::u16string next_char(std::u16string_view s, int64_t position) {
  if (position < 0 || position >= len(s)) return u"";
  const TextRange r = text::composed_character_range_at(s, position);
  return std::u16string(s.substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length)));
}

std::u16string prev_char(std::u16string_view s, int64_t position) {
  // Stepping back one unit may land inside a composed character, and next_char then returns all of
  // it. Position 0 becomes -1 and gives an empty string; the text's length gives the last
  // character.
  return next_char(s, position - 1);
}

bool is_next_char_is(std::u16string_view s, std::u16string_view character, int64_t position) {
  // Compares the whole composed character, so a letter followed by a combining mark does not equal
  // the bare letter. Outside the text only an empty `character` matches.
  return next_char(s, position) == character;
}

bool is_prev_char_is(std::u16string_view s, std::u16string_view character, int64_t position) {
  return prev_char(s, position) == character;
}

int64_t line_number_from_position(std::u16string_view s, int64_t position) {
  const int64_t p = std::min(position, len(s) - 1);
  int64_t line = -1;
  int64_t index = 0;
  // For "a\nb" and position 2, the first step moves index to 2 and line to 0, the second moves
  // index to 3 and line to 1, and the walk stops with 1.
  while (index <= p) {
    // Every line that begins before the end holds at least one unit, so the walk moves on.
    index = text::line_range_for(s, {index, 0}).end();
    ++line;
  }
  return std::max<int64_t>(line, 0);
}

int64_t position_from_line_number(std::u16string_view s, int64_t line) {
  const int64_t L = len(s);
  int64_t answer = 0, index = 0, counter = 0;
  while (counter <= line && index <= L) {
    const TextRange r = text::line_range_for(s, {index, 0});
    answer = r.location;
    if (r.end() == index) break;  // at the end: every further step gives the same line
    index = r.end();
    ++counter;
  }
  return answer;
}

int64_t start_of_line_position(std::u16string_view s, int64_t position) {
  if (s.empty() || position <= 0) return 0;
  // The search begins one unit before the position, so a line feed belongs to the line it ends: in
  // "ab\ncd" position 2 gives 0 and position 3 gives 3.
  const int64_t last = std::min(position - 1, len(s) - 1);
  for (int64_t i = last; i >= 0; --i)
    if (s[static_cast<size_t>(i)] == u'\n') return i + 1;
  return 0;
}

int64_t first_nonwhitespace_at_start_of_line_position(std::u16string_view s, int64_t position) {
  return text::first_non_white_space(s, start_of_line_position(s, position));
}

void locationOfFirstNewlineAfter(std::u16string_view, int64_t) {}

bool is_alphanumeric(std::u16string_view s) {
  return text::is_alphanumeric(s);
}

TextRange make_safe_range(std::string_view s, int64_t location, int64_t length) {
  // The range returned counts UTF-16 units and must not be used as byte offsets into `s`: "é" can
  // take two bytes but one unit.
  return make_safe_range(std::u16string_view(text::utf16(s)), location, length);
}
std::string safe_substring(std::string_view s, int64_t location, int64_t length) {
  return text::utf8(safe_substring(std::u16string_view(text::utf16(s)), location, length));
}
std::string next_char(std::string_view s, int64_t position) {
  return text::utf8(next_char(std::u16string_view(text::utf16(s)), position));
}
std::string prev_char(std::string_view s, int64_t position) {
  return text::utf8(prev_char(std::u16string_view(text::utf16(s)), position));
}
bool is_next_char_is(std::string_view s, std::string_view character, int64_t position) {
  // Both sides are UTF-8 here and are compared byte by byte, with no normalization of differently
  // composed forms.
  return next_char(s, position) == character;
}
bool is_prev_char_is(std::string_view s, std::string_view character, int64_t position) {
  return prev_char(s, position) == character;
}
int64_t line_number_from_position(std::string_view s, int64_t position) {
  // The whole text is converted on every call, so a caller asking many questions about one text
  // does better with the UTF-16 form.
  return line_number_from_position(std::u16string_view(text::utf16(s)), position);
}
int64_t position_from_line_number(std::string_view s, int64_t line) {
  return position_from_line_number(std::u16string_view(text::utf16(s)), line);
}
int64_t start_of_line_position(std::string_view s, int64_t position) {
  return start_of_line_position(std::u16string_view(text::utf16(s)), position);
}
int64_t first_nonwhitespace_at_start_of_line_position(std::string_view s, int64_t position) {
  return first_nonwhitespace_at_start_of_line_position(std::u16string_view(text::utf16(s)),
                                                       position);
}
bool is_alphanumeric(std::string_view s) {
  return is_alphanumeric(std::u16string_view(text::utf16(s)));
}

}  // namespace Categories
