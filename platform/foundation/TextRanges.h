#pragma once
// Ranges of text in UTF-16 code units, the unit of the editor's positions: composed character
// sequences (grapheme clusters, by ICU's character break rules) and line ranges.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation::text {

struct Utf16Range {
  int64_t location = 0;
  int64_t length = 0;
  int64_t end() const { return location + length; }
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// UTF-8 and UTF-16. Bytes that are not UTF-8 become U+FFFD, one for each maximal subpart of an
// ill-formed sequence (see `utf8_decode_at`).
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

// The character of strict UTF-8 that begins at `index` (< bytes.size()) and its length in bytes; a
// byte that begins no well-formed sequence is U+FFFD of length 1 (so a byte of 0x80 or more read
// with length 1 marks bytes that are not UTF-8).
struct Utf8Char {
  char32_t code;
  size_t size;
};
inline Utf8Char utf8_char_at(std::string_view bytes, size_t index) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(index);
  if (lead < 0x80) return {lead, 1};
  size_t size;
  char32_t code, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (bytes.size() - index < size) return {0xFFFD, 1};
  for (size_t k = 1; k < size; ++k) {
    if ((byte(index + k) & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (byte(index + k) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
  return {code, size};
}

// The decoding step of every decoder that turns bytes into text to show (pages, the editor, the
// script engine's strings): the character that begins at `index` (< bytes.size()) and the bytes
// it takes. Bytes that are not UTF-8 become U+FFFD, one for each maximal subpart of an ill-formed
// sequence, as the Encoding standard and browsers decode: a lead byte followed by the longest run
// of bytes that could still continue it is one U+FFFD, and the byte that broke the run starts
// afresh. So "\xC0\xAF" (never a lead) is two, "\xED\xA0\x80" (a surrogate: \xED takes only
// 80-9F) three, "\xE2\x82" cut off by the end or by an ASCII byte one.
inline Utf8Char utf8_decode_at(std::string_view bytes, size_t index) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(index);
  if (lead < 0x80) return {lead, 1};
  size_t needed;
  char32_t code;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2, code = lead & 0x0Fu;
    if (lead == 0xE0) lower = 0xA0;  // below: an overlong form
    if (lead == 0xED) upper = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3, code = lead & 0x07u;
    if (lead == 0xF0) lower = 0x90;  // below: an overlong form
    if (lead == 0xF4) upper = 0x8F;  // above: past U+10FFFF
  } else {
    return {0xFFFD, 1};  // a continuation byte, or a lead of no well-formed sequence
  }
  for (size_t k = 1; k <= needed; ++k) {
    if (index + k >= bytes.size()) return {0xFFFD, k};
    const unsigned char b = byte(index + k);
    if (b < lower || b > upper) return {0xFFFD, k};
    lower = 0x80, upper = 0xBF;
    code = (code << 6) | (b & 0x3Fu);
  }
  return {code, needed + 1};
}

// The bytes as valid UTF-8, each maximal subpart of an ill-formed sequence replaced by U+FFFD
// (`utf8_decode_at`); valid UTF-8 comes back as it is.
std::string replacing_invalid_utf8(std::string_view bytes);

// The composed character sequence that holds the unit at `index` (0 <= index < length); an
// empty range at `index` outside the text.
Utf16Range composed_character_range_at(std::u16string_view s, int64_t index);
// The range widened to whole composed character sequences (the range must lie in the text).
Utf16Range composed_character_ranges_for(std::u16string_view s, Utf16Range range);
// The whole lines that the range touches, terminators included. A line ends after a line feed,
// a carriage return, CR LF, U+0085, U+2028 or U+2029.
Utf16Range line_range_for(std::u16string_view s, Utf16Range range);
// Whether the code unit ends a line by those rules (a line feed, a carriage return, U+0085,
// U+2028 or U+2029; CR LF is the carriage return and the line feed after it).
bool is_line_terminator(char16_t c);
// White space of the editor's rules: tab, line feed, form feed, carriage return and the Unicode
// separators (\p{Z}: spaces, no-break spaces, line and paragraph separators).
bool is_white_space(char32_t c);
// The first index at or after `from` whose character is not white space (above); the text's
// length when there is none.
int64_t first_non_white_space(std::u16string_view s, int64_t from);
// Whether every character is a letter or a decimal digit (\p{Alnum}), and there is one at least.
bool is_alphanumeric(std::u16string_view s);

// The runs of the text that are drawn as emoji pictures: a character shown as emoji by default
// (Emoji_Presentation, unless U+FE0E asks for text) or any emoji character followed by U+FE0F,
// with what belongs to its picture (variation selectors, the keycap mark, skin tones, tags, and
// pictures joined by U+200D). Neighbouring pictures make one run; in text order.
std::vector<Utf16Range> emoji_runs(std::u16string_view s);

}  // namespace platform::foundation::text
