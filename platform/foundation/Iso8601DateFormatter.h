#pragma once
// Timestamps in the internet form of ISO 8601 (RFC 3339 without fractions of a second):
// "2012-09-27T11:29:12Z" or "2012-09-27T13:29:12+02:00".

#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::foundation {

class Iso8601DateFormatter {
 public:
  // The instant the text names: a date (four-digit year, two-digit month and day, joined by
  // "-"), "T", a time to the second (two digits each, joined by ":") and a zone, "Z" or "+hh:mm"
  // / "-hh:mm". Nothing for any other text: a fraction of a second, a zone left out or written
  // without its colon, a lower-case "t" or "z", a field out of range (month 13, 30 February,
  // hour 24), anything before or after.
  static std::optional<Date> date_from_string(std::string_view text);
};

}  // namespace platform::foundation
