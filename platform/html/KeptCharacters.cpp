#include "platform/html/KeptCharacters.h"

#include <algorithm>
#include <array>

#include "platform/html/Utf8.h"

namespace platform::html::detail {

namespace {

constexpr uint32_t kPrivateUseStart = 0xF0000;
constexpr uint32_t kBlockSize = 0x100;
constexpr size_t kBlocks = (0x110000 - kPrivateUseStart) / kBlockSize;

bool is_kept(uint32_t cp) {
  return (cp >= 0x01 && cp <= 0x08) || cp == 0x0B || (cp >= 0x0E && cp <= 0x1F) ||
         (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// The place of a kept character in the block: the controls at their own code point, then the
// noncharacters of U+FDD0-U+FDEF, then the two of each plane. The last is 0xE1, so every block of
// the private-use planes holds them all without its own noncharacters.
constexpr uint32_t kFirstPlaneSlot = 0xC0;
constexpr uint32_t kSlots = kFirstPlaneSlot + 2 * 17;

uint32_t slot_of(uint32_t cp) {
  if (cp < 0xA0) return cp;
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return 0xA0 + (cp - 0xFDD0);
  return kFirstPlaneSlot + 2 * (cp >> 16) + (cp & 1);
}

uint32_t character_of(uint32_t slot) {
  if (slot < 0xA0) return slot;
  if (slot < kFirstPlaneSlot) return 0xFDD0 + (slot - 0xA0);
  const uint32_t plane = (slot - kFirstPlaneSlot) / 2;
  return (plane << 16) | 0xFFFE | (slot & 1);
}

// The value of the numeric character reference whose "&#" is at `i`, held at 0x110000 once past
// the last code point; nothing without a digit. The tokenizer decodes one without its ";" too.
std::optional<uint32_t> numeric_reference(std::string_view s, size_t i) {
  size_t j = i + 2;
  const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
  if (hex) ++j;
  uint32_t value = 0;
  bool digits = false;
  for (; j < s.size(); ++j) {
    const char c = s[j];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    digits = true;
    value = std::min<uint32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
  }
  if (!digits) return std::nullopt;
  return value;
}

// Whether the byte may start anything the scans look for: a C0 control or DEL, "&", or a lead
// byte of a sequence that can encode a kept character or one of the private-use planes.
constexpr std::array<bool, 256> kMayMatter = [] {
  std::array<bool, 256> table{};
  for (int c = 0x01; c < 0x20; ++c)
    table[c] = c != '\t' && c != '\n' && c != '\f' && c != '\r';
  table[0x7F] = true;
  table['&'] = true;
  table[0xC2] = true;  // U+0080-U+009F
  table[0xEF] = true;  // U+FDD0-U+FDEF, U+FFFE, U+FFFF
  for (int c = 0xF0; c <= 0xF4; ++c)
    table[c] = true;
  return table;
}();

// Hands every well-formed character of the text that may be kept or stand in a private-use plane
// to `character(at, decoded)`, and every "&" followed by "#" to `reference(at)`.
template <class Character, class Reference>
void scan(std::string_view text, Character&& character, Reference&& reference) {
  for (size_t i = 0; i < text.size();) {
    if (!kMayMatter[static_cast<unsigned char>(text[i])]) {
      ++i;
      continue;
    }
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '#') reference(i);
      ++i;
      continue;
    }
    const DecodedUtf8 d = decode_utf8(text, i);
    if (d.length == 0) {
      ++i;
      continue;
    }
    character(i, d);
    i += d.length;
  }
}

}  // namespace

std::optional<KeptCharacters> KeptCharacters::protect(std::string_view text) {
  // The blocks where a code point of the text (or of a reference in it) stands where a stand-in
  // could. A kept character itself never does: it is replaced, and the noncharacters at the end of
  // a block are beyond its stand-ins.
  std::array<bool, kBlocks> used{};
  const auto mark = [&](uint32_t cp) {
    if (cp >= kPrivateUseStart && cp < 0x110000 && (cp - kPrivateUseStart) % kBlockSize < kSlots)
      used[(cp - kPrivateUseStart) / kBlockSize] = true;
  };
  size_t kept = 0;
  scan(
      text,
      [&](size_t, const DecodedUtf8& d) {
        if (is_kept(d.cp)) ++kept;
        mark(d.cp);
      },
      [&](size_t at) {
        if (const auto value = numeric_reference(text, at)) mark(*value);
      });
  if (kept == 0) return std::nullopt;

  size_t block = 0;
  while (block < kBlocks && used[block])
    ++block;
  if (block == kBlocks) return std::nullopt;
  const uint32_t base = kPrivateUseStart + static_cast<uint32_t>(block) * kBlockSize;

  std::string out;
  out.reserve(text.size() + 3 * kept);
  size_t copied = 0;
  scan(
      text,
      [&](size_t at, const DecodedUtf8& d) {
        if (!is_kept(d.cp)) return;
        out.append(text.substr(copied, at - copied));
        append_utf8(out, base + slot_of(d.cp));
        copied = at + d.length;
      },
      [](size_t) {});
  out.append(text.substr(copied));
  return KeptCharacters(base, std::move(out));
}

void KeptCharacters::restore(std::string& s) const {
  // Every stand-in is four bytes with the lead byte of the private-use planes.
  const char lead = static_cast<char>(0xF0 | (base_ >> 18));
  size_t at = s.find(lead);
  if (at == std::string::npos) return;
  std::string out;
  size_t copied = 0;
  for (; at != std::string::npos; at = s.find(lead, at + 1)) {
    const DecodedUtf8 d = decode_utf8(s, at);
    if (d.length != 4 || d.cp < base_ || d.cp >= base_ + kSlots) continue;
    const uint32_t cp = character_of(d.cp - base_);
    if (!is_kept(cp)) continue;
    if (out.empty()) out.reserve(s.size());
    out.append(s, copied, at - copied);
    append_utf8(out, cp);
    copied = at + 4;
    at += 3;
  }
  if (copied == 0) return;
  out.append(s, copied);
  s = std::move(out);
}

}  // namespace platform::html::detail
