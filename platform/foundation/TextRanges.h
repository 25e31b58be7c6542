#pragma once
// Ranges of text in UTF-16 code units, the unit of the editor's positions: composed character
// sequences (grapheme clusters, by ICU's character break rules) and line ranges.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation::text {

struct Utf16Range {
  int64_t location = 0;
  int64_t length = 0;
  int64_t end() const { return location + length; }
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// UTF-8 and UTF-16. Bytes that are not UTF-8 become U+FFFD.
std::u16string utf16(std::string_view utf8);
std::string utf8(std::u16string_view utf16);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// The length of the strict UTF-8 character that begins at `index` (1 for ASCII), or 0 when the
// bytes there are no such character.
size_t utf8_sequence_length(std::string_view bytes, size_t index);
// Characters (code points) of UTF-8 text, a byte that begins none counting as one; and the text
// cut after its first `count` of them.
size_t character_count(std::string_view utf8);
std::string_view first_characters(std::string_view utf8, size_t count);

// The composed character sequence that holds the unit at `index` (0 <= index < length); an
// empty range at `index` outside the text.
Utf16Range composed_character_range_at(std::u16string_view s, int64_t index);
// The range widened to whole composed character sequences (the range must lie in the text).
Utf16Range composed_character_ranges_for(std::u16string_view s, Utf16Range range);
// The whole lines that the range touches, terminators included. A line ends after a line feed,
// a carriage return, CR LF, U+0085, U+2028 or U+2029.
Utf16Range line_range_for(std::u16string_view s, Utf16Range range);
// The first index at or after `from` whose character is not white space ([\t\n\f\r\p{Z}]);
// the text's length when there is none.
int64_t first_non_white_space(std::u16string_view s, int64_t from);
// Whether every character is a letter or a decimal digit (\p{Alnum}), and there is one at least.
bool is_alphanumeric(std::u16string_view s);

}  // namespace platform::foundation::text
