/*
 * Looks at the line around a cursor position and answers with the edit or range the caller should
 * apply; no text is changed here and no state is kept. The functions that take a position first
 * clamp it, find the line start and, except for the heading search, look only at the stretch up to
 * the cursor. List continuation goes through match_list_line_head, whose ranges are relative to
 * the line and get the line start added before they leave in an edit. The conversions share
 * prefix_lines, which builds on lines_of.
 */
#include "common/vezodazi_zazivu/helpers/MarkdownStringHelper.h"

#include <algorithm>

namespace MarkdownStringHelper {

namespace {

namespace text = platform::foundation::text;

bool is_space(char16_t c) {
  return text::is_white_space(c);
}

bool is_digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// A position past either end counts as that end: in a text of 5 units, -3 reads as 0 and 12 as 5.
// The slices below depend on it, because substr throws when its start lies beyond the text.
int64_t clamp_position(std::u16string_view s, int64_t position) {
  return std::clamp<int64_t>(position, 0, static_cast<int64_t>(s.size()));
}

std::u16string_view slice(std::u16string_view s, TextRange r) {
  return s.substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length));
}

// The end of the run of white space that starts at `from`.
size_t space_run_end(std::u16string_view s, size_t from) {
  while (from < s.size() && is_space(s[from]))
    ++from;
  return from;
}

// A task box (a white-space character, "[", a white-space character or "x", "]") at `at`: the
// index after it, or nothing.
std::optional<size_t> task_box_end(std::u16string_view s, size_t at) {
  // A box is exactly four units long, so this test keeps the three index reads below within the
  // line.
  if (at + 4 > s.size()) return std::nullopt;
  if (!is_space(s[at]) || s[at + 1] != u'[' || s[at + 3] != u']') return std::nullopt;
  // Only a small "x" ticks a box. " [X] " is no box, so the marker ends at the white space before
  // the bracket and "[X]" counts as content.
  if (!is_space(s[at + 2]) && s[at + 2] != u'x') return std::nullopt;
  return at + 4;
}

// A marker's tail at `from`: an optional task box, then one or more white-space characters. The
// box is tried first and given up when no white space follows it. The index after the tail, or
// nothing.
std::optional<size_t> marker_tail_end(std::u16string_view s, size_t from) {
  // With "- [ ]" and the cursor right behind the bracket, the box is given up, the tail is the
  // single space and "[ ]" becomes the item's content.
  if (auto box = task_box_end(s, from)) {
    const size_t end = space_run_end(s, *box);
    if (end > *box) return end;
  }
  const size_t end = space_run_end(s, from);
  if (end > from) return end;
  return std::nullopt;
}

std::u16string_view trim_trailing_space(std::u16string_view s) {
  while (!s.empty() && is_space(s.back()))
    s.remove_suffix(1);
  return s;
}

// The decimal digits read as a number, plus one when asked, written without leading zeros (of any
// length: no integer type is in between).
std::u16string next_number(std::u16string_view digits, bool increment) {
  // The last digit is never skipped, so "000" becomes "0" and not an empty string.
  size_t first = 0;
  while (first + 1 < digits.size() && digits[first] == u'0')
    ++first;
  std::u16string n(digits.substr(first));
  if (!increment) return n;
  // Adds one from the right with a carry: in "199" both nines become zeros, then the 1 is raised
  // and "200" is returned.
  for (size_t i = n.size(); i-- > 0;) {
    if (n[i] != u'9') {
      ++n[i];
      return n;
    }
    n[i] = u'0';
  }
  // Reached when every digit was a nine: "99" has become "00" and gets its new leading 1.
  return u"1" + n;
}

// The lines keep their line feeds, so joining them again adds nothing but the prefixes: "a\nb"
// with "> " gives "> a\n> b" and a count of 4.
MarkdownEdit prefix_lines(std::u16string_view s, std::u16string_view prefix) {
  MarkdownEdit edit;
  // The empty text is one empty line here.
  auto lines = lines_of(s);
  if (lines.empty()) lines.push_back(s);
  for (auto line : lines) {
    edit.insert_text += prefix;
    edit.insert_text += line;
    edit.num_chars_added += static_cast<int64_t>(prefix.size());
  }
  return edit;
}

}  // namespace

// The lines are views into `s` and must not outlive its characters. Put together in order they
// give the text back unchanged.
std::vector<std::u16string_view> lines_of(std::u16string_view s) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  while (start < s.size()) {
    const size_t feed = s.find(u'\n', start);
    const size_t end = feed == std::u16string_view::npos ? s.size() : feed + 1;
    lines.push_back(s.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Bullet and number are tried one after the other, so a line may have both. "  - 12. x" gives
// indentation {0,2}, bullet {2,2}, number {4,4} and content. A marker counts as found when its
// length is above zero.
ListLineHead match_list_line_head(std::u16string_view line) {
  ListLineHead head;
  size_t i = space_run_end(line, 0);
  head.indentation = TextRange{0, static_cast<int64_t>(i)};
  if (i < line.size() && (line[i] == u'*' || line[i] == u'+' || line[i] == u'-')) {
    // Without white space after the sign there is no bullet and `i` stays where it is, so "*word*"
    // is plain content.
    if (auto end = marker_tail_end(line, i + 1)) {
      head.bullet = TextRange{static_cast<int64_t>(i), static_cast<int64_t>(*end - i)};
      i = *end;
    }
  }
  head.number = TextRange{static_cast<int64_t>(i), 0};
  size_t digits = i;
  while (digits < line.size() && is_digit(line[digits]))
    ++digits;
  if (digits > i && digits < line.size() && line[digits] == u'.') {
    if (auto end = marker_tail_end(line, digits + 1)) {
      head.number = TextRange{static_cast<int64_t>(i), static_cast<int64_t>(*end - i)};
      i = *end;
    }
  }
  if (head.bullet.length == 0) head.bullet = TextRange{head.indentation.end(), 0};
  // Every run above ends with all the white space there is, so what follows is no white space.
  head.has_content = i < line.size();
  return head;
}

std::optional<MarkdownEdit> md_insert_next_list_item(std::u16string_view text, int64_t position,
                                                     bool autoincrement) {
  position = clamp_position(text, position);
  if (text.empty()) return std::nullopt;
  if (Categories::first_nonwhitespace_at_start_of_line_position(text, position) == position)
    return std::nullopt;
  const int64_t start = Categories::start_of_line_position(text, position);
  const std::u16string_view line = slice(text, TextRange{start, position - start});
  const ListLineHead head = match_list_line_head(line);
  const bool bullet = head.bullet.length > 0;
  const bool number = head.number.length > 0;
  const std::u16string_view indentation = slice(line, head.indentation);

  MarkdownEdit edit;
  edit.insert_text = u"\n";
  edit.insert_text += indentation;
  // The item is empty up to the cursor. For "- " on a line starting at 10 the range to remove is
  // {10,2}; with no marker the range stays unset.
  if (!head.has_content) {
    if (bullet)
      edit.replace_range = TextRange{start + head.bullet.location, head.bullet.length};
    else if (number)
      edit.replace_range = TextRange{start + head.number.location, head.number.length};
    return edit;
  }
  // The bullet wins when both markers were found: "- 1. x" continues with "- ".
  if (bullet) {
    edit.insert_text += trim_trailing_space(slice(line, head.bullet));
  } else if (number) {
    // For "7. [x] " the trimmed marker is "7. [x]": the digits before the dot become 8, the " [x]"
    // behind it is copied, and the new item begins with "8. [x] ".
    const std::u16string_view marker = trim_trailing_space(slice(line, head.number));
    const size_t dot = marker.find(u'.');
    edit.insert_text += next_number(marker.substr(0, dot), autoincrement);
    edit.insert_text += u'.';
    edit.insert_text += marker.substr(dot + 1);
  } else {
    return std::nullopt;
  }
  // The trimmed white space comes back as one space, however long it was.
  edit.insert_text += u' ';
  return edit;
}

std::optional<MarkdownEdit> md_get_blockquote_indent(std::u16string_view text, int64_t position) {
  position = clamp_position(text, position);
  const int64_t start = Categories::start_of_line_position(text, position);
  const std::u16string_view line = slice(text, TextRange{start, position - start});
  size_t prefix = 0;
  // Each round takes one ">" and at most one space, so nested quotes are kept: "> > a" has a
  // prefix of 4.
  while (prefix < line.size() && line[prefix] == u'>') {
    ++prefix;
    if (prefix < line.size() && line[prefix] == u' ') ++prefix;
  }
  if (prefix == 0) return std::nullopt;
  MarkdownEdit edit;
  edit.insert_text = u"\n";
  if (prefix == line.size())
    edit.replace_range = TextRange{start, static_cast<int64_t>(prefix)};
  else
    edit.insert_text += line.substr(0, prefix);
  return edit;
}

TextRange md_get_heading(std::u16string_view text, int64_t position) {
  position = clamp_position(text, position);
  const int64_t start = Categories::start_of_line_position(text, position);
  // Unlike its neighbours, this reads past the cursor. The window of ten units leaves room for
  // nine "#" and their space; "## Title" gives a length of 3.
  std::u16string_view head = text.substr(static_cast<size_t>(start), 10);
  head = head.substr(0, head.find(u'\n'));
  size_t hashes = 0;
  while (hashes < head.size() && head[hashes] == u'#')
    ++hashes;
  if (hashes > 0 && hashes < head.size() && head[hashes] == u' ')
    return TextRange{start, static_cast<int64_t>(hashes + 1)};
  return TextRange{start, 0};
}

std::u16string md_get_line_indent(std::u16string_view text, int64_t position) {
  position = clamp_position(text, position);
  const int64_t start = Categories::start_of_line_position(text, position);
  const std::u16string_view line = slice(text, TextRange{start, position - start});
  return std::u16string(line.substr(0, space_run_end(line, 0)));
}

std::u16string md_spaces_for_tab(std::u16string_view text, int64_t position) {
  position = clamp_position(text, position);
  // The column counts units, a tab as one. Column 5 gives 3 spaces and column 8 gives 4, never
  // none.
  const int64_t column = position - Categories::start_of_line_position(text, position);
  return std::u16string(static_cast<size_t>(4 - column % 4), u' ');
}

MarkdownEdit md_convert_to_blockquote(std::u16string_view text) {
  return prefix_lines(text, u"> ");
}

MarkdownEdit md_convert_to_list(std::u16string_view text, ListKind kind) {
  switch (kind) {
    case ListKind::Ordered:
      return prefix_lines(text, u"1. ");
    case ListKind::Task:
      return prefix_lines(text, u"- [ ] ");
    case ListKind::Bullet:
      break;
  }
  return prefix_lines(text, u"- ");
}

}  // namespace MarkdownStringHelper
