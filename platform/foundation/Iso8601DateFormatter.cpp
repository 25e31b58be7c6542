#include "platform/foundation/Iso8601DateFormatter.h"

#include <cstdint>

#include "platform/foundation/CivilDays.h"

namespace platform::foundation {

namespace {

// The digits at [at, at + count) as a number; nothing when one of them is no digit.
std::optional<int> digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> Iso8601DateFormatter::date_from_string(std::string_view text) {
  // yyyy-MM-ddTHH:mm:ss followed by Z or ±hh:mm
  if (text.size() != 20 && text.size() != 25) return std::nullopt;
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2),
             hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 59)
    return std::nullopt;
  int offset = 0;
  if (text.size() == 20) {
    if (text[19] != 'Z') return std::nullopt;
  } else {
    const auto zone_hours = digits(text, 20, 2), zone_minutes = digits(text, 23, 2);
    if ((text[19] != '+' && text[19] != '-') || text[22] != ':' || !zone_hours || !zone_minutes ||
        *zone_hours > 23 || *zone_minutes > 59)
      return std::nullopt;
    offset = (*zone_hours * 3600 + *zone_minutes * 60) * (text[19] == '-' ? -1 : 1);
  }
  const int64_t days = days_from_civil(*year, *month, *day);
  const int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
  return Date(static_cast<double>(seconds));
}

}  // namespace platform::foundation
