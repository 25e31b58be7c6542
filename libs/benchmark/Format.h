#pragma once
// The timing module's own printf-style formatter. No text is ever handed to the C library as a
// format: the flags, width and precision of each directive are read here and the number or text
// is laid out here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace Benchmark::detail {

namespace pf = platform::foundation;

// One directive: flags, width and precision as read from its text.
struct Directive {
  bool left = false;   // "-"
  bool plus = false;   // "+"
  bool zero = false;   // "0"
  bool space = false;  // " "
  std::optional<size_t> width;
  std::optional<size_t> precision;
};

// Reads "%" followed by flags, width and ".precision" (the whole prefix of a directive, the
// conversion letter left out); std::invalid_argument "malformed format string - <prefix>" when
// anything else is in it.
Directive parse_prefix(std::string_view prefix);

std::string format_float(double value, const Directive& d, char conversion = 'f');
std::string format_text(std::string_view text, const Directive& d);

// A text together with, for each byte, whether the caller wrote it (true) or a replacement put
// it there (false). Only the caller's percent signs begin directives in the final pass.
struct MarkedText {
  std::string text;
  std::vector<bool> from_caller;
  void append(std::string_view s, bool caller) {
    text += s;
    from_caller.insert(from_caller.end(), s.size(), caller);
  }
};

// The final pass: the caller's directives (%s %d %i %f %e %E %g %G %x %X %o %c, and %% for one
// percent sign) take the arguments in order. std::invalid_argument "too few arguments" when one
// is missing, "malformed format string - %<c>" for an unknown conversion.
std::string printf_pass(const MarkedText& text, const pf::Array& args);

}  // namespace Benchmark::detail
