#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"

#include <optional>
#include <vector>

#include "platform/foundation/TextRanges.h"

namespace pf = platform::foundation;

namespace MarkdownTransforms {

namespace {

// Every command is an HTML comment, so a text without "<!--" has none and is left alone without
// running the pattern over it.
bool may_hold_commands(std::string_view text) {
  return text.find("<!--") != std::string_view::npos;
}

// Replaces every match of the command pattern, left to right in one pass; answers the count.
size_t replace_with_pattern(std::string& text, const pf::RegularExpression& pattern,
                            std::string_view replacement_default,
                            std::string_view replacement_num) {
  size_t count = 0;
  std::string result = pattern.replace(text, [&](const pf::RegularExpression::Match& m) {
    ++count;
    const std::string width = m.groups.empty() || !m.groups[0] ? std::string() : *m.groups[0];
    if (width.empty()) return std::string(replacement_default);
    return std::string(replacement_num) + "-" + width + "\">";
  });
  if (count > 0) text = std::move(result);
  return count;
}

// The same commands found by a scan of the bytes, for the text the pattern's rules decide
// plainly: every "<!--" is looked at once, with the pattern's own reading of line starts and ends
// (every line terminator of the platform), of white space (space, tab, line feed, carriage return
// and form feed here) and of digits (0 to 9 here). Where a comment holds anything else that the
// pattern could read as white space or a digit (a vertical tab, a control character, anything not
// ASCII), the scan answers nothing and the pattern decides, as it does for a text that is not
// valid UTF-8 (the pattern's replacement writes its invalid bytes anew).
struct Found {
  size_t start, end;
  std::string_view width;
};

bool is_safe_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Bytes the pattern might read as white space or as a digit, which the scan leaves to it.
bool is_unclear(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || c == '\v' || (u >= 0x1C && u <= 0x1F);
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
// A line terminator of the platform ends right before `at`.
bool is_line_start(std::string_view text, size_t at) {
  if (at == 0) return true;
  const char c = text[at - 1];
  if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  if (at >= 2 && text.substr(at - 2, 2) == "\xC2\x85") return true;
  return at >= 3 && (text.substr(at - 3, 3) == "\xE2\x80\xA8" || text.substr(at - 3, 3) == "\xE2\x80\xA9");
}
// A line terminator of the platform starts at `at`, or the text ends there.
bool is_line_end(std::string_view text, size_t at) {
  if (at == text.size()) return true;
  const char c = text[at];
  if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return true;
  const std::string_view rest = text.substr(at);
  return rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") ||
         rest.starts_with("\xE2\x80\xA9");
}

std::optional<std::vector<Found>> scan_commands(std::string_view text, std::string_view word) {
  std::vector<Found> found;
  size_t from = 0;
  while (true) {
    const size_t open = text.find("<!--", from);
    if (open == std::string_view::npos) break;
    from = open + 4;
    size_t start = open;
    while (start > 0 && text[start - 1] == '\t')
      --start;
    if (!is_line_start(text, start)) continue;
    // The comment, read as the pattern reads it: blanks, the word, blanks, digits, blanks, "-->".
    size_t at = open + 4;
    bool unclear = false;
    auto blanks = [&] {
      while (at < text.size() && is_safe_space(text[at]))
        ++at;
      if (at < text.size() && is_unclear(text[at])) unclear = true;
    };
    blanks();
    if (unclear) return std::nullopt;
    if (text.substr(at, word.size()) != word) continue;
    at += word.size();
    blanks();
    if (unclear) return std::nullopt;
    const size_t digits = at;
    while (at < text.size() && is_digit(text[at]))
      ++at;
    const std::string_view width = text.substr(digits, at - digits);
    blanks();
    if (unclear) return std::nullopt;
    if (text.substr(at, 3) != "-->") continue;
    at += 3;
    while (at < text.size() && text[at] == '\t')
      ++at;
    if (!is_line_end(text, at)) continue;
    found.push_back(Found{start, at, width});
    from = at;
  }
  return found;
}

size_t replace_commands(std::string& text, std::string_view word,
                        const pf::RegularExpression& pattern, std::string_view replacement_default,
                        std::string_view replacement_num) {
  if (!may_hold_commands(text)) return 0;
  const auto found = scan_commands(text, word);
  if (!found || (!found->empty() && !pf::text::is_valid_utf8(text)))
    return replace_with_pattern(text, pattern, replacement_default, replacement_num);
  if (found->empty()) return 0;
  std::string result;
  result.reserve(text.size() + found->size() * replacement_num.size());
  size_t copied = 0;
  for (const Found& f : *found) {
    result.append(text, copied, f.start - copied);
    if (f.width.empty()) {
      result += replacement_default;
    } else {
      result += replacement_num;
      result += '-';
      result += f.width;
      result += "\">";
    }
    copied = f.end;
  }
  result.append(text, copied, std::string::npos);
  text = std::move(result);
  return found->size();
}

}  // namespace

const pf::RegularExpression& Commands::ROW_REGEXP() {
  static const pf::RegularExpression re(R"(^\t*<!--\s*row\s*(\d*)\s*-->\t*$)",
                                        pf::RegularExpression::AnchorsMatchLines);
  return re;
}

const pf::RegularExpression& Commands::COL_REGEXP() {
  static const pf::RegularExpression re(R"(^\t*<!--\s*col\s*(\d*)\s*-->\t*$)",
                                        pf::RegularExpression::AnchorsMatchLines);
  return re;
}

std::string Commands::replace_rows(std::string_view text) {
  std::string copy(text);
  replace_rows_now(copy);
  return copy;
}

std::string Commands::replace_cols(std::string_view text) {
  std::string copy(text);
  replace_cols_now(copy);
  return copy;
}

bool Commands::replace_rows_now(std::string& text) {
  return replace_commands(text, "row", ROW_REGEXP(), ROW_REPLACEMENT_DEFAULT, ROW_REPLACEMENT_NUM) >
         0;
}

bool Commands::replace_cols_now(std::string& text) {
  return replace_commands(text, "col", COL_REGEXP(), COL_REPLACEMENT_DEFAULT, COL_REPLACEMENT_NUM) >
         0;
}

}  // namespace MarkdownTransforms
