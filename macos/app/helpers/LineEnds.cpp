/*
 * The constructor cuts the file's text once into two parallel lists: `ends_[i]` is the end that
 * follows `lines_[i]`, and the last line has no entry. `file_text` splits the edited text the same
 * way and compares it with those lists to choose an end for each line. It changes no member, so
 * repeated calls all compare with the text given at construction.
 */
#include "macos/app/helpers/LineEnds.h"

#include <algorithm>
#include <array>

namespace {

// The length of the line end that starts at `i`, or 0.
size_t line_end_at(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == '\n') return 1;
  if (c == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
  // The ends beyond ASCII are matched as UTF-8 bytes: C2 85 here, E2 80 A8 and E2 80 A9 below.
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2;
  if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
    const unsigned char d = static_cast<unsigned char>(s[i + 2]);
    if (d == 0xA8 || d == 0xA9) return 3;
  }
  return 0;
}

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', start)) {
    lines.push_back(s.substr(start, i - start));
    start = i + 1;
  }
  // Runs even when nothing is left, so "a\n" gives "a" and "", and an empty text gives one empty
  // line, as in the constructor.
  lines.push_back(s.substr(start));
  return lines;
}

}  // namespace

LineEnds::LineEnds(std::string_view file_text) {
  editor_text_.reserve(file_text.size());
  size_t start = 0;
  size_t i = 0;
  while (i < file_text.size()) {
    const size_t n = line_end_at(file_text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    lines_.emplace_back(file_text.substr(start, i - start));
    ends_.emplace_back(file_text.substr(i, n));
    editor_text_.append(file_text.substr(start, i - start));
    editor_text_.push_back('\n');
    i += n;
    start = i;
  }
  lines_.emplace_back(file_text.substr(start));
  editor_text_.append(file_text.substr(start));

  const std::array<std::string, 3> kinds{"\n", "\r\n", "\r"};
  size_t best = 0;
  for (const auto& kind : kinds) {
    const auto count = static_cast<size_t>(std::count(ends_.begin(), ends_.end(), kind));
    // On a tie the earlier kind stays; with none of the three present, the line feed default does.
    if (count > best) {
      best = count;
      most_used_ = kind;
    }
  }
}

std::string LineEnds::file_text(std::string_view editor_text) const {
  const std::vector<std::string_view> now = split_lines(editor_text);
  const size_t old_count = lines_.size();
  const size_t new_count = now.size();
  // Lines the edit left alone at the start, then at the end.
  size_t prefix = 0;
  while (prefix < old_count && prefix < new_count && lines_[prefix] == now[prefix])
    ++prefix;
  size_t suffix = 0;
  // Taking the prefix off both counts keeps a line from being matched twice when neighbours are
  // equal.
  while (suffix < old_count - prefix && suffix < new_count - prefix &&
         lines_[old_count - 1 - suffix] == now[new_count - 1 - suffix])
    ++suffix;

  // The file's line whose end a line of the edited text takes, if any.
  auto old_line_for = [&](size_t j) -> size_t {
    if (j < prefix) return j;
    if (j >= new_count - suffix) return old_count - (new_count - j);
    const size_t k = prefix + (j - prefix);  // the changed lines, in order
    return k < old_count - suffix ? k : old_count;
  };

  std::string out;
  out.reserve(editor_text.size() + editor_text.size() / 32);
  for (size_t j = 0; j < new_count; ++j) {
    out.append(now[j]);
    if (j + 1 == new_count) break;  // the last line has no end
    const size_t i = old_line_for(j);
    // The old last line has no end either, so a line mapped to it also gets `most_used_`.
    out.append(i < ends_.size() ? ends_[i] : most_used_);
  }
  return out;
}
