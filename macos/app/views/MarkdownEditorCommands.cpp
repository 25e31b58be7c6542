/*
 * Turns key presses and formatting actions into text replacements on one editor, held by
 * reference; the object has no other state. A formatting action ends the current undo group, reads
 * the selection, widens it to whole lines where it works by lines, and hands the editor one
 * finished string. The old selection and line range are taken before the replacement, because the
 * new selection is calculated from them. Key presses go through ordered tests, and a result of
 * false leaves the key to the editor. Positions and lengths count UTF-16 code units.
 */
#include "macos/app/views/MarkdownEditorCommands.h"

#include <algorithm>
#include <vector>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/helpers/MarkdownTableCleanup.h"
#include "common/vezodazi_zazivu/models/Preferences.h"

namespace ak = platform::appkit;
namespace text = platform::foundation::text;
using MarkdownStringHelper::lines_of;
using TextRange = MarkdownEditorCommands::TextRange;

const std::u16string_view MarkdownEditorCommands::SAMPLE_TABLE =
    u"| Header  | Header  | Header  |\n"
    u"|---------|---------|---------|\n"
    u"| example | example | example |\n";

const std::u16string_view MarkdownEditorCommands::LOREM_IPSUM =
    u"Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt "
    u"ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco "
    u"laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in "
    u"voluptate velit esse cillum dolore eu fugiat nulla pariatur. Excepteur sint occaecat "
    u"cupidatat non proident, sunt in culpa qui officia deserunt mollit anim id est laborum.\n\n";

namespace {

// Text positions are signed, so sizes are converted before they meet them; unsigned arithmetic
// would wrap on a negative offset or difference.
int64_t size_of(std::u16string_view s) {
  return static_cast<int64_t>(s.size());
}

bool ends_with_line_feed(std::u16string_view s) {
  return !s.empty() && s.back() == u'\n';
}

}  // namespace

// ---- Cursor and character questions ------------------------------------------------------------

std::u16string MarkdownEditorCommands::substring(TextRange range) const {
  const std::u16string& s = editor_.text();
  // Clamping the start first and then the end to no less than the start keeps substr within the
  // text. In a text of 5, the range at 3 with length 10 gives start 3 and end 5, so two units; a
  // range wholly past the end gives an empty string.
  const int64_t start = std::clamp<int64_t>(range.location, 0, size_of(s));
  const int64_t end = std::clamp<int64_t>(range.end(), start, size_of(s));
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

TextRange MarkdownEditorCommands::line_range(TextRange range) const {
  return text::line_range_for(editor_.text(), range);
}

// The step starts from the range's location, not its end, and leaves a cursor without a selection.
// The distance comes from the range make_safe_range returns, not from adding 1 here.
void MarkdownEditorCommands::advance_cursor(std::optional<TextRange> range) {
  const TextRange r = selection_or(range);
  const TextRange next = Categories::make_safe_range(editor_.text(), r.location, 1);
  editor_.select(TextRange{next.end(), 0});
}

bool MarkdownEditorCommands::is_anything_selected(std::optional<TextRange> range) const {
  return selection_or(range).length > 0;
}

std::u16string MarkdownEditorCommands::next_char(std::optional<TextRange> range) const {
  const TextRange r = selection_or(range);
  // A selection has no single next character, so the answer is empty. The comparing questions
  // below return false in that case for the same reason.
  if (r.length > 0) return {};
  return Categories::next_char(editor_.text(), r.location);
}

std::u16string MarkdownEditorCommands::prev_char(std::optional<TextRange> range) const {
  const TextRange r = selection_or(range);
  if (r.length > 0) return {};
  return Categories::prev_char(editor_.text(), r.location);
}

bool MarkdownEditorCommands::is_next_char_is(std::u16string_view c,
                                             std::optional<TextRange> range) const {
  const TextRange r = selection_or(range);
  return r.length == 0 && Categories::is_next_char_is(editor_.text(), c, r.location);
}

bool MarkdownEditorCommands::is_prev_char_is(std::u16string_view c,
                                             std::optional<TextRange> range) const {
  const TextRange r = selection_or(range);
  return r.length == 0 && Categories::is_prev_char_is(editor_.text(), c, r.location);
}

// The offset looks ahead from the range's start: in a text of 10, location 7 with offset 3 already
// counts as the end. The range's length plays no part.
bool MarkdownEditorCommands::is_end_of_string(std::optional<TextRange> range,
                                              int64_t offset) const {
  return selection_or(range).location + offset >= editor_.length();
}

bool MarkdownEditorCommands::is_beginning_of_string(std::optional<TextRange> range,
                                                    int64_t offset) const {
  return selection_or(range).location - offset <= 0;
}

bool MarkdownEditorCommands::is_start_of_line(std::optional<TextRange> range) const {
  const int64_t position = selection_or(range).location;
  return Categories::start_of_line_position(editor_.text(), position) == position;
}

// ---- Typing ------------------------------------------------------------------------------------

bool MarkdownEditorCommands::interpret_key_event(const ak::KeyEvent& event) {
  // This stands before the preference test so that shifting lines works with character pairing
  // switched off.
  if (event.has(ak::kCommandKeyMask)) {
    if (event.characters_ignoring_modifiers == u"[") {
      format_shift_left();
      return true;
    }
    if (event.characters_ignoring_modifiers == u"]") {
      format_shift_right();
      return true;
    }
  }
  if (!Preferences::is_editor_enable_matching_characters()) return false;

  const std::u16string& c = event.characters;
  const bool selected = is_anything_selected();
  if (c == u"(" || c == u"[" || c == u"{") {
    // An opening bracket is paired at the end of the text, before a space or before a line feed.
    // In front of a word it returns false and is typed alone, so no closing bracket lands between
    // the bracket and the word. A selection is wrapped whatever follows it.
    if (!selected && !is_end_of_string() && !is_next_char_is(u" ") && !is_next_char_is(u"\n"))
      return false;
    const std::u16string_view partner = c == u"(" ? u")" : c == u"[" ? u"]" : u"}";
    insert_surrounding_markdown(c, partner);
    return true;
  }
  if (c == u")" || c == u"]" || c == u"}") {
    // This is false while text is selected, so a closing bracket then goes to the editor as
    // ordinary typing.
    if (!is_next_char_is(c)) return false;
    advance_cursor();
    return true;
  }
  // The fence test comes before stepping over a backtick.
  if (c == u"`" && should_insert_code_block()) {
    // The line already holds two backticks, and this adds the third, an empty line and the closing
    // fence. With the cursor at 2 after "``", the text becomes "```\n\n```\n" and the cursor goes
    // to 2 + 2 = 4, the start of the empty line.
    insert_surrounding_markdown(u"`\n", u"\n```\n");
    return true;
  }
  if (c == u"\"" || c == u"'" || c == u"`") {
    // Stepping over comes before pairing, so typing the closing quote of a pair moves past it
    // instead of adding another.
    if (is_next_char_is(c)) {
      advance_cursor();
      return true;
    }
    if (selected) {
      insert_surrounding_markdown(c, c);
      return true;
    }
    const bool closes = is_end_of_string() || is_next_char_is(u" ") || is_next_char_is(u"\n") ||
                        is_next_char_is(u")") || is_next_char_is(u"]") || is_next_char_is(u"}");
    // A quote right after a letter or digit is left single, so the apostrophe in "don't" does not
    // bring a partner, even at the end of the text.
    if (Categories::is_alphanumeric(prev_char()) || !closes) return false;
    insert_surrounding_markdown(c, c);
    return true;
  }
  return false;
}

bool MarkdownEditorCommands::should_insert_code_block() const {
  const int64_t location = editor_.selection().location;
  // Fewer than two units before the cursor cannot hold the backticks, and the subtraction below
  // would give a negative position.
  if (location < 2) return false;
  const std::u16string& s = editor_.text();
  // The line must start exactly two units back. With "a``" and the cursor at 3, the line starts at
  // 0 and not at 1, so no fence is opened.
  return Categories::start_of_line_position(s, location) == location - 2 &&
         Categories::safe_substring(s, location - 2, 2) == u"``";
}

bool MarkdownEditorCommands::is_char_balanced(std::u16string_view c,
                                              std::optional<TextRange> range) const {
  // An empty search string is found at every position and would never advance the loop below, so
  // it is answered here.
  if (c.empty()) return true;
  const std::u16string lines = substring(line_range(selection_or(range)));
  size_t count = 0;
  // The search resumes after the whole match, so matches do not overlap: "**" occurs once in
  // "***", which makes it unbalanced.
  for (size_t at = lines.find(c); at != std::u16string::npos; at = lines.find(c, at + c.size()))
    ++count;
  return count % 2 == 0;
}

bool MarkdownEditorCommands::insert_spaces_for_tab() {
  editor_.insert_text(
      MarkdownStringHelper::md_spaces_for_tab(editor_.text(), editor_.selection().location));
  return true;
}

// ---- Inline markup -----------------------------------------------------------------------------

void MarkdownEditorCommands::insert_surrounding_markdown(std::u16string_view open,
                                                         std::u16string_view close,
                                                         std::optional<Placement> placement) {
  // The selection is copied before the replacement because the cursor position below is measured
  // from its old start.
  const TextRange s = editor_.selection();
  std::u16string wrapped(open);
  wrapped += substring(s);
  wrapped += close;
  if (!editor_.replace(s, wrapped)) return;
  // By default the cursor goes just after the opening marker: bold at position 10 without a
  // selection puts it at 12, between the two pairs of asterisks.
  const Placement p = placement.value_or(Placement{size_of(open), false});
  if (!p.offset) return;
  if (s.length > 0 && !p.always_offset) return;
  const int64_t inserted = size_of(wrapped);
  // A negative offset counts back from the end of the inserted text. Wrapping "abc" as a link
  // gives "[abc]()", 7 units, and -1 becomes 6, between the parentheses.
  const int64_t at = *p.offset >= 0 ? *p.offset : inserted + *p.offset;
  editor_.select(TextRange{s.location + at, 0});
}

// Menu formatting comes through here to start its own undo step; the typing rules call
// insert_surrounding_markdown directly and so skip the break.
void MarkdownEditorCommands::wrap_action(std::u16string_view open, std::u16string_view close,
                                         std::optional<Placement> placement) {
  editor_.break_undo_coalescing();
  insert_surrounding_markdown(open, close, placement);
}

void MarkdownEditorCommands::format_bold() {
  wrap_action(u"**", u"**");
}

void MarkdownEditorCommands::format_italic() {
  wrap_action(u"_", u"_");
}

void MarkdownEditorCommands::format_inline_code() {
  wrap_action(u"`", u"`");
}

void MarkdownEditorCommands::format_strikethrough() {
  wrap_action(u"~~", u"~~");
}

void MarkdownEditorCommands::format_comment() {
  wrap_action(u"<!-- ", u" -->");
}

void MarkdownEditorCommands::format_link() {
  // The selected text becomes the link text, and always_offset puts the cursor between the
  // parentheses even then, where the address goes.
  wrap_action(u"[", u"]()", Placement{-1, true});
}

void MarkdownEditorCommands::format_image() {
  wrap_action(u"![", u"]()", Placement{-1, true});
}

void MarkdownEditorCommands::format_lorem() {
  editor_.break_undo_coalescing();
  editor_.insert_text(LOREM_IPSUM);
}

// ---- Block markup ------------------------------------------------------------------------------

void MarkdownEditorCommands::insert_heading(int level) {
  // Levels out of range are pulled to the nearest one: 0 acts as 1 and 9 as 6.
  level = std::clamp(level, 1, 6);
  const TextRange marker_range =
      MarkdownStringHelper::md_get_heading(editor_.text(), editor_.selection().location);
  std::u16string marker(static_cast<size_t>(level), u'#');
  marker += u' ';
  // The comparison includes the space after the number signs. With level 2, "## " is removed and
  // "# " becomes "## "; an empty range never equals the marker, so the marker is inserted.
  editor_.replace(marker_range, substring(marker_range) == marker ? u"" : marker);
}

void MarkdownEditorCommands::format_heading(int level) {
  editor_.break_undo_coalescing();
  insert_heading(level);
}

void MarkdownEditorCommands::format_shift_right() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange lines_range = line_range(s);
  const std::u16string touched = substring(lines_range);
  const auto lines = lines_of(touched);
  std::u16string shifted;
  int64_t added = 2;
  // With no line to shift, as on an empty text, two spaces are still inserted, and the initial
  // value of added matches them.
  if (lines.empty()) {
    shifted = u"  ";
  } else {
    shifted.reserve(touched.size() + 2 * lines.size());
    for (auto line : lines) {
      shifted += u"  ";
      shifted += line;
    }
    added = 2 * static_cast<int64_t>(lines.size());
  }
  if (!editor_.replace(lines_range, shifted)) return;
  // The first line's two spaces come before the selection's start and move it; the other lines'
  // spaces lengthen it. For "a\nb\n" with 3 units selected from 0, added is 4 and the new
  // selection starts at 2 with length 5, from "a" through "b".
  editor_.select(TextRange{s.location + 2, s.length + added - 2});
}

void MarkdownEditorCommands::format_shift_left() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange lines_range = line_range(s);
  const std::u16string touched = substring(lines_range);
  std::u16string shifted;
  shifted.reserve(touched.size());
  int64_t first = 0;
  int64_t total = 0;
  bool is_first = true;
  for (auto line : lines_of(touched)) {
    size_t spaces = 0;
    // Up to two leading spaces go from each line, so "   a" keeps one. Tabs are not counted.
    while (spaces < 2 && spaces < line.size() && line[spaces] == u' ')
      ++spaces;
    if (is_first) first = static_cast<int64_t>(spaces);
    is_first = false;
    total += static_cast<int64_t>(spaces);
    shifted += line.substr(spaces);
  }
  if (!editor_.replace(lines_range, shifted)) return;
  // The start moves back by what the first line lost and the end by what all lines lost. A cursor
  // at 1 in "  a" would reach -1, so it is held at the line's start, and the end is held at or
  // after the start.
  const int64_t start = std::max(s.location - first, lines_range.location);
  const int64_t end = std::max(s.end() - total, start);
  editor_.select(TextRange{start, end - start});
}

void MarkdownEditorCommands::format_blockquote() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange lines_range = line_range(s);
  const MarkdownEdit edit = MarkdownStringHelper::md_convert_to_blockquote(substring(lines_range));
  if (!editor_.replace(lines_range, edit.insert_text)) return;
  // A selection keeps its start and grows by the added characters, so it still covers the
  // converted lines; a bare cursor moves along by the same number.
  editor_.select(s.length > 0 ? TextRange{s.location, s.length + edit.num_chars_added}
                              : TextRange{s.location + edit.num_chars_added, 0});
}

void MarkdownEditorCommands::format_list(ListKind kind) {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange lines_range = line_range(s);
  const MarkdownEdit edit = MarkdownStringHelper::md_convert_to_list(substring(lines_range), kind);
  if (!editor_.replace(lines_range, edit.insert_text)) return;
  // The same adjustment as for block quotes, with the count taken from the list conversion.
  editor_.select(s.length > 0 ? TextRange{s.location, s.length + edit.num_chars_added}
                              : TextRange{s.location + edit.num_chars_added, 0});
}

void MarkdownEditorCommands::format_code_block() {
  editor_.break_undo_coalescing();
  const TextRange lines_range = line_range(editor_.selection());
  const std::u16string touched = substring(lines_range);
  std::u16string fenced = u"```\n" + touched;
  // The closing fence needs a line of its own, so "a" without a line feed becomes "```\na\n```\n".
  // An empty line range gets just the two fences.
  if (!touched.empty() && !ends_with_line_feed(touched)) fenced += u'\n';
  fenced += u"```\n";
  editor_.replace(lines_range, fenced);
}

// ---- Tables ------------------------------------------------------------------------------------

void MarkdownEditorCommands::format_insert_table() {
  editor_.break_undo_coalescing();
  std::u16string table(SAMPLE_TABLE);
  // The sample already ends with a line feed, so this one leaves an empty line after the table.
  table += u'\n';
  editor_.insert_text(table);
}

void MarkdownEditorCommands::format_cleanup_table() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  // The temporary string lives until the end of the whole expression, so the view made from it
  // stays valid while process_text runs.
  const std::u16string cleaned =
      MarkdownTransforms::TableCleanup().process_text(std::u16string_view(substring(s)));
  // An empty result leaves the selected text in place instead of deleting it.
  if (cleaned.empty()) return;
  editor_.replace(s, cleaned);
}

// ---- Lines -------------------------------------------------------------------------------------

void MarkdownEditorCommands::select_line() {
  editor_.break_undo_coalescing();
  editor_.select(line_range(editor_.selection()));
}

void MarkdownEditorCommands::move_line_up() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange moved = line_range(s);
  // The first line has no line above it.
  if (moved.location == 0) return;
  // The position just before the moved lines belongs to the line above, so its line range is that
  // whole line.
  const TextRange above = line_range(TextRange{moved.location - 1, 0});
  const std::u16string lines = substring(moved);
  // On the empty line after a final line feed there is nothing to swap, and just the cursor moves
  // up.
  if (!lines.empty()) {
    std::u16string swapped = lines;
    std::u16string above_text = substring(above);
    // The last line without a line feed takes the one of the line it passes.
    if (!ends_with_line_feed(lines)) {
      // For "a\nb" with the cursor on "b", the moved text becomes "b\n" and the passed one "a",
      // giving "b\na" with no final line feed, as before.
      swapped += u'\n';
      above_text.pop_back();
    }
    swapped += above_text;
    if (!editor_.replace(TextRange{above.location, above.length + moved.length}, swapped)) return;
  }
  // The moved lines now start where the line above did, so the selection goes back by that line's
  // old length.
  editor_.select(TextRange{s.location - above.length, s.length});
}

void MarkdownEditorCommands::move_line_down() {
  editor_.break_undo_coalescing();
  const TextRange s = editor_.selection();
  const TextRange moved = line_range(s);
  // Nothing follows the last line.
  if (moved.end() >= editor_.length()) return;
  const TextRange below = line_range(TextRange{moved.end(), 0});
  std::u16string lines = substring(moved);
  std::u16string swapped = substring(below);
  // The line passed was the last, without a line feed: it takes the one of the moved lines.
  if (!ends_with_line_feed(swapped)) {
    swapped += u'\n';
    lines.pop_back();
  }
  // This must be taken before the moved lines are appended, while swapped holds just the line from
  // below; its length is the distance the moved lines travel.
  const int64_t moved_to = moved.location + size_of(swapped);
  swapped += lines;
  if (!editor_.replace(TextRange{moved.location, moved.length + below.length}, swapped)) return;
  const int64_t start = s.location + (moved_to - moved.location);
  // The moved lines may have given up their line feed, so the selection is cut at their new end.
  // For "a\nb" with "a\n" selected, the text becomes "b\na", start is 2 and the length drops from
  // 2 to 1.
  const int64_t length = std::min(s.length, moved_to + size_of(lines) - start);
  editor_.select(TextRange{start, std::max<int64_t>(length, 0)});
}
