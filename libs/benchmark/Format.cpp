/*
 * Reads printf-style directives and formats text, integers and floating-point numbers by them. A
 * directive's flags, width and precision are parsed into one structure, the converters build a
 * sign and a body from it, and `pad` joins these to the wanted width. `Tms::format` uses the
 * single converters for its own letters and then sends the marked text through `printf_pass`,
 * which takes the caller's arguments from left to right. Bad directives and missing arguments end
 * in std::invalid_argument.
 */
#include "libs/benchmark/Format.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Benchmark::detail {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void malformed(std::string_view what) {
  throw std::invalid_argument("malformed format string - " + std::string(what));
}

// Reads flags, width and precision from text[i...] up to the conversion; i ends on it.
Directive read_spec(std::string_view text, size_t& i, std::string_view whole) {
  Directive d;
  // Flags may come in any order and may repeat. A leading 0 is taken here, so "010" means zero
  // padding and width 10.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-')
      d.left = true;
    else if (c == '+')
      d.plus = true;
    else if (c == '0')
      d.zero = true;
    else if (c == ' ')
      d.space = true;
    else
      break;
  }
  if (i < text.size() && is_digit(text[i])) {
    size_t w = 0;
    while (i < text.size() && is_digit(text[i]))
      w = w * 10 + static_cast<size_t>(text[i++] - '0');
    d.width = w;
  }
  // A dot without digits gives precision 0, which is different from no precision at all.
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t p = 0;
    while (i < text.size() && is_digit(text[i]))
      p = p * 10 + static_cast<size_t>(text[i++] - '0');
    d.precision = p;
  }
  (void)whole;
  return d;
}

// Zeros go between sign and digits: "-" and "5" at width 4 give "-005". Left alignment wins over
// zero padding, and a body wider than the width is kept whole.
std::string pad(std::string sign, std::string body, const Directive& d, bool zero_allowed) {
  const size_t length = sign.size() + body.size();
  if (!d.width || *d.width <= length) return sign + body;
  const size_t fill = *d.width - length;
  if (d.left) return sign + body + std::string(fill, ' ');
  if (d.zero && zero_allowed) return sign + std::string(fill, '0') + body;
  return std::string(fill, ' ') + sign + body;
}

std::string format_integer(int64_t value, const Directive& d, char conversion) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude does not fit
  // the signed type.
  const uint64_t magnitude =
      negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string body;
  const unsigned base = conversion == 'x' || conversion == 'X' ? 16 : conversion == 'o' ? 8 : 10;
  const char* digits = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  uint64_t v = magnitude;
  // The body runs at least once, so 0 gives "0" and not an empty text.
  do {
    body.insert(body.begin(), digits[v % base]);
    v /= base;
  } while (v != 0);
  // Precision is a minimum count of digits: "%.3d" prints 7 as "007". It also turns off zero
  // padding to the width.
  if (d.precision && body.size() < *d.precision) body.insert(0, *d.precision - body.size(), '0');
  const std::string sign = negative ? "-" : d.plus ? "+" : d.space ? " " : "";
  return pad(sign, body, d, !d.precision);
}

int64_t integer_of(const pf::Value& v) {
  if (v.is_integer()) return v.as_integer();
  // Rounds down rather than towards zero: -1.5 becomes -2.
  if (v.is_number()) return static_cast<int64_t>(std::floor(v.as_number()));
  if (v.is_string()) return std::stoll(v.as_string());
  throw std::invalid_argument("can't convert " + v.inspect() + " into Integer");
}

double float_of(const pf::Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_string()) return std::stod(v.as_string());
  throw std::invalid_argument("can't convert " + v.inspect() + " into Float");
}

}  // namespace

Directive parse_prefix(std::string_view prefix) {
  if (prefix.empty() || prefix[0] != '%') malformed(prefix);
  size_t i = 1;
  Directive d = read_spec(prefix, i, prefix);
  // The prefix must be used up entirely. "%10.6" is, while "%5-" stops at the minus sign, since
  // flags cannot follow the width.
  if (i != prefix.size()) malformed(prefix);
  return d;
}

std::string format_float(double value, const Directive& d, char conversion) {
  const int precision = static_cast<int>(d.precision.value_or(6));
  // The sign bit is tested instead of `value < 0`, so negative zero keeps its minus sign; NaN
  // never gets one.
  const bool negative = std::signbit(value) && !std::isnan(value);
  const std::string sign = negative ? "-" : d.plus ? "+" : d.space ? " " : "";
  if (std::isnan(value)) return pad(sign, "NaN", d, false);
  if (std::isinf(value)) return pad(sign, "Inf", d, false);
  char buffer[512];
  const double magnitude = std::fabs(value);
  // Fixed formats, the precision passed as an argument: nothing of the caller's text is a format.
  const char* const format = conversion == 'e'   ? "%.*e"
                             : conversion == 'E' ? "%.*E"
                             : conversion == 'g' ? "%.*g"
                             : conversion == 'G' ? "%.*G"
                                                 : "%.*f";
  const int n = std::snprintf(buffer, sizeof buffer, format, precision, magnitude);
  std::string body;
  // snprintf answers the full length even when the buffer is too small. A precision of 600 for 1.0
  // needs 602 characters, so the text is printed again into a string of that size plus the
  // terminator, which is then dropped.
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
    body.assign(buffer, static_cast<size_t>(n));
  } else {
    body.resize(static_cast<size_t>(n) + 1);
    std::snprintf(body.data(), body.size(), format, precision, magnitude);
    body.pop_back();
  }
  return pad(sign, body, d, true);
}

std::string format_text(std::string_view text, const Directive& d) {
  std::string body(text);
  // For text the precision is a maximum, counted in bytes: "%.3s" cuts "total" to "tot".
  if (d.precision && body.size() > *d.precision) body.resize(*d.precision);
  return pad("", body, d, false);
}

std::string printf_pass(const MarkedText& marked, const pf::Array& args) {
  const std::string& text = marked.text;
  std::string out;
  size_t next_arg = 0;
  // Each converting directive takes the next argument; arguments left over at the end are ignored.
  auto take = [&]() -> const pf::Value& {
    if (next_arg >= args.size()) throw std::invalid_argument("too few arguments");
    return args[next_arg++];
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '%' || !marked.from_caller[i]) {
      out += text[i++];
      continue;
    }
    const size_t start = i++;
    // "%%" prints one percent sign and uses no argument.
    if (i < text.size() && text[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    const Directive d = read_spec(text, i, text);
    // A text ending inside a directive, such as "100%" or "%5", is refused.
    if (i >= text.size())
      throw std::invalid_argument("incomplete format specifier; use %% instead");
    const char conversion = text[i++];
    switch (conversion) {
      case 's': {
        const pf::Value& v = take();
        out += format_text(v.is_string() ? v.as_string() : v.to_s(), d);
        break;
      }
      case 'd':
      case 'i':
      case 'x':
      case 'X':
      case 'o':
        out += format_integer(integer_of(take()), d, conversion == 'i' ? 'd' : conversion);
        break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        out += format_float(float_of(take()), d, conversion);
        break;
      case 'c': {
        const pf::Value& v = take();
        // A string gives its first byte, or nothing when it is empty; a number is taken as a
        // character code, so 65 prints "A".
        const std::string c = v.is_string() ? v.as_string().substr(0, 1)
                                            : std::string(1, static_cast<char>(integer_of(v)));
        out += format_text(c, d);
        break;
      }
      default:
        malformed(std::string_view(text).substr(start, i - start));
    }
  }
  return out;
}

}  // namespace Benchmark::detail
