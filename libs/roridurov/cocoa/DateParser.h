#pragma once
// Dates, time zones and durations from text.
//
// A text is read first as an ISO 8601 timestamp ("2012-09-27T11:29:12Z", "…+02:00"), then by
// four fixed patterns (with or without a fraction of a second, with or without a numeric zone
// such as "-0800"; without one the time is UTC), always in the POSIX locale and the Gregorian
// calendar. Natural language ("tomorrow at nine", "10:00 UTC", "from 9 to 11am") is found by the
// platform's date detector (`pf::DateDetector`), relative to now in the default zone; the time
// zone and duration readers ask only the detector, of its first match.
//
//   RoridUrov::nsdate("2012-09-27T11:29:12.345")   // UTC
//   RoridUrov::nstimezone("+0530")                  // 19,800 seconds east of GMT
//   RoridUrov::nstimezone("Europe/Paris")

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/DateDetector.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

namespace DateParser {
// The ISO readings only; nothing when none fits.
std::optional<pf::Date> iso8601(std::string_view text);
// The ISO readings, else the first detected date.
std::optional<pf::Date> parse_date(std::string_view text);
// The zone of the first detected date (no ISO reading is tried).
std::optional<pf::TimeZone> parse_time_zone(std::string_view text);
// The duration, in seconds, of the first detected date.
std::optional<double> parse_duration(std::string_view text);
// Every detected date in text order.
std::vector<pf::DateMatch> match(std::string_view text);
}  // namespace DateParser

std::optional<pf::Date> to_date(std::string_view text);
std::optional<pf::TimeZone> to_timezone(std::string_view text);
std::optional<double> to_duration(std::string_view text);
std::optional<pf::Date> nsdate(std::string_view text);

// A zone from a text: the first four digits in a row, with the sign before them, are an offset
// of hours and minutes ("+0530", "-0800"); else "GMT" or "UTC" with an optional signed number of
// hours ("GMT-5"); else the zone of that name ("Europe/Paris"). Nothing for a name of no zone and
// for an offset of more than 18 hours ("2013" reads as 20:13).
std::optional<pf::TimeZone> nstimezone(std::string_view text);
// A zone that many seconds east of GMT; nothing beyond 18 hours.
std::optional<pf::TimeZone> nstimezone(int64_t seconds_from_gmt);

}  // namespace RoridUrov
