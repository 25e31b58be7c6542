/*
 * Matches texts against wildcard patterns and expands patterns into paths on disk, with match_text
 * comparing single names for both. fnmatch hands it the whole path or, with PathName, splits both
 * sides at the slashes and lets ComponentMatcher pair the names. glob expands braces first, then
 * splits each result and walks the folders, reading one only where a component cannot be taken
 * literally. Braces are ordinary characters to fnmatch. No state is kept between calls.
 */
#include "platform/foundation/PathMatching.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/foundation/TextRanges.h"

namespace platform::foundation::path_matching {

namespace {

// ---- Characters --------------------------------------------------------------------------------

// The length of the character at `i`: a valid UTF-8 sequence, else one byte.
size_t char_length(std::string_view s, size_t i) {
  // The minimum of one guarantees that loops stepping by this length move forward.
  return std::max<size_t>(1, text::utf8_sequence_length(s, i));
}

// The character at `i` as a number: its code point, or for a byte that is no valid UTF-8 a
// number above every code point.
uint32_t char_at(std::string_view s, size_t i, size_t length) {
  const auto lead = static_cast<unsigned char>(s[i]);
  // A stray byte 0xFF becomes 0x1100FF, so it equals the same stray byte but never the character
  // U+00FF.
  if (length == 1) return lead < 0x80 ? lead : 0x110000u + lead;
  // The mask strips the length bits from the lead byte, then each following byte adds six bits: C3
  // A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
  uint32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < length; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

uint32_t fold(uint32_t c, int flags) {
  if ((flags & CaseFold) && c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  return c;
}

bool escapes(int flags) {
  return !(flags & NoEscape);
}

// ---- Sets --------------------------------------------------------------------------------------

// Reads one member character of a set at `i` (an escape taken), advancing `i`.
uint32_t set_char(std::string_view p, size_t& i, int flags) {
  // A backslash that ends the pattern has nothing to escape and stands for itself.
  if (p[i] == '\\' && escapes(flags) && i + 1 < p.size()) ++i;
  const size_t n = char_length(p, i);
  const uint32_t c = char_at(p, i, n);
  i += n;
  return c;
}

// The index of the "]" that closes the set opening at `open`, or nothing when it is not closed.
std::optional<size_t> set_end(std::string_view p, size_t open, int flags) {
  size_t i = open + 1;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) ++i;
  // A "]" in first place is a member: "[]a]" closes at index 3, and "[]" is not a set at all.
  bool first = true;
  while (i < p.size()) {
    if (p[i] == ']' && !first) return i;
    first = false;
    set_char(p, i, flags);
  }
  return std::nullopt;
}

// Expects `close` from set_end with the same flags, so that both read escapes and members alike.
bool set_matches(std::string_view p, size_t open, size_t close, uint32_t c, int flags) {
  size_t i = open + 1;
  bool negated = false;
  if (p[i] == '!' || p[i] == '^') {
    negated = true;
    ++i;
  }
  const uint32_t fc = fold(c, flags);
  bool found = false;
  while (i < close) {
    const uint32_t low = set_char(p, i, flags);
    uint32_t high = low;
    // A "-" makes a range only when a member follows it; in "[a-]" it is a member itself.
    if (i + 1 < close && p[i] == '-') {
      ++i;
      high = set_char(p, i, flags);
    }
    // With CaseFold a range is tried as written, with folded ends, and with a lower-case letter
    // raised. The last is needed for "b" in "[A-_]": 98 lies outside 65 to 95 and outside the
    // folded 97 to 95, but "B", 66, is inside.
    if ((c >= low && c <= high) || (fc >= fold(low, flags) && fc <= fold(high, flags)))
      found = true;
    else if ((flags & CaseFold) && c >= 'a' && c <= 'z' && c - ('a' - 'A') >= low &&
             c - ('a' - 'A') <= high)
      found = true;
  }
  return found != negated;
}

// ---- One name ----------------------------------------------------------------------------------

// Whether the pattern's first character is a literal period.
bool begins_with_period(std::string_view p, int flags) {
  // A period within a set, as in "[.]a", does not count.
  if (!p.empty() && p[0] == '.') return true;
  return escapes(flags) && p.size() > 1 && p[0] == '\\' && p[1] == '.';
}

// Matches the whole of `s` against `p`. With `period_rule`, a period at the start of `s` needs a
// literal period at the start of the pattern (unless DotMatch).
bool match_text(std::string_view p, std::string_view s, int flags, bool period_rule) {
  if (period_rule && !(flags & DotMatch) && !s.empty() && s[0] == '.' &&
      !begins_with_period(p, flags))
    return false;
  size_t pi = 0, si = 0;
  // Only the latest "*" is remembered. On a mismatch it takes one more character and matching
  // resumes behind it. For "a*bc" and "abbc" the star first takes nothing, "c" fails on the second
  // "b", the star takes one "b", and the rest fits.
  size_t star_p = std::string_view::npos, star_s = 0;
  while (si < s.size()) {
    const size_t n = char_length(s, si);
    bool advanced = false;
    if (pi < p.size()) {
      const char pc = p[pi];
      if (pc == '*') {
        while (pi < p.size() && p[pi] == '*')
          ++pi;
        star_p = pi;
        star_s = si;
        continue;
      }
      if (pc == '?') {
        ++pi;
        si += n;
        continue;
      }
      // An unclosed "[" leaves this empty and is then compared as a literal below.
      std::optional<size_t> close;
      if (pc == '[') close = set_end(p, pi, flags);
      if (close) {
        if (set_matches(p, pi, *close, char_at(s, si, n), flags)) {
          pi = *close + 1;
          si += n;
          advanced = true;
        }
      } else {
        size_t li = pi;
        if (pc == '\\' && escapes(flags) && pi + 1 < p.size()) ++li;
        const size_t ln = char_length(p, li);
        if (fold(char_at(p, li, ln), flags) == fold(char_at(s, si, n), flags)) {
          pi = li + ln;
          si += n;
          advanced = true;
        }
      }
    }
    if (advanced) continue;
    if (star_p == std::string_view::npos) return false;
    // Moves by a whole character, so a retry never starts inside a UTF-8 sequence.
    star_s += char_length(s, star_s);
    si = star_s;
    pi = star_p;
  }
  // The text is used up; only stars can still match nothing.
  while (pi < p.size() && p[pi] == '*')
    ++pi;
  return pi == p.size();
}

// ---- Components --------------------------------------------------------------------------------

// The names between "/" (empty names kept). An escaped "/" separates as any other.
std::vector<std::string> split_pattern(std::string_view p, int flags) {
  // Starting with one empty name makes "/a" split into "" and "a", the same shape split_path
  // gives.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\\' && escapes(flags) && i + 1 < p.size()) {
      // The backslash stays in the part, which is matched with escapes still in force; it is
      // dropped only before "/".
      if (p[i + 1] != '/') parts.back() += p[i];
      ++i;
    }
    if (p[i] == '/')
      parts.emplace_back();
    else
      parts.back() += p[i];
  }
  return parts;
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split_path(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = s.find('/', start);
    parts.push_back(s.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// Pairs pattern names with path names recursively. Remembering each result keeps patterns with
// several "**" from trying the same pair again and again. The referenced lists must outlive the
// matcher.
struct ComponentMatcher {
  const std::vector<std::string>& pattern;
  const std::vector<std::string_view>& path;
  int flags;
  std::vector<signed char> memo;  // per (pattern index, path index): -1 unknown

  bool match(size_t pi, size_t si) {
    // One row per pattern index, one column wider than the path: with three names, pair (2, 1) is
    // entry 9. The reference survives the recursion because the table is never resized.
    signed char& known = memo[pi * (path.size() + 1) + si];
    if (known >= 0) return known;
    known = compute(pi, si) ? 1 : 0;
    return known;
  }

  bool compute(size_t pi, size_t si) {
    if (pi == pattern.size()) return si == path.size();
    // A "**" in last place is not special and matches one name, as "*" does.
    if (pattern[pi] == "**" && pi + 1 < pattern.size()) {
      // Any number of whole folders, none included.
      if (match(pi + 1, si)) return true;
      for (size_t k = si; k + 1 < path.size(); ++k) {
        // Every longer run would contain this folder too, so the search can end here.
        if (!(flags & DotMatch) && !path[k].empty() && path[k][0] == '.') return false;
        if (match(pi + 1, k + 1)) return true;
      }
      return false;
    }
    if (si == path.size()) return false;
    return match_text(pattern[pi], path[si], flags, true) && match(pi + 1, si + 1);
  }
};

// ---- Expansion ---------------------------------------------------------------------------------

bool has_magic(std::string_view comp, int flags) {
  // An unclosed "[" counts as well; the folder is then read and match_text compares it literally.
  for (size_t i = 0; i < comp.size(); ++i) {
    if (comp[i] == '\\' && escapes(flags)) {
      ++i;
      continue;
    }
    if (comp[i] == '*' || comp[i] == '?' || comp[i] == '[') return true;
  }
  return false;
}

std::string unescaped(std::string_view comp, int flags) {
  if (!escapes(flags)) return std::string(comp);
  std::string out;
  for (size_t i = 0; i < comp.size(); ++i) {
    if (comp[i] == '\\' && i + 1 < comp.size()) ++i;
    out += comp[i];
  }
  return out;
}

// An empty base stands for the current folder and adds nothing, so relative results stay as
// written; the root does not get a second slash.
std::string joined(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

struct Entry {
  std::string name;
  bool is_real_folder;  // a folder, not a link to one
};

std::vector<Entry> read_folder(const std::string& base) {
  std::vector<Entry> entries;
  const std::string path = base.empty() ? "." : base;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool folder = e->d_type == DT_DIR;
    // Some file systems do not report the type. lstat does not follow links, so a link to a folder
    // is no folder here either.
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      folder = ::lstat(joined(base, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({std::move(name), folder});
  }
  ::closedir(dir);
  return entries;
}

// lstat also finds a link whose target is gone.
bool item_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a pattern ending in "/" accepts a link to a folder.
bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Expansion {
  std::vector<std::string> comps;
  bool folders_only = false;
  int flags = 0;
  std::vector<std::string>* out;

  // `base` is the path built from the components before `i`. Results are appended depth first, and
  // names that turn out not to exist simply add nothing.
  void walk(const std::string& base, size_t i) {
    if (i == comps.size()) {
      if (!folders_only)
        out->push_back(base);
      else if (is_folder(base))
        out->push_back(base.empty() || base.back() == '/' ? base : base + "/");
      return;
    }
    const std::string& comp = comps[i];
    const bool last = i + 1 == comps.size();
    if (comp == "**" && (!last || folders_only)) {
      // First "**" stands for no folder; the loop then enters each folder with the same index, so
      // it can take further levels. Skipping links keeps a link to a parent from causing endless
      // descent.
      walk(base, i + 1);
      for (const auto& e : read_folder(base)) {
        if (!e.is_real_folder) continue;
        if (!(flags & DotMatch) && e.name[0] == '.') continue;
        walk(joined(base, e.name), i);
      }
      return;
    }
    // A literal name is joined without listing the folder. CaseFold rules that out, since the name
    // on disk may differ in case; "." and ".." must come this way because read_folder omits them.
    if (comp == "." || comp == ".." || (!has_magic(comp, flags) && !(flags & CaseFold))) {
      const std::string path = joined(base, unescaped(comp, flags));
      if (last && !folders_only) {
        if (item_exists(path)) out->push_back(path);
      } else {
        walk(path, i + 1);
      }
      return;
    }
    for (const auto& e : read_folder(base)) {
      if (!match_text(comp, e.name, flags, true)) continue;
      const std::string path = joined(base, e.name);
      if (last && !folders_only)
        out->push_back(path);
      else
        walk(path, i + 1);
    }
  }
};

void glob_into(std::string_view pattern, int flags, std::vector<std::string>& out) {
  // Brace expansion can produce this: "{a,}" has an empty second alternative.
  if (pattern.empty()) return;
  Expansion x;
  x.flags = flags;
  x.out = &out;
  std::vector<std::string> parts = split_pattern(pattern, flags);
  const bool absolute = pattern[0] == '/';
  // A closing "/" leaves an empty last part: "a/" gives "a" and "". Empty parts are dropped below,
  // so "a//b" expands like "a/b".
  x.folders_only = parts.size() > 1 && parts.back().empty();
  for (auto& part : parts)
    if (!part.empty()) x.comps.push_back(std::move(part));
  if (x.comps.empty()) {
    if (absolute) out.push_back("/");
    return;
  }
  x.walk(absolute ? "/" : "", 0);
}

// The index of the "}" that closes the brace at `open`, or nothing.
std::optional<size_t> brace_end(std::string_view p, size_t open, int flags) {
  int depth = 0;
  for (size_t i = open; i < p.size(); ++i) {
    if (p[i] == '\\' && escapes(flags)) {
      ++i;
      continue;
    }
    if (p[i] == '{') ++depth;
    if (p[i] == '}' && --depth == 0) return i;
  }
  return std::nullopt;
}

// Handles the first closed brace, puts each alternative between prefix and suffix, and expands the
// whole text again, which covers inner and later braces. "a{b,c{d,e}}" yields "ab", then
// "ac{d,e}", which yields "acd" and "ace".
void expand_into(std::string_view p, int flags, std::vector<std::string>& out) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\\' && escapes(flags)) {
      ++i;
      continue;
    }
    if (p[i] != '{') continue;
    const auto close = brace_end(p, i, flags);
    if (!close) continue;
    const std::string_view prefix = p.substr(0, i), suffix = p.substr(*close + 1);
    // The alternatives: split at the commas outside inner braces.
    size_t start = i + 1;
    int depth = 0;
    // Runs up to and including the closing brace, which ends the last alternative as a comma
    // would; "{a}" therefore gives "a".
    for (size_t k = i + 1; k <= *close; ++k) {
      if (k < *close && p[k] == '\\' && escapes(flags)) {
        ++k;
        continue;
      }
      if (k < *close && p[k] == '{') ++depth;
      if (k < *close && p[k] == '}') --depth;
      if (k == *close || (p[k] == ',' && depth == 0)) {
        std::string alternative(prefix);
        alternative += p.substr(start, k - start);
        alternative += suffix;
        expand_into(alternative, flags, out);
        start = k + 1;
      }
    }
    return;
  }
  out.emplace_back(p);
}

}  // namespace

bool fnmatch(std::string_view pattern, std::string_view path, int flags) {
  if (!(flags & PathName)) return match_text(pattern, path, flags, true);
  const std::vector<std::string> p = split_pattern(pattern, flags);
  const std::vector<std::string_view> s = split_path(path);
  // One extra row and column hold the states where the pattern or the path is used up.
  ComponentMatcher m{p, s, flags, std::vector<signed char>((p.size() + 1) * (s.size() + 1), -1)};
  return m.match(0, 0);
}

std::vector<std::string> expand_braces(std::string_view pattern, int flags) {
  std::vector<std::string> out;
  expand_into(pattern, flags, out);
  return out;
}

// Alternatives are expanded independently and duplicates stay: "{a,a*}" lists an existing "a"
// twice.
std::vector<std::string> glob(std::string_view pattern, int flags) {
  std::vector<std::string> out;
  for (const auto& p : expand_braces(pattern, flags))
    glob_into(p, flags, out);
  return out;
}

std::vector<std::string> glob(const std::vector<std::string>& patterns, int flags) {
  std::vector<std::string> out;
  for (const auto& pattern : patterns)
    for (const auto& p : expand_braces(pattern, flags))
      glob_into(p, flags, out);
  return out;
}

}  // namespace platform::foundation::path_matching
