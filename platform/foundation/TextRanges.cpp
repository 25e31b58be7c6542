#include "platform/foundation/TextRanges.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform::foundation::text {

namespace {

// One character break iterator per thread: creating one is costly, and the operations run on the
// main thread and on background queues alike.
icu::BreakIterator* character_breaks(std::u16string_view s, icu::UnicodeString& holder) {
  thread_local std::unique_ptr<icu::BreakIterator> it;
  if (!it) {
    UErrorCode status = U_ZERO_ERROR;
    it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
  }
  if (!it) return nullptr;
  holder.setTo(false, s.data(), static_cast<int32_t>(s.size()));  // read-only alias, no copy
  it->setText(holder);
  return it.get();
}

}  // namespace

bool is_line_terminator(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::u16string utf16(std::string_view s) {
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

std::string utf8(std::u16string_view s) {
  std::string out;
  icu::UnicodeString(false, s.data(), static_cast<int32_t>(s.size())).toUTF8String(out);
  return out;
}

std::string replacing_invalid_utf8(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  size_t i = 0;
  while (i < b.size()) {
    // Runs of well-formed characters are copied as they stand.
    size_t run = i;
    for (size_t n; run < b.size() && (n = utf8_sequence_length(b, run)) != 0;)
      run += n;
    out.append(b.substr(i, run - i));
    i = run;
    if (i == b.size()) break;
    const Utf8Char c = utf8_decode_at(b, i);
    out += "\xEF\xBF\xBD";  // U+FFFD: the byte at i begins no well-formed character
    i += c.size;
  }
  return out;
}

size_t utf8_sequence_length(std::string_view b, size_t i) {
  const Utf8Char c = utf8_char_at(b, i);
  return c.size == 1 && c.code >= 0x80 ? 0 : c.size;
}

size_t character_count(std::string_view b) {
  size_t n = 0;
  for (size_t i = 0; i < b.size(); ++n)
    i += std::max<size_t>(1, utf8_sequence_length(b, i));
  return n;
}

std::string_view first_characters(std::string_view b, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < b.size(); ++n)
    i += std::max<size_t>(1, utf8_sequence_length(b, i));
  return b.substr(0, i);
}

bool is_valid_utf8(std::string_view b) {
  for (size_t i = 0; i < b.size();) {
    // Runs of ASCII, the bulk of most texts, are passed over eight bytes at a time.
    uint64_t word;
    while (i + sizeof word <= b.size() &&
           (std::memcpy(&word, b.data() + i, sizeof word), (word & 0x8080808080808080ULL) == 0))
      i += sizeof word;
    if (i == b.size()) break;
    const size_t n = utf8_sequence_length(b, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::vector<Utf16Range> emoji_runs(std::u16string_view s) {
  std::vector<Utf16Range> runs;
  const int64_t n = static_cast<int64_t>(s.size());
  // The character at i and its length in units (an unpaired surrogate stands for itself).
  const auto at = [&](int64_t i, int64_t& length) -> UChar32 {
    if (i >= n) {
      length = 0;
      return 0;
    }
    UChar32 c;
    int32_t k = static_cast<int32_t>(i);
    U16_NEXT(s.data(), k, static_cast<int32_t>(n), c);
    length = k - i;
    return c;
  };
  const auto is_emoji = [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EMOJI) != 0; };
  for (int64_t i = 0; i < n;) {
    // Nothing below the number sign begins a picture: most text is passed over at once.
    if (s[static_cast<size_t>(i)] < u'#') {
      ++i;
      continue;
    }
    int64_t length, next_length;
    const UChar32 c = at(i, length);
    const UChar32 next = at(i + length, next_length);
    const bool starts = (u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) && next != 0xFE0E) ||
                        (next == 0xFE0F && is_emoji(c));
    if (!starts) {
      i += length;
      continue;
    }
    const int64_t start = i;
    i += length;
    while (i < n) {
      const UChar32 d = at(i, length);
      if (d == 0xFE0F || d == 0x20E3 || u_hasBinaryProperty(d, UCHAR_EMOJI_MODIFIER) ||
          (d >= 0xE0020 && d <= 0xE007F)) {
        i += length;
        continue;
      }
      if (d == 0x200D) {
        const UChar32 joined = at(i + length, next_length);
        if (next_length > 0 && u_hasBinaryProperty(joined, UCHAR_EXTENDED_PICTOGRAPHIC)) {
          i += length + next_length;
          continue;
        }
      }
      break;
    }
    if (!runs.empty() && runs.back().end() == start)
      runs.back().length = i - runs.back().location;
    else
      runs.push_back({start, i - start});
  }
  return runs;
}

Utf16Range composed_character_range_at(std::u16string_view s, int64_t index) {
  const int64_t n = static_cast<int64_t>(s.size());
  if (index < 0 || index >= n) return {index, 0};
  icu::UnicodeString holder;
  icu::BreakIterator* it = character_breaks(s, holder);
  if (!it) {
    // Without ICU's rules, at least never split a surrogate pair.
    int64_t start = index;
    if (start > 0 && U16_IS_TRAIL(s[start]) && U16_IS_LEAD(s[start - 1])) --start;
    int64_t end = start + 1;
    if (end < n && U16_IS_LEAD(s[start]) && U16_IS_TRAIL(s[end])) ++end;
    return {start, end - start};
  }
  // The boundary after the index, then the one before that: ICU moves an index inside a
  // surrogate pair to the pair's start before it looks for a boundary.
  int32_t end = it->following(static_cast<int32_t>(index));
  if (end == icu::BreakIterator::DONE) end = static_cast<int32_t>(n);
  int32_t start = it->previous();
  if (start == icu::BreakIterator::DONE) start = 0;
  return {start, end - start};
}

Utf16Range composed_character_ranges_for(std::u16string_view s, Utf16Range r) {
  const int64_t n = static_cast<int64_t>(s.size());
  int64_t start = std::clamp<int64_t>(r.location, 0, n);
  int64_t end = std::clamp<int64_t>(r.end(), start, n);
  const bool empty = end == start;
  if (start < n) start = composed_character_range_at(s, start).location;
  if (empty) return {start, 0};
  end = composed_character_range_at(s, end - 1).end();
  return {start, end - start};
}

Utf16Range line_range_for(std::u16string_view s, Utf16Range r) {
  const int64_t n = static_cast<int64_t>(s.size());
  int64_t from = std::clamp<int64_t>(r.location, 0, n);
  int64_t last = std::clamp<int64_t>(r.length > 0 ? r.end() - 1 : from, from, n);
  // A position on the line feed of CR LF belongs to the line that the pair ends.
  if (from > 0 && from < n && s[from] == u'\n' && s[from - 1] == u'\r') --from;
  int64_t start = from;
  while (start > 0 && !is_line_terminator(s[start - 1]))
    --start;
  int64_t end = last;
  while (end < n && !is_line_terminator(s[end]))
    ++end;
  if (end < n) {
    if (s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n')
      end += 2;
    else
      end += 1;
  }
  return {start, end - start};
}

bool is_white_space(char32_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' ||
         (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_Z_MASK) != 0;
}

int64_t first_non_white_space(std::u16string_view s, int64_t from) {
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = static_cast<int32_t>(std::clamp<int64_t>(from, 0, n));
  while (i < n) {
    const int32_t at = i;
    UChar32 c;
    U16_NEXT(s.data(), i, n, c);
    if (!is_white_space(static_cast<char32_t>(c))) return at;
  }
  return n;
}

bool is_alphanumeric(std::u16string_view s) {
  if (s.empty()) return false;
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U16_NEXT(s.data(), i, n, c);
    if (!u_hasBinaryProperty(c, UCHAR_POSIX_ALNUM)) return false;
  }
  return true;
}

}  // namespace platform::foundation::text
