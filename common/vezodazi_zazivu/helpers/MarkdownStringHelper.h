#pragma once
// The Markdown line rules behind the editor's line commands: what Return inserts to continue a
// list item or a block quote, where a line's heading marker lies, a line's indentation, the spaces
// to the next tab stop, and the quote and list prefixes put before a block of lines.
//
// Pure functions of their arguments: the text is the editor's whole text (UTF-16, line feeds as
// line ends), positions count UTF-16 units from 0, and nothing outside the arguments is read or
// changed. The line of a position runs from the character after the last line feed before it; the
// line "up to the cursor" never holds a line feed.
//
// White space is tab, line feed, form feed, carriage return and the Unicode separators (a no-break
// space is indentation); a digit is 0 to 9.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/categories/TextPositions.h"

// An edit a rule asks for. A continuation removes `replace_range` (when there is one) and then
// inserts `insert_text` at the cursor; a conversion replaces the converted lines by `insert_text`,
// which is `num_chars_added` characters longer than they were.
struct MarkdownEdit {
  std::u16string insert_text;
  std::optional<Categories::TextRange> replace_range;
  int64_t num_chars_added = 0;
  friend bool operator==(const MarkdownEdit&, const MarkdownEdit&) = default;
};

namespace MarkdownStringHelper {

using TextRange = Categories::TextRange;

// The characters a quote prefix ("> ") adds to a line.
inline constexpr int64_t BLOCKQUOTE_INDENT = 2;

enum class ListKind { Bullet, Ordered, Task };

// The text split after each line feed, every line keeping its own; the last may have none, and the
// empty text has no lines.
std::vector<std::u16string_view> lines_of(std::u16string_view text);

// The head of a list line up to the cursor: indentation, bullet marker ("*", "+" or "-", an
// optional task box " [ ]" or " [x]", white space), number marker (digits, ".", an optional box,
// white space) and whether a non-blank character follows. Ranges are relative to the line start.
struct ListLineHead {
  TextRange indentation;
  TextRange bullet;
  TextRange number;
  bool has_content = false;
};
ListLineHead match_list_line_head(std::u16string_view line);

// Return in a list item: nothing when the text is empty, when the cursor stands exactly before its
// line's first non-blank character (that search runs on into later lines), or when the line does
// not begin with a marker. An empty item gives a line feed with the indentation and the marker's
// range to remove; otherwise a line feed, the indentation and the next marker (the task box copied,
// the number counted up when `autoincrement`, without leading zeros and of any length).
std::optional<MarkdownEdit> md_insert_next_list_item(std::u16string_view text, int64_t position,
                                                     bool autoincrement = true);
// Return in a block quote (a line beginning with ">"): an empty quote line gives a line feed and
// its prefix to remove; otherwise a line feed and the same prefix.
std::optional<MarkdownEdit> md_get_blockquote_indent(std::u16string_view text, int64_t position);
// The heading marker ("#"s and one space, within the line's first ten characters) of the
// position's line; the empty range at the line start when it has none.
TextRange md_get_heading(std::u16string_view text, int64_t position);
// The leading white space of the position's line, up to the position.
std::u16string md_get_line_indent(std::u16string_view text, int64_t position);
// One to four spaces, to the next column that is a multiple of four.
std::u16string md_spaces_for_tab(std::u16string_view text, int64_t position);
// Every line (each keeps its line feed; a final line without one counts, a final line feed makes
// no extra line, the empty text is one line) gets "> ".
MarkdownEdit md_convert_to_blockquote(std::u16string_view text);
// The same with "- ", "1. " (every line) or "- [ ] ".
MarkdownEdit md_convert_to_list(std::u16string_view text, ListKind kind = ListKind::Bullet);

}  // namespace MarkdownStringHelper
