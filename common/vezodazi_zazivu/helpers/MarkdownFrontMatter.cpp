#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"

#include <algorithm>
#include <array>

#include "libs/yaml/Yaml.h"
#include "platform/foundation/TextRanges.h"

namespace pf = platform::foundation;

namespace MarkdownTransforms {

namespace {

std::string escape_for_pattern(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

namespace {

// ---- The scan ---------------------------------------------------------------------------------
//
// The split follows FRONT_MATTER_REGEXP exactly (ICU's rules: `\s` is Unicode white space, `^`
// holds at the start of the text and after a line terminator other than at the very end, also
// between CR and LF), but finds the match in one pass over the text instead of backtracking,
// which takes time growing with the square of a long run of white space. Bytes that are not UTF-8
// count as characters that are neither white space nor line ends.

using Char = pf::text::Utf8Char;

Char char_at(std::string_view text, size_t i) {
  return pf::text::utf8_char_at(text, i);
}

bool is_line_terminator(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode White_Space, what ICU's `\s` matches.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The character that ends at `end` (> 0), when it is a valid sequence of up to three bytes (every
// white space character is one); U+FFFD otherwise. A lead byte always begins a character, so the
// sequence found is the one a forward reading finds.
char32_t char_before(std::string_view text, size_t end) {
  for (size_t size = 1; size <= 3 && size <= end; ++size) {
    const auto lead = static_cast<unsigned char>(text[end - size]);
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const Char c = char_at(text, end - size);
    return c.size == size ? c.code : 0xFFFD;
  }
  return 0xFFFD;
}

class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}

  struct Match {
    size_t block_begin, block_end;  // the block's content (the pattern's group 3)
    size_t end;                     // the end of the whole match
  };

  std::optional<Match> find() {
    // The optional encoding line is tried first, each place where it may end from the last one
    // back, then the text without it: the first marker that opens a closed block wins.
    const size_t line_end = std::min(text_.find_first_of("\r\n"), text_.size());
    if (const auto coding = find_coding(text_.substr(0, line_end))) {
      if (auto m = open_at(skip_spaces(line_end))) return m;
      std::vector<size_t> inside;  // characters of the first line a marker might start at
      for (size_t i = *coding; i < line_end;) {
        const Char c = char_at(text_, i);
        if (!is_space(c.code)) inside.push_back(i);
        i += c.size;
      }
      for (auto it = inside.rbegin(); it != inside.rend(); ++it)
        if (auto m = open_at(*it)) return m;
    }
    return open_at(skip_spaces(0));
  }

 private:
  // The end of the first "coding:" in the line, in any letter case.
  static std::optional<size_t> find_coding(std::string_view line) {
    static constexpr std::string_view kWord = "coding:";
    const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i + kWord.size() <= line.size(); ++i) {
      size_t k = 0;
      while (k < kWord.size() && folded(line[i + k]) == kWord[k])
        ++k;
      if (k == kWord.size()) return i + kWord.size();
    }
    return std::nullopt;
  }

  size_t skip_spaces(size_t i) const {
    while (i < text_.size()) {
      const Char c = char_at(text_, i);
      if (!is_space(c.code)) break;
      i += c.size;
    }
    return i;
  }

  // `^` at a character boundary.
  bool is_line_start(size_t i) const {
    return i == 0 || (i < text_.size() && is_line_terminator(char_before(text_, i)));
  }

  static bool is_marker(std::string_view three) {
    return three == "---" || three == "+++" || three == ";;;";
  }

  std::optional<Match> open_at(size_t m) {
    if (m + 3 > text_.size() || !is_line_start(m) || !is_marker(text_.substr(m, 3)))
      return std::nullopt;
    const std::string_view marker = text_.substr(m, 3);
    size_t i = m + 3;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t'))
      ++i;
    while (i < text_.size()) {  // the language word
      const Char c = char_at(text_, i);
      if (is_space(c.code)) break;
      i += c.size;
    }
    // The block starts at the last line start within the white space that follows.
    std::optional<size_t> begin;
    while (i < text_.size()) {
      const Char c = char_at(text_, i);
      if (!is_space(c.code)) break;
      i += c.size;
      if (is_line_terminator(c.code) && i < text_.size()) begin = i;
    }
    if (!begin) return std::nullopt;
    // The first closing line at or after the first character that is not white space; the
    // white space before it is not part of the block.
    const auto close = first_closing(i, marker);
    if (!close) return std::nullopt;
    size_t end = *close;
    while (end > *begin) {
      const char32_t c = char_before(text_, end);
      if (!is_space(c)) break;
      end -= c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return Match{*begin, end, skip_spaces(*close + 3)};
  }

  // The first line start at or after `from` that begins with the marker or "...".
  std::optional<size_t> first_closing(size_t from, std::string_view marker) {
    if (!closings_) {
      // Listed once for the whole text, by marker: several openings may be tried.
      closings_.emplace();
      for (size_t i = 0; i < text_.size();) {
        // `i` is a line start here.
        const std::string_view three = text_.substr(i, 3);
        for (size_t kind = 0; kind < kClosings.size(); ++kind)
          if (three == kClosings[kind]) (*closings_)[kind].push_back(i);
        // On to the next line start.
        while (i < text_.size()) {
          const Char c = char_at(text_, i);
          i += c.size;
          if (is_line_terminator(c.code)) break;
        }
      }
    }
    std::optional<size_t> first;
    for (size_t kind = 0; kind < kClosings.size(); ++kind) {
      if (kClosings[kind] != marker && kClosings[kind] != "...") continue;
      const auto& list = (*closings_)[kind];
      const auto it = std::lower_bound(list.begin(), list.end(), from);
      if (it != list.end() && (!first || *it < *first)) first = *it;
    }
    return first;
  }

  static constexpr std::array<std::string_view, 4> kClosings{"---", "+++", ";;;", "..."};

  std::string_view text_;
  std::optional<std::array<std::vector<size_t>, 4>> closings_;
};

}  // namespace

const std::vector<std::string>& FrontMatter::VALID_KEYS() {
  static const std::vector<std::string> keys{"title", "description", "fullwidth"};
  return keys;
}

const pf::Dictionary& FrontMatter::DELIM_LANG() {
  static const pf::Dictionary langs{
      {"---", pf::Value("yaml")}, {"+++", pf::Value("toml")}, {";;;", pf::Value("json")}};
  return langs;
}

const std::string& FrontMatter::DELIM() {
  static const std::string delim = [] {
    std::string out;
    for (const auto& key : DELIM_LANG().keys())
      out += (out.empty() ? "" : "|") + escape_for_pattern(key);
    return out;
  }();
  return delim;
}

const pf::RegularExpression& FrontMatter::FRONT_MATTER_REGEXP() {
  // Groups: 1 the opening marker, 2 the language word, 3 the block's content, 4 the closing marker.
  static const pf::RegularExpression re(
      "\\A"
      "(?:[^\\r\\n]*coding:[^\\r\\n]*)?"  // optional encoding line
      "\\s*"
      "^(" +
          DELIM() +
          ")[ \\t]*(\\S*)"  // opening front matter marker (optional language specifier)
          "\\s*"
          "^(.*?)"  // front matter block content (not greedy)
          "\\s*"
          "^(\\1|\\.{3})"  // closing front matter marker
          "\\s*",
      pf::RegularExpression::CaseInsensitive | pf::RegularExpression::AnchorsMatchLines |
          pf::RegularExpression::DotMatchesLineSeparators);
  return re;
}

FrontMatter::Result FrontMatter::content_with_metadata(std::optional<std::string_view> text) {
  const std::string_view source = text.value_or(std::string_view());
  Result result;
  const auto match = Scan(source).find();
  if (!match) {
    result.content = std::string(source);
    return result;
  }
  // The block is at the start, so the content is everything after the match.
  result.content = std::string(source.substr(match->end));
  const pf::Value loaded =
      YAML::load(source.substr(match->block_begin, match->block_end - match->block_begin));
  if (!loaded.is_dictionary()) return result;
  for (const auto& [key, value] : loaded.as_dictionary()) {
    const auto& valid = VALID_KEYS();
    if (std::find(valid.begin(), valid.end(), key) != valid.end()) result.metadata.set(key, value);
  }
  return result;
}

}  // namespace MarkdownTransforms
