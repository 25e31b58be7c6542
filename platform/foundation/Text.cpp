#include "platform/foundation/Text.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <map>
#include <mutex>

namespace platform::foundation {

namespace {
icu::UnicodeString u16(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}
std::string u8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}
}  // namespace

namespace text {

bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// ASCII text changes case by the letters' code alone, as the full conversion would change it; the
// conversion through UTF-16 costs a scan of every file name more than the rest of its handling.
std::string upcase(std::string_view s) {
  if (is_ascii(s)) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  auto u = u16(s);
  u.toUpper(icu::Locale::getRoot());
  return u8(u);
}

std::string downcase(std::string_view s) {
  if (is_ascii(s)) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  auto u = u16(s);
  u.toLower(icu::Locale::getRoot());
  return u8(u);
}

std::pair<std::string, std::string> split_first_character(std::string_view s) {
  if (s.empty()) return {"", ""};
  auto u = u16(s);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t end = 1;
  if (U_SUCCESS(status)) {
    it->setText(u);
    int32_t next = it->next();
    if (next != icu::BreakIterator::DONE) end = next;
  }
  return {u8(u.tempSubString(0, end)), u8(u.tempSubString(end))};
}

std::string capitalized(std::string_view s) {
  const icu::UnicodeString u = u16(s);
  icu::UnicodeString out;
  bool word_start = true;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    i += U16_LENGTH(c);
    const bool separator = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B ||
                           c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
    out.append(separator ? c : word_start ? u_totitle(c) : u_tolower(c));
    word_start = separator;
  }
  return u8(out);
}

std::string to_ascii(std::string_view s) {
  static std::mutex mutex;
  static std::unique_ptr<icu::Transliterator> latin_to_ascii = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(t) : nullptr;
  }();
  icu::UnicodeString u = u16(s);
  if (latin_to_ascii) {
    std::lock_guard lock(mutex);
    latin_to_ascii->transliterate(u);
  }
  std::string out;
  for (int32_t i = 0; i < u.length(); ++i)
    if (u.charAt(i) < 0x80) out += static_cast<char>(u.charAt(i));
  return out;
}

}  // namespace text

// ---- Regular expressions ----------------------------------------------------------------------

struct RegularExpression::Impl {
  std::unique_ptr<icu::RegexPattern> pattern;
};

RegularExpression::RegularExpression(std::string_view pattern, unsigned options)
    : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError perr;
  uint32_t flags = 0;
  if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & AnchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  impl_->pattern.reset(icu::RegexPattern::compile(u16(pattern), flags, perr, status));
  if (U_FAILURE(status))
    throw std::invalid_argument("Invalid regular expression: " + std::string(pattern));
}

RegularExpression::~RegularExpression() = default;

namespace {
template <class F>
void each_match(const icu::RegexPattern& pattern, const icu::UnicodeString& text, F&& f) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(text, status));
  if (U_FAILURE(status)) return;
  while (m->find(status) && U_SUCCESS(status)) {
    RegularExpression::Match match;
    const int32_t start = m->start(status);
    const int32_t end = m->end(status);
    match.text = u8(text.tempSubString(start, end - start));
    for (int32_t g = 1; g <= m->groupCount(); ++g) {
      int32_t gs = m->start(g, status);
      if (gs < 0) {
        match.groups.emplace_back(std::nullopt);
      } else {
        match.groups.emplace_back(u8(text.tempSubString(gs, m->end(g, status) - gs)));
      }
    }
    f(start, end, match);
  }
}
}  // namespace

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view s) const {
  std::vector<Match> out;
  auto text = u16(s);
  each_match(*impl_->pattern, text, [&](int32_t, int32_t, const Match& m) { out.push_back(m); });
  return out;
}

std::optional<RegularExpression::Match> RegularExpression::first_match(std::string_view s) const {
  auto text = u16(s);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(text, status));
  if (U_FAILURE(status) || !m->find(status) || U_FAILURE(status)) return std::nullopt;
  Match match;
  const int32_t start = m->start(status);
  match.text = u8(text.tempSubString(start, m->end(status) - start));
  for (int32_t g = 1; g <= m->groupCount(); ++g) {
    int32_t gs = m->start(g, status);
    if (gs < 0)
      match.groups.emplace_back(std::nullopt);
    else
      match.groups.emplace_back(u8(text.tempSubString(gs, m->end(g, status) - gs)));
  }
  return match;
}

bool RegularExpression::is_match(std::string_view s) const {
  return first_match(s).has_value();
}

std::string RegularExpression::replace(std::string_view s,
                                       const std::function<std::string(const Match&)>& f) const {
  auto text = u16(s);
  std::string out;
  int32_t last = 0;
  each_match(*impl_->pattern, text, [&](int32_t start, int32_t end, const Match& m) {
    out += u8(text.tempSubString(last, start - last));
    out += f(m);
    last = end;
  });
  out += u8(text.tempSubString(last));
  return out;
}

std::string RegularExpression::replace(std::string_view s, std::string_view templ) const {
  return replace(s, [&](const Match& m) {
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
      if (templ[i] == '\\' && i + 1 < templ.size() && templ[i + 1] >= '0' && templ[i + 1] <= '9') {
        int g = templ[i + 1] - '0';
        if (g == 0)
          out += m.text;
        else if (static_cast<size_t>(g) <= m.groups.size() && m.groups[g - 1])
          out += *m.groups[g - 1];
        ++i;
      } else {
        out.push_back(templ[i]);
      }
    }
    return out;
  });
}

// ---- Encodings --------------------------------------------------------------------------------

namespace encoding {

namespace {
const std::map<uint64_t, std::string>& foundation_table() {
  static const std::map<uint64_t, std::string> t = {
      {1, "US-ASCII"},
      {2, "x-NeXTSTEP"},
      {3, "EUC-JP"},
      {4, "UTF-8"},
      {5, "ISO-8859-1"},
      {8, "Shift_JIS"},
      {9, "ISO-8859-2"},
      {10, "UTF-16"},
      {11, "windows-1251"},
      {12, "windows-1252"},
      {13, "windows-1253"},
      {14, "windows-1254"},
      {15, "windows-1250"},
      {21, "ISO-2022-JP"},
      {30, "macintosh"},
      {0x90000100, "UTF-16BE"},
      {0x94000100, "UTF-16LE"},
      {0x8c000100, "UTF-32"},
      {0x98000100, "UTF-32BE"},
      {0x9c000100, "UTF-32LE"},
  };
  return t;
}
const std::map<uint32_t, std::string>& core_foundation_table() {
  static const std::map<uint32_t, std::string> t = {
      {0x0000, "macintosh"},    {0x0201, "ISO-8859-1"},   {0x0202, "ISO-8859-2"},
      {0x0500, "windows-1252"}, {0x0501, "windows-1250"}, {0x0502, "windows-1251"},
      {0x0600, "US-ASCII"},     {0x0100, "UTF-16"},       {0x08000100, "UTF-8"},
      {0x10000100, "UTF-16BE"}, {0x14000100, "UTF-16LE"}, {0x0c000100, "UTF-32"},
      {0x18000100, "UTF-32BE"}, {0x1c000100, "UTF-32LE"}, {0x0920, "EUC-JP"},
      {0x0A01, "Shift_JIS"},    {0x0820, "ISO-2022-JP"},
  };
  return t;
}
const std::map<uint64_t, uint32_t>& foundation_to_cf() {
  static const std::map<uint64_t, uint32_t> t = {
      {1, 0x0600},
      {3, 0x0920},
      {4, 0x08000100},
      {5, 0x0201},
      {8, 0x0A01},
      {9, 0x0202},
      {10, 0x0100},
      {11, 0x0502},
      {12, 0x0500},
      {15, 0x0501},
      {21, 0x0820},
      {30, 0x0000},
      {0x90000100, 0x10000100},
      {0x94000100, 0x14000100},
      {0x8c000100, 0x0c000100},
      {0x98000100, 0x18000100},
      {0x9c000100, 0x1c000100},
  };
  return t;
}
}  // namespace

std::optional<std::string> converter_for_foundation(uint64_t e) {
  auto it = foundation_table().find(e);
  if (it == foundation_table().end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> converter_for_core_foundation(uint32_t e) {
  auto it = core_foundation_table().find(e);
  if (it == core_foundation_table().end()) return std::nullopt;
  return it->second;
}

bool is_core_foundation_encoding_available(uint32_t e) {
  return core_foundation_table().count(e) > 0;
}

uint32_t core_foundation_from_foundation(uint64_t e) {
  auto it = foundation_to_cf().find(e);
  return it == foundation_to_cf().end() ? 0xFFFFFFFFu : it->second;
}

std::optional<std::string> encode(std::string_view utf8, const std::string& converter) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(converter.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  auto u = u16(utf8);
  std::string out(
      static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(u.length(), ucnv_getMaxCharSize(cnv))) + 4,
      '\0');
  int32_t n = u.extract(out.data(), static_cast<int32_t>(out.size()), cnv, status);
  ucnv_close(cnv);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> decode(std::string_view bytes, const std::string& converter) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(converter.c_str(), &status);
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  icu::UnicodeString u(bytes.data(), static_cast<int32_t>(bytes.size()), cnv, status);
  ucnv_close(cnv);
  if (U_FAILURE(status)) return std::nullopt;
  return u8(u);
}

}  // namespace encoding

}  // namespace platform::foundation
