/*
 * Converts line numbers between a note and its page, and splits, toggles and checks lines for task
 * boxes. The two conversions differ by the count that `front_matter_lines` gives, which the caller
 * passes in and which must come from the same note text. Nothing is stored between calls.
 */
#include "macos/app/helpers/NotePageLines.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"

namespace NotePageLines {

namespace {

// The largest index a note's line can have: well past any text the application reads.
constexpr int64_t kMaxLineIndex = std::numeric_limits<int32_t>::max();

// A "\r\n" pair is counted at its "\r" and its "\n" skipped, so "a\r\nb\rc\n" gives 3.
int64_t count_line_breaks(std::string_view text) {
  int64_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++n;
    } else if (text[i] == '\r') {
      ++n;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return n;
}

}  // namespace

int64_t front_matter_lines(std::string_view note_text) {
  const auto split = MarkdownTransforms::FrontMatter::content_with_metadata(note_text);
  const std::string& content = split.content;
  // The count makes sense only if the content is the unchanged end of the note; otherwise no
  // prefix can be measured and the answer is 0. The sizes are compared first because the
  // subtraction would wrap.
  if (content.size() > note_text.size() ||
      note_text.compare(note_text.size() - content.size(), content.size(), content) != 0)
    return 0;
  return count_line_breaks(note_text.substr(0, note_text.size() - content.size()));
}

int64_t page_line_for_cursor_line(int64_t cursor_line, int64_t front_matter_lines) {
  const int64_t line = cursor_line - 1 - front_matter_lines;
  return line < 0 ? 0 : line;
}

int64_t note_line_for_page_line(int64_t page_line, int64_t front_matter_lines) {
  return page_line + front_matter_lines;
}

// The pieces are views into `text`, which must outlive them, and joined they give it back exactly.
// "a\r\nb" gives "a\r\n" and "b"; a final line end adds no empty line, and an empty text gives no
// lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::optional<std::string> toggled_task_line(std::string_view line) {
  std::string out(line);
  // An open box anywhere in the line is taken before a ticked one. One character changes in place,
  // so the length and the line end stay.
  if (const size_t open = out.find("[ ]"); open != std::string::npos) {
    out[open + 1] = 'x';
    return out;
  }
  if (const size_t done = out.find("[x]"); done != std::string::npos) {
    out[done + 1] = ' ';
    return out;
  }
  return std::nullopt;
}

std::optional<int64_t> line_index_from(double number) {
  // The range is tested before the cast, since converting a double that does not fit the integer
  // type is undefined. 2.9 gives 2.
  if (!std::isfinite(number) || number < 0 || number > static_cast<double>(kMaxLineIndex))
    return std::nullopt;
  return static_cast<int64_t>(std::trunc(number));
}

std::optional<int64_t> line_index_from(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  // `strtod` needs a terminating null, which a view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double number = std::strtod(copy.c_str(), &end);
  // The whole text must be consumed, so "12abc" is refused here. "0x10" gets past this test and is
  // refused by the character check below, while "1e2" passes both and gives 100.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Only plain decimal numbers: no "inf", "nan", hexadecimal or exponents of nothing.
  for (char c : copy)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  return line_index_from(number);
}

}  // namespace NotePageLines
