#pragma once
// Calendars over ICU: the fields of a date in a calendar system and a time zone, and dates built
// from fields.
//
//   auto c = pf::Calendar::current().components(date);          // the user's calendar and zone
//   auto d = pf::Calendar::gregorian(zone).date_from_components(
//       {.year = 2012, .month = 9, .day = 27, .hour = 11});
//
// `current()` is read afresh on every call: the calendar system and the first week day of
// `Locale::current()` (a Thai locale counts Buddhist years) in `TimeZone::default_zone()`.
// A calendar keeps no ICU state between calls, so one may be shared between threads.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

// Fields of a date; a field not given is nothing. Months count from 1, week days from 1 (Sunday)
// to 7 (Saturday), hours from 0 to 23.
struct DateComponents {
  std::optional<int64_t> era;
  std::optional<int64_t> year;
  std::optional<int64_t> month;
  std::optional<int64_t> day;
  std::optional<int64_t> hour;
  std::optional<int64_t> minute;
  std::optional<int64_t> second;
  std::optional<int64_t> nanosecond;
  std::optional<int64_t> weekday;
  std::optional<int64_t> weekday_ordinal;  // the n-th such week day of the month
  std::optional<int64_t> quarter;          // read only: building a date ignores it
  std::optional<int64_t> week_of_month;
  std::optional<int64_t> week_of_year;
  std::optional<int64_t> year_for_week_of_year;
  std::optional<bool> leap_month;
  std::optional<TimeZone> time_zone;  // building a date: this zone instead of the calendar's
};

class Calendar {
 public:
  // The user's calendar (see above).
  static Calendar current();
  // A Gregorian calendar in the zone (the default zone when none is given), with the current
  // locale's first week day.
  static Calendar gregorian(std::optional<TimeZone> zone = std::nullopt);

  // "gregorian", "buddhist", "japanese", …
  const std::string& identifier() const { return identifier_; }
  const TimeZone& time_zone() const { return zone_; }
  const std::string& locale_identifier() const { return locale_; }
  // 1 (Sunday) to 7 (Saturday).
  int first_weekday() const { return first_weekday_; }

  // Every field of the date in this calendar and zone, the zone included.
  DateComponents components(const Date& date) const;
  // The date the fields name, read leniently (the 13th month is January of the next year, day 0
  // the last day of the month before). Fields not given take the calendar's defaults (1970, the
  // first month, the first day, 00:00:00). A local time that a change of offset skips is read
  // with the offset before the change (02:30 on the morning the clocks go forward is 03:30);
  // one that occurs twice is the earlier. Nothing when the fields name no date.
  std::optional<Date> date_from_components(const DateComponents& components) const;
  // The number of days of the month that holds the date.
  int days_in_month(const Date& date) const;
  bool is_daylight_saving_time(const Date& date) const;
  // The first instant of the date's local day: midnight, or the end of a change of offset that
  // skips midnight.
  Date start_of_day(const Date& date) const;

 private:
  Calendar(std::string identifier, std::string locale, TimeZone zone, int first_weekday)
      : identifier_(std::move(identifier)),
        locale_(std::move(locale)),
        zone_(std::move(zone)),
        first_weekday_(first_weekday) {}
  std::string identifier_;
  std::string locale_;  // ICU locale with the calendar keyword
  TimeZone zone_;
  int first_weekday_;
};

}  // namespace platform::foundation
