/*
 * Turns loosely typed values into booleans, texts, clamped numbers and hex digits without throwing
 * for an unexpected kind: the kind is tested first, and one that does not fit falls back to no,
 * zero or the value itself. The Value overloads unwrap their argument and hand it to the plain
 * overloads, so the rules for texts and integers are each written once.
 */
#include "common/vezodazi_zazivu/categories/Coercions.h"

#include <algorithm>

namespace Categories {

namespace {
bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
double number_of(const pf::Value& v) {
  return v.is_number() ? v.as_number() : 0.0;
}
}  // namespace

bool to_bool(std::string_view text) {
  // Lower-casing only the ASCII letters is enough: the words are ASCII, and no other letter
  // lower-cases to one of theirs.
  const std::string lower = ascii_lower(text);
  // " yes" with a leading space is a no, and so is "01".
  return lower == "true" || lower == "yes" || text == "1";
}

bool to_bool(int64_t number) {
  return number > 0;
}

bool to_bool(const pf::Value& v) {
  switch (v.kind()) {
    case pf::Value::Kind::String:
      return to_bool(std::string_view(v.as_string()));
    case pf::Value::Kind::Integer:
      return to_bool(v.as_integer());
    case pf::Value::Kind::Float:
      // Compared without rounding, so 0.5 is a yes; NaN is a no.
      return v.as_float() > 0;
    case pf::Value::Kind::Boolean:
      return v.as_bool();
    default:
      return false;
  }
}

pf::Value to_bool(const pf::Value& value, const pf::Value& default_value) {
  if (value.is_nil()) return default_value;
  return pf::Value(to_bool(value));
}

bool is_blank(const pf::Value& value) {
  if (value.is_nil()) return true;
  if (value.is_string()) return value.as_string().empty();
  return false;
}

// The end is trimmed first and then bounds the scan from the start, so a text of white space only
// gives an empty one. A NUL at the start stays.
std::string strip(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && (is_ascii_space(s[end - 1]) || s[end - 1] == '\0'))
    --end;
  size_t start = 0;
  while (start < end && is_ascii_space(s[start]))
    ++start;
  return std::string(s.substr(start, end - start));
}

pf::Value to_s_default(const pf::Value& value, const pf::Value& default_value) {
  if (!value.is_string()) return value.is_nil() ? default_value : value;
  // Stripping only decides; " a " comes back with its spaces.
  return strip(value.as_string()).empty() ? default_value : value;
}

std::string to_s_default(const std::optional<std::string>& text, std::string default_value) {
  if (!text || strip(*text).empty()) return default_value;
  return *text;
}

pf::Value limit_range(int64_t n, const pf::Value& lower, const pf::Value& upper) {
  const pf::Value value(n);
  // A tie keeps n, so 5 against an upper bound of 5.0 stays an integer. A bound that is not a
  // number counts as 0 in the comparisons.
  const pf::Value& smaller = static_cast<double>(n) <= number_of(upper) ? value : upper;
  return number_of(smaller) >= number_of(lower) ? smaller : lower;
}

pf::Value limit_range(int64_t n, const pf::Value& upper) {
  return limit_range(n, pf::Value(0), upper);
}

int64_t limit_range(int64_t n, int64_t lower, int64_t upper) {
  return std::max(std::min(n, upper), lower);
}

std::string to_hex(int64_t n) {
  // The magnitude as unsigned, so that the most negative number has one too.
  uint64_t magnitude = n < 0 ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits;
  // The body runs at least once, so 0 gives "0". Digits come out lowest first: -255 collects F, F,
  // - and is reversed to "-FF".
  do {
    digits.push_back("0123456789ABCDEF"[magnitude % 16]);
    magnitude /= 16;
  } while (magnitude != 0);
  if (n < 0) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace Categories
