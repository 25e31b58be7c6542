#pragma once
// The typing of plain YAML scalars: which words are booleans, which is the only null word, how
// numbers in several bases and base-60 numbers read, and which timestamps become dates. A text that
// no rule claims stays text.
//
// Patterns are matched in multi-line mode, as the loader always has: "^" and "$" anchor at every
// line, so a plain scalar folded over an empty line ("yes\n\nmore words") is claimed by a rule
// that matches one of its lines. A scalar that a rule claims but that cannot be converted (no
// digit after "0x", "1." with no fraction, a month 13, an integer beyond 64 bits, a rule matching
// one line of several) stays text.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace YAML {

namespace pf = platform::foundation;

class ScalarScanner {
 public:
  // The patterns of timestamps, floats and integers (ICU syntax, the last two free-spacing).
  static const char* const TIME;
  static const char* const FLOAT;
  static const char* const INTEGER;

  // The typed value of a plain scalar; the text itself when no rule claims it.
  static pf::Value tokenize_from(std::string_view text);
  // The typed value, or nothing when the scalar stays text.
  static std::optional<pf::Value> typed_value(std::string_view text);
  // The instant of a text that matched TIME; nothing when its fields are out of range. A
  // timestamp without a zone is read as UTC.
  static std::optional<pf::Date> parse_time(std::string_view text);
};

}  // namespace YAML
