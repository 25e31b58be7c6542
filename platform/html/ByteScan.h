#pragma once
// Scans of a page's text for the few bytes that matter to the parser's direct road and to the
// serialiser's escapes, sixteen bytes at a time: pages are mostly long runs of plain text between
// tags, and a byte-at-a-time loop over them was the larger part of a page's rewrite.
//
// The blocks are GCC vector types, which the compiler turns into SSE2 on x86-64 (and into the
// target's own vector instructions elsewhere); the tail shorter than a block is scanned a byte at
// a time. Every function answers exactly what the plain byte loop it stands for answers (for
// find_name_end, on the text it is used on, as it says).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::html::byte_scan {

using Block = signed char __attribute__((vector_size(16)));
constexpr size_t kBlockSize = sizeof(Block);

inline Block load_block(const char* p) {
  Block b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

// Bit k set when lane k of a comparison's result is true (all ones).
inline uint32_t lane_mask(Block lanes) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
  uint32_t mask = 0;
  for (size_t k = 0; k < kBlockSize; ++k)
    mask |= static_cast<uint32_t>(lanes[k] != 0) << k;
  return mask;
#endif
}

// Bit k set when byte k of the block is one of `Bytes`.
template <char... Bytes>
uint32_t mask_of(Block block) {
  return lane_mask(((block == static_cast<signed char>(Bytes)) | ...));
}

// The index of the first byte at or after `from` that is one of `Bytes`; s.size() if none is.
template <char... Bytes>
size_t find_any_of(std::string_view s, size_t from) {
  const char* p = s.data();
  const size_t n = s.size();
  size_t i = from;
  for (; i + kBlockSize <= n; i += kBlockSize) {
    if (const uint32_t mask = mask_of<Bytes...>(load_block(p + i)))
      return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i)
    if (((p[i] == Bytes) || ...)) return i;
  return n;
}

// How many bytes from `from` on are printable ASCII, line feeds, tabs or form feeds: the text the
// tokenizer takes as it stands without a look at its encoding.
inline size_t plain_ascii_run(std::string_view s, size_t from) {
  const char* p = s.data();
  const size_t n = s.size();
  size_t i = from;
  for (; i + kBlockSize <= n; i += kBlockSize) {
    const Block block = load_block(p + i);
    // Bytes of 0x80 and above are negative here, so the range test leaves them out.
    const Block plain =
        ((block >= 0x20) & (block < 0x7F)) | (block == '\n') | (block == '\t') | (block == '\f');
    const uint32_t other = ~lane_mask(plain) & 0xFFFF;
    if (other) return i + static_cast<size_t>(__builtin_ctz(other)) - from;
  }
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (!((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t' || c == '\f')) break;
  }
  return i - from;
}

// Where a tag's or an attribute's name that starts at `from` ends: at the first byte up to the
// space, or one of `Ends`. The road reads only text that passed its plain-text check, where the
// bytes below the space are line feeds, tabs and form feeds (white space, as the tokenizer's names
// end at) or other controls, which the tokenizer would keep in the name: the road gives up at a
// name that ends at one, since what follows is then neither a value, a space nor the tag's end.
// Tells too whether the name holds an ASCII capital, which names are folded from.
struct NameEnd {
  size_t end;
  bool has_upper;
};
template <char... Ends>
NameEnd find_name_end(std::string_view s, size_t from) {
  const char* p = s.data();
  const size_t n = s.size();
  size_t i = from;
  uint32_t upper = 0;
  for (; i + kBlockSize <= n; i += kBlockSize) {
    const Block block = load_block(p + i);
    const Block ends =
        ((block >= 0) & (block <= ' ')) | ((block == static_cast<signed char>(Ends)) | ...);
    const uint32_t block_upper = lane_mask((block >= 'A') & (block <= 'Z'));
    if (const uint32_t mask = lane_mask(ends)) {
      const uint32_t before = (1u << __builtin_ctz(mask)) - 1;
      return {i + static_cast<size_t>(__builtin_ctz(mask)), (upper | (block_upper & before)) != 0};
    }
    upper |= block_upper;
  }
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c <= ' ' || ((p[i] == Ends) || ...)) break;
    upper |= c >= 'A' && c <= 'Z';
  }
  return {i, upper != 0};
}

}  // namespace platform::html::byte_scan
