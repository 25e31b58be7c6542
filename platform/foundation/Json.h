#pragma once
// JSON text to and from values. Output is compact unless `pretty` is asked for; every character
// JSON requires is escaped, and U+2028 and U+2029 as well, so the text is also valid script
// source. Floats keep a fraction or exponent ("1.0"), so integers and floats read back as the kind
// they were written as.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::foundation {

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JsonWriteOptions {
  bool pretty = false;     // two-space indentation and line breaks
  bool sort_keys = false;  // otherwise dictionary order
};

class Json {
 public:
  // Throws JsonError for a value without a JSON form (a date, data, an object, a float that is
  // not finite, text that is not valid UTF-8).
  static std::string generate(const Value& value, const JsonWriteOptions& options = {});
  // Accepts any JSON value at the top level. Throws JsonError with the position for anything that
  // is not one complete JSON text (empty, truncated, trailing garbage, invalid UTF-8, nesting
  // deeper than 512 levels).
  static Value parse(std::string_view text);
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

}  // namespace platform::foundation
