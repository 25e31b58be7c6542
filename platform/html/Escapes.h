#pragma once
// The serialiser's escapes, for any output that can append a piece of text: the serialiser writes
// into a string, the body rewrite into its own buffer (WellFormedParser.cpp). Attribute values
// escape "&", U+00A0 and '"'; text escapes "&", U+00A0, "<" and ">".

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/html/ByteScan.h"

namespace platform::html::escaping {

// The escape that the byte at i starts, and how many bytes it stands for; nothing when the byte
// stays as it is.
struct Escape {
  std::string_view text;
  size_t replaced;
};
template <bool kAttribute>
std::optional<Escape> escape_at(std::string_view s, size_t i) {
  const char c = s[i];
  if (c == '&') return Escape{"&amp;", 1};
  if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') return Escape{"&nbsp;", 2};
  if constexpr (kAttribute) {
    if (c == '"') return Escape{"&quot;", 1};
  } else {
    if (c == '<') return Escape{"&lt;", 1};
    if (c == '>') return Escape{"&gt;", 1};
  }
  return std::nullopt;
}

// The next byte at or after i that may start an escape.
template <bool kAttribute>
size_t next_escape_start(std::string_view s, size_t i) {
  if constexpr (kAttribute) {
    return byte_scan::find_any_of<'&', '\xC2', '"'>(s, i);
  } else {
    return byte_scan::find_any_of<'&', '\xC2', '<', '>'>(s, i);
  }
}

// Hands `s` over in order as the runs that stay as they are (to `plain`, never empty) and the
// escapes (to `escaped`).
template <bool kAttribute, class Plain, class Escaped>
void for_each_piece(std::string_view s, Plain&& plain, Escaped&& escaped) {
  size_t start = 0;
  for (size_t i = next_escape_start<kAttribute>(s, 0); i < s.size();
       i = next_escape_start<kAttribute>(s, i)) {
    const auto escape = escape_at<kAttribute>(s, i);
    if (!escape) {
      ++i;
      continue;
    }
    if (i > start) plain(s.substr(start, i - start));
    escaped(escape->text);
    i += escape->replaced;
    start = i;
  }
  if (start < s.size()) plain(s.substr(start));
}

// Appends `s` escaped to `out`, which has append(std::string_view).
template <bool kAttribute, class Out>
void append_escaped(Out& out, std::string_view s) {
  const auto append = [&out](std::string_view piece) { out.append(piece); };
  for_each_piece<kAttribute>(s, append, append);
}

// The size of `s` as append_escaped writes it.
template <bool kAttribute>
size_t escaped_size(std::string_view s) {
  size_t size = 0;
  const auto add = [&size](std::string_view piece) { size += piece.size(); };
  for_each_piece<kAttribute>(s, add, add);
  return size;
}

}  // namespace platform::html::escaping
