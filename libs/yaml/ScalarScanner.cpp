/*
 * Decides whether the text of a plain scalar stands for a number, symbol, date, boolean or nil,
 * and converts it. typed_value tries its rules in a fixed order and the first that matches settles
 * the answer: if the conversion then fails, the text stays text and later rules are not tried.
 * Number texts are stripped of separators and read by small helpers, while timestamps go to
 * parse_time, which takes the fields apart with finer patterns of its own. The compiled patterns
 * are shared state, kept in one table behind a mutex.
 */
#include "libs/yaml/ScalarScanner.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/CivilDays.h"
#include "platform/foundation/Text.h"

namespace YAML {

namespace {

using pf::RegularExpression;

const RegularExpression& re(const char* pattern, unsigned options = RegularExpression::None) {
  // One compiled pattern per literal: the callers pass string literals, so the address is the key.
  // Patterns are compiled once and then only read, which is safe from several threads.
  struct Entry {
    // Options are not part of the key, so one literal must be used with the same options
    // everywhere.
    const char* key;
    // Held by pointer so that references already handed out stay valid when the table grows.
    std::unique_ptr<RegularExpression> regex;
  };
  static std::mutex mutex;
  static std::vector<Entry>* table = new std::vector<Entry>;
  std::lock_guard lock(mutex);
  for (const auto& e : *table)
    if (e.key == pattern) return *e.regex;
  table->push_back({pattern, std::make_unique<RegularExpression>(pattern, options)});
  return *table->back().regex;
}

// Needed because a pattern can match one line of a longer text: "12\nabc" matches INTEGER, yet
// must not be read as 12. The last three are searched as whole UTF-8 sequences, since their single
// bytes also occur in other characters.
bool has_line_break(std::string_view s) {
  for (char c : s)
    if (c == '\n' || c == '\r') return true;
  // U+0085, U+2028 and U+2029 end lines for the patterns too.
  return s.find("\xC2\x85") != std::string_view::npos ||
         s.find("\xE2\x80\xA8") != std::string_view::npos ||
         s.find("\xE2\x80\xA9") != std::string_view::npos;
}

std::string without(std::string_view s, std::string_view drop) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

// A whole text of digits in the base, with an optional sign; nothing when anything is left over or
// the number does not fit 64 bits.
std::optional<int64_t> read_integer(std::string_view s, int base) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  // Reading into an unsigned type makes from_chars refuse a second sign, as in "--5", and leaves
  // room for the magnitude of the smallest int64_t.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // The negative side reaches one further: 9223372036854775808 is accepted with a minus and
  // refused without. That one value is returned directly below because negating it as int64_t
  // would overflow.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  if (magnitude > limit) return std::nullopt;
  if (negative)
    return magnitude == limit ? std::numeric_limits<int64_t>::min()
                              : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

// A whole decimal floating-point text with an optional sign.
std::optional<double> read_float(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  double d = 0;
  // from_chars ignores the locale and takes no leading plus, which is why the sign was removed
  // first. A number too large for a double sets ec and gives nothing.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -d : d;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Base-60: the part at position e weighs 60^|e - 2|, so "1:30" is hours and minutes.
template <class T, class Read>
std::optional<T> sexagesimal(std::string_view s, Read read) {
  if (has_line_break(s)) return std::nullopt;
  auto parts = split(s, ':');
  T sum = 0;
  for (size_t e = 0; e < parts.size(); ++e) {
    auto v = read(without(parts[e], "_"));
    if (!v) return std::nullopt;
    // The first three parts weigh 3600, 60 and 1: "1:30" is 3600 + 30 * 60 = 5400 and "1:30:15" is
    // 5415.
    const int power = std::abs(static_cast<int>(e) - 2);
    T weight = 1;
    for (int i = 0; i < power; ++i)
      weight *= 60;
    sum += static_cast<T>(*v) * weight;
  }
  return sum;
}

std::optional<int64_t> decimal(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return read_integer(*s, 10);
}

}  // namespace

const char* const ScalarScanner::TIME =
    "(?m)^-?\\d{4}-\\d{1,2}-\\d{1,2}(?:[Tt]|\\s+)\\d{1,2}:\\d\\d:\\d\\d(?:\\.\\d*)?"
    "(?:\\s*(?:Z|[-+]\\d{1,2}:?(?:\\d\\d)?))?$";

// The base 10 form needs a point and, in an exponent, a sign: "1.5e+3" is 1500, while "1e+3" and
// "1.5e3" match nothing and stay text.
const char* const ScalarScanner::FLOAT =
    "(?mx)^(?:\n"
    "  [-+]?([0-9][0-9_,]*)?\\.[0-9]*([eE][-+][0-9]+)?  (?# base 10)\n"
    "| [-+]?[0-9][0-9_,]*(:[0-5]?[0-9])+\\.[0-9_]*      (?# base 60)\n"
    "| [-+]?\\.(inf|Inf|INF)                            (?# infinity)\n"
    "| \\.(nan|NaN|NAN)                                 (?# not a number)\n"
    ")$";

// A leading zero means base 8, so "010" is 8, while "089" fits no alternative and stays text.
const char* const ScalarScanner::INTEGER =
    "(?mx)^(?:\n"
    "  [-+]?0b[0-1_,]+           (?# base 2)\n"
    "| [-+]?0[0-7_,]+            (?# base 8)\n"
    "| [-+]?(?:0|[1-9][0-9_,]*)  (?# base 10)\n"
    "| [-+]?0x[0-9a-fA-F_,]+     (?# base 16)\n"
    ")$";

pf::Value ScalarScanner::tokenize_from(std::string_view text) {
  if (auto v = typed_value(text)) return std::move(*v);
  return pf::Value(text);
}

std::optional<pf::Value> ScalarScanner::typed_value(std::string_view s) {
  using R = RegularExpression;
  // The three rules for .inf and .nan come before FLOAT and ignore case, so FLOAT's own
  // alternatives for these words are not what converts them.
  if (re("(?m)^\\+?\\.inf$", R::CaseInsensitive).is_match(s))
    return pf::Value(std::numeric_limits<double>::infinity());
  if (re("(?m)^-\\.inf$", R::CaseInsensitive).is_match(s))
    return pf::Value(-std::numeric_limits<double>::infinity());
  if (re("(?m)^\\.nan$", R::CaseInsensitive).is_match(s))
    return pf::Value(std::numeric_limits<double>::quiet_NaN());
  // A lone ":" gives a symbol with an empty name. One pair of quotes is taken off when something
  // stands between them, so :"a b" names a b, but :"" keeps its quotes.
  if (auto m = re("(?m)^:(.*)").first_match(s)) {
    std::string name = m->groups[0].value_or("");
    if (auto q = re("(?m)^[\"'](.+)[\"']$").first_match(name)) name = *q->groups[0];
    return pf::Value::symbol(std::move(name));
  }
  if (re("(?m)^[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+$").is_match(s)) {
    if (auto v = sexagesimal<int64_t>(s, [](const std::string& p) { return read_integer(p, 10); }))
      return pf::Value(*v);
    return std::nullopt;
  }
  if (re("(?m)^[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*$").is_match(s)) {
    if (auto v = sexagesimal<double>(s, [](const std::string& p) { return read_float(p); }))
      return pf::Value(*v);
    return std::nullopt;
  }
  if (re(INTEGER).is_match(s)) {
    if (has_line_break(s)) return std::nullopt;
    // Separators go first, then the sign is set aside so that the base prefix stands at the front:
    // "-0x1_F" becomes "-" and "1F" in base 16, giving -31.
    std::string digits = without(s, ",_");
    std::string sign;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
      sign = digits.substr(0, 1);
      digits.erase(0, 1);
    }
    int base = 10;
    if (digits.rfind("0b", 0) == 0) {
      base = 2;
      digits.erase(0, 2);
    } else if (digits.rfind("0x", 0) == 0) {
      base = 16;
      digits.erase(0, 2);
    } else if (digits.size() > 1 && digits[0] == '0') {
      base = 8;
      digits.erase(0, 1);
    }
    if (auto v = read_integer(sign + digits, base)) return pf::Value(*v);
    return std::nullopt;
  }
  if (re(FLOAT).is_match(s)) {
    if (has_line_break(s)) return std::nullopt;
    const std::string number = without(s, ",_");
    // A point must be followed by a digit: "1." and "1.e+5" are not numbers we write.
    const auto point = number.find('.');
    if (point == std::string::npos || point + 1 >= number.size() || number[point + 1] < '0' ||
        number[point + 1] > '9')
      return std::nullopt;
    if (auto v = read_float(number)) return pf::Value(*v);
    return std::nullopt;
  }
  if (re(TIME).is_match(s)) {
    if (has_line_break(s)) return std::nullopt;
    if (auto d = parse_time(s)) return pf::Value(*d);
    return std::nullopt;
  }
  if (re("(?m)^(yes|y|true|on)$", R::CaseInsensitive).is_match(s)) return pf::Value(true);
  if (re("(?m)^(no|n|false|off)$", R::CaseInsensitive).is_match(s)) return pf::Value(false);
  // Compared with the whole text, unlike the patterns, which accept a single line of it. An empty
  // scalar matches no rule and stays text.
  if (s == "~") return pf::Value();
  return std::nullopt;
}

std::optional<pf::Date> ScalarScanner::parse_time(std::string_view s) {
  // Extra blanks before the time stay in time_part; its pattern has no "^" and skips them.
  const auto split_at = s.find_first_of(" tT");
  if (split_at == std::string_view::npos) return std::nullopt;
  const std::string_view date_part = s.substr(0, split_at);
  const std::string_view time_part = s.substr(split_at + 1);

  auto date = re("^(-?\\d{4})-(\\d{1,2})-(\\d{1,2})").first_match(date_part);
  auto time =
      re("(\\d+:\\d+:\\d+)(?:\\.(\\d*))?\\s*(Z|[-+]\\d+(:\\d\\d)?)?").first_match(time_part);
  if (!date || !time) return std::nullopt;
  auto year = decimal(date->groups[0]);
  auto month = decimal(date->groups[1]);
  auto day = decimal(date->groups[2]);
  auto hms = split(*time->groups[0], ':');
  auto hour = read_integer(hms[0], 10);
  auto minute = read_integer(hms[1], 10);
  auto second = read_integer(hms[2], 10);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  // The month is checked before this because the length of the month depends on it. 2023-02-29
  // fails here and stays text.
  if (*day < 1 || *day > platform::foundation::days_in_month(*year, static_cast<int>(*month)))
    return std::nullopt;

  double fraction = 0;
  // The group is absent without a point and empty after a bare one; digits are read behind "0.",
  // so ".25" adds 0.25.
  if (const auto& digits = time->groups[1]; digits && !digits->empty()) {
    auto f = read_float("0." + *digits);
    if (!f) return std::nullopt;
    fraction = *f;
  } else if (digits && digits->empty()) {
    return std::nullopt;  // a point with no fraction digits
  }
  const int64_t days = platform::foundation::days_from_civil(*year, static_cast<int>(*month),
                                                             static_cast<int>(*day));
  int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second;

  const auto& zone = time->groups[2];
  if (zone && *zone != "Z") {
    auto z = re("^([+\\-]?\\d{1,2})\\:?(\\d{1,2})?$").first_match(*zone);
    if (!z) return std::nullopt;
    auto hours = decimal(z->groups[0]);
    auto minutes = z->groups[1] ? decimal(z->groups[1]) : std::optional<int64_t>(0);
    if (!hours || !minutes) return std::nullopt;
    // The written sign governs the minutes too: -00:30 is half an hour behind UTC.
    const int64_t sign = (*zone)[0] == '-' ? -1 : 1;
    // An offset ahead of UTC is subtracted: +05:30 takes off 5 * 3600 + 1800 = 19800 seconds,
    // while -03:30 gives -12600 and so adds 12600.
    seconds -= *hours * 3600 + sign * *minutes * 60;
  }
  return pf::Date(static_cast<double>(seconds) + fraction);
}

}  // namespace YAML
