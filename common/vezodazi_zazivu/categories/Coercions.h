#pragma once
// Conversions that let loosely typed values (settings read back from the user defaults, optional
// texts, positions, hash numbers) be used without a type test at every call site.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace Categories {

namespace pf = platform::foundation;

// Yes or no: a text is yes when it is "true" or "yes" in any case, or exactly "1" (nothing is
// trimmed); an integer when above 0; a boolean is itself; nil is no. A float reads as an integer
// would; other kinds (dates, data, collections) read as no.
bool to_bool(const pf::Value& value);
bool to_bool(std::string_view text);
inline bool to_bool(const char* text) {
  return to_bool(std::string_view(text));
}
bool to_bool(int64_t number);
inline bool to_bool(int number) {
  return to_bool(static_cast<int64_t>(number));
}
inline bool to_bool(bool b) {
  return b;
}
// With a default: nil gives the default itself, unchanged; every other value as above.
pf::Value to_bool(const pf::Value& value, const pf::Value& default_value);

// Missing or empty. A text of white space only is not blank.
bool is_blank(const pf::Value& value);
inline bool is_blank(std::string_view text) {
  return text.empty();
}
inline bool is_blank(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// The text, or the default when it is nil, empty, or only ASCII white space (and NULs at its end).
pf::Value to_s_default(const pf::Value& value, const pf::Value& default_value = pf::Value("n/a"));
std::string to_s_default(const std::optional<std::string>& text, std::string default_value = "n/a");

// Clamps n between the bounds: max(min(n, upper), lower), so an upper bound below the lower one
// gives the lower one. A range's upper bound is its end as written, also for a range that excludes
// its end (0 up to but excluding 5 can give 5). The chosen value comes back unchanged, so a real
// bound comes back as a real number.
pf::Value limit_range(int64_t n, const pf::Value& lower, const pf::Value& upper);
// With a number: the bounds are 0 and the number.
pf::Value limit_range(int64_t n, const pf::Value& upper);
int64_t limit_range(int64_t n, int64_t lower, int64_t upper);

// Base 16 with upper-case digits, no prefix, no leading zeros; "-" before a negative magnitude.
std::string to_hex(int64_t n);

// Trimming: ASCII white space at both ends and NUL characters at the end.
std::string strip(std::string_view text);

}  // namespace Categories
