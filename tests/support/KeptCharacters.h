#pragma once
// Characters the HTML standard's input stream reports as parse errors and keeps as they stand:
// controls of C0 and C1 that are not white space, DEL, and noncharacters of several planes. Every
// page must hold them as the renderer wrote them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html/Utf8.h"

namespace radodora::testing {

inline const std::vector<uint32_t>& kept_code_points() {
  static const std::vector<uint32_t> points{
      0x0001, 0x0002, 0x0008, 0x000B, 0x000E, 0x001B,  0x001F,  0x007F,  0x0080,  0x0085,  0x009F,
      0xFDD0, 0xFDE7, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x8FFFF, 0xFFFFE, 0x10FFFE, 0x10FFFF};
  return points;
}

// The code point in UTF-8.
inline std::string utf8_of(uint32_t cp) {
  std::string out;
  platform::html::append_utf8(out, cp);
  return out;
}

// How many times `part` stands in `text`.
inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

}  // namespace radodora::testing
