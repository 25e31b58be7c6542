/*
 * Turns size texts such as "50%+10" into a factor of 0.5 and a constant of 10. scan() strips the
 * spaces, looks the result up in a table and builds a Calculator on a miss; the constructor splits
 * at the percent sign and reads the halves with read_number(). Text that doesn't start with a
 * number reads as 0 rather than failing.
 */
#include "libs/diruzirev/Calculator.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace DiruziRev {

namespace {

// The length of the longest decimal number at the start of `s` (after no white space).
size_t number_length(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
      ++j, ++fraction;
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exponent = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
      ++j, ++exponent;
    // The exponent counts only with digits after it: "2e3" is read whole, "2em" only as "2".
    if (exponent > 0) i = j;
  }
  return i;
}

double read_once(std::string_view text, size_t* consumed) {
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
    ++start;
  std::string_view rest = text.substr(start);
  size_t n = number_length(rest);
  *consumed = start + n;
  if (n == 0) return 0.0;
  // from_chars reads the decimal point whatever the process's locale; it takes no plus sign.
  std::string_view number = rest.substr(0, n);
  if (number.front() == '+') number.remove_prefix(1);
  double v = 0.0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (error != std::errc() || end != number.data() + number.size()) return 0.0;
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

double Calculator::read_number(std::string_view text) {
  size_t consumed = 0;
  double v = read_once(text, &consumed);
  // "1_000" first reads as 1 with text left over, so the underscores are dropped and it is read
  // again as 1000. "12pt" has none and stays 12.
  if (consumed == 0 || consumed >= text.size()) return v;
  if (text.find('_') == std::string_view::npos) return v;
  std::string without;
  for (char c : text)
    if (c != '_') without += c;
  return read_once(without, &consumed);
}

Calculator::Calculator(std::string_view stripped) {
  // Spaces have to be gone already: a sign followed by a space is not read as a number, so the
  // constant in "50% + 10" would come out as 0.
  size_t p = stripped.find('%');
  if (p == std::string_view::npos) {
    factor_ = pf::Value(0);
    constant_ = read_number(stripped);
  } else {
    factor_ = pf::Value(read_number(stripped.substr(0, p)) / 100.0);
    constant_ = read_number(stripped.substr(p + 1));
  }
}

pf::ClassInfo& Calculator::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::Calculator");
  return c;
}

std::unordered_map<std::string, std::shared_ptr<Calculator>>& Calculator::memo() {
  static auto* table = new std::unordered_map<std::string, std::shared_ptr<Calculator>>();
  return *table;
}

std::shared_ptr<Calculator> Calculator::scan(std::string_view text) {
  std::string key;
  for (char c : text)
    if (c != ' ') key += c;
  // Texts that differ only in spaces share one object, which stays in the table for the whole run.
  auto& table = memo();
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  auto made = std::make_shared<Calculator>(key);
  table.emplace(key, made);
  return made;
}

ak::Size ViewCalculator::intrinsic_size(const ak::View& view) {
  ak::Size s = view.intrinsic_content_size();
  // Width and height are checked separately, so a view with only one intrinsic side keeps it and
  // gets 0 for the other.
  if (s.width == no_intrinsic_metric()) s.width = 0;
  if (s.height == no_intrinsic_metric()) s.height = 0;
  return s;
}

}  // namespace DiruziRev
