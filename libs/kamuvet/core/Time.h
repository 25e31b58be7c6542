#pragma once
// ISO 8601 date-and-time texts into dates. `iso8601` looks at the text and hands it to one of four
// fixed-pattern forms; each form reads the text with a formatter of this thread made once per
// pattern. The formatters read in the POSIX locale and the Gregorian calendar, in UTC, and a text
// fits only when the pattern covers all of it, whatever the user's locale.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace Kamuvet {

namespace pf = platform::foundation;

class Time {
 public:
  // A "." routes to the forms with fractions, then a "Z" to the zulu forms; otherwise the form
  // with an offset. No other form is tried when the chosen one does not fit.
  static std::optional<pf::Date> iso8601(std::string_view time);
  // "yyyy-MM-dd'T'HH:mm:ss'Z'"
  static std::optional<pf::Date> iso8601_zulu(std::string_view time);
  // "yyyy-MM-dd'T'HH:mm:ssZZZZZ"
  static std::optional<pf::Date> iso8601_with_timezone(std::string_view time);
  // "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"
  static std::optional<pf::Date> iso8601_with_fractional_seconds(std::string_view time);
  // "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ"
  static std::optional<pf::Date> iso8601_with_fractional_seconds_and_timesone(
      std::string_view time);

  // This thread's formatter for the pattern, made on first use.
  static pf::DateFormatter& cached_date_formatter(const std::string& pattern);
};

}  // namespace Kamuvet
