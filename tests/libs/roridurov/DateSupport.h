#pragma once
// Dates for the date tests, written as local times of the process's zone.

#include <ostream>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"

namespace radodora::testing {

// The instant of a local wall-clock time in the default zone (Gregorian).
inline platform::foundation::Date local(int64_t year, int64_t month, int64_t day, int64_t hour = 0,
                                        int64_t minute = 0, int64_t second = 0,
                                        int64_t millisecond = 0) {
  return *platform::foundation::Calendar::gregorian().date_from_components(
      {.year = year,
       .month = month,
       .day = day,
       .hour = hour,
       .minute = minute,
       .second = second,
       .nanosecond = millisecond * 1000000});
}

// The date as a local time with its offset, for failure messages ("2012-03-25 12:00:00 +0200").
inline std::string local_text(const platform::foundation::Date& date) {
  platform::foundation::DateFormatter f;
  f.set_locale(platform::foundation::Locale("en_US_POSIX"));
  f.set_calendar("gregorian");
  f.set_date_format("yyyy-MM-dd HH:mm:ss.SSS Z");
  return f.string_from_date(date);
}

}  // namespace radodora::testing

namespace platform::foundation {
// Dates print as local times in failure messages.
inline void PrintTo(const Date& date, std::ostream* os) {
  *os << radodora::testing::local_text(date);
}
}  // namespace platform::foundation
