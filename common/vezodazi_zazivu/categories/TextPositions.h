#pragma once
// The editor's positions: safe ranges, characters, line numbers and line starts. Positions and
// lengths count UTF-16 code units (the text views' unit); no answer ever splits a composed
// character (a base with its marks, a surrogate pair, an emoji sequence), and no position outside
// the text raises: it is clamped, or the answer is empty. Line numbers count from 0.
//
// Each operation takes the text as UTF-16 (what the views hold); the UTF-8 forms convert first.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/TextRanges.h"

namespace Categories {

using TextRange = platform::foundation::text::Utf16Range;

// The range clamped into the text and widened to whole composed characters; a length of 0 or
// below gives an empty range at the start of the character that holds the location.
TextRange make_safe_range(std::u16string_view s, int64_t location, int64_t length);
std::u16string safe_substring(std::u16string_view s, int64_t location, int64_t length);
// The composed character that holds the position (from its start); empty outside the text.
std::u16string next_char(std::u16string_view s, int64_t position);
// The composed character that holds the unit before the position.
std::u16string prev_char(std::u16string_view s, int64_t position);
bool is_next_char_is(std::u16string_view s, std::u16string_view character, int64_t position);
bool is_prev_char_is(std::u16string_view s, std::u16string_view character, int64_t position);
// Lines end after LF, CR, CR LF, U+0085, U+2028 and U+2029. A position at the very end of a text
// that ends with a line break belongs to the last line that has characters.
int64_t line_number_from_position(std::u16string_view s, int64_t position);
// The start of the line; a line past the last gives the last line's start (the empty line after
// a final line break counts).
int64_t position_from_line_number(std::u16string_view s, int64_t line);
// Only the line feed ends a line here: a carriage return alone does not.
int64_t start_of_line_position(std::u16string_view s, int64_t position);
// The first character that is not white space at or after the line's start, searching on into the
// following lines; the text's length when there is none.
int64_t first_nonwhitespace_at_start_of_line_position(std::u16string_view s, int64_t position);
// Kept for the editor's delegate; it does nothing.
void locationOfFirstNewlineAfter(std::u16string_view s, int64_t position);
// At least one character, each a letter or a decimal digit.
bool is_alphanumeric(std::u16string_view s);

// UTF-8 forms (positions still in UTF-16 units).
TextRange make_safe_range(std::string_view s, int64_t location, int64_t length);
std::string safe_substring(std::string_view s, int64_t location, int64_t length);
std::string next_char(std::string_view s, int64_t position);
std::string prev_char(std::string_view s, int64_t position);
bool is_next_char_is(std::string_view s, std::string_view character, int64_t position);
bool is_prev_char_is(std::string_view s, std::string_view character, int64_t position);
int64_t line_number_from_position(std::string_view s, int64_t position);
int64_t position_from_line_number(std::string_view s, int64_t line);
int64_t start_of_line_position(std::string_view s, int64_t position);
int64_t first_nonwhitespace_at_start_of_line_position(std::string_view s, int64_t position);
bool is_alphanumeric(std::string_view s);

}  // namespace Categories
