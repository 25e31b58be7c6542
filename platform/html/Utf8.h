#pragma once
// UTF-8 for the parts of the HTML layer that read characters (the plain-text check, the scan for
// kept characters) or make characters of their own (CSS escapes in selectors, the parser's
// stand-ins for kept characters).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::html {

inline void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of the well-formed UTF-8 sequence at `i` and its length; a length of 0 where no
// such sequence starts (a stray continuation byte, a byte that is no lead, a sequence cut short,
// overlong, past U+10FFFF or a surrogate).
struct DecodedUtf8 {
  uint32_t cp;
  size_t length;
};
inline DecodedUtf8 decode_utf8(std::string_view s, size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char c = p[i];
  if (c < 0x80) return {c, 1};
  uint32_t cp;
  size_t length;
  if (c >= 0xC2 && c <= 0xDF) {
    cp = c & 0x1F, length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    cp = c & 0x0F, length = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    cp = c & 0x07, length = 4;
  } else {
    return {0, 0};
  }
  if (i + length > s.size()) return {0, 0};
  for (size_t k = 1; k < length; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

}  // namespace platform::html
