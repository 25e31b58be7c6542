#pragma once
// Dates, times and durations written in natural language ("tomorrow at nine"), found in a text.
//
// This platform has no natural-language date detector: `matches` finds nothing in any text, so
// callers treat every text as holding no such date.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

struct DateMatch {
  size_t location = 0;  // UTF-16 units, as the platform counts text
  size_t length = 0;
  Date date;
  std::optional<TimeZone> time_zone;
  double duration = 0;  // seconds
};

class DateDetector {
 public:
  // Whether this platform detects anything at all.
  static bool is_available() { return false; }
  // The matches in text order.
  std::vector<DateMatch> matches(std::string_view text) const;
};

}  // namespace platform::foundation
