/*
 * Converts between instants and calendar fields through ICU, opening a fresh ICU calendar for each
 * operation from the stored locale and zone. ICU counts time in milliseconds and months from 0,
 * while the types here use seconds and months from 1, so values are scaled and shifted on the way
 * in and out. ICU's fields stop at whole milliseconds; the finer part is carried beside them. A
 * failure in ICU gives a neutral answer: empty fields, 0, false, nothing, or the date that was
 * passed in.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <limits>
#include <memory>

namespace platform::foundation {

namespace {

std::unique_ptr<icu::Calendar> open_calendar(const std::string& locale, const TimeZone& zone) {
  // `createInstance` takes ownership of this zone, so it is not deleted here. For an identifier it
  // does not know, ICU gives its unknown zone, which behaves as GMT, rather than null.
  icu::TimeZone* icu_zone =
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu_zone, icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status)) return nullptr;
  calendar->setLenient(true);
  return calendar;
}

std::unique_ptr<icu::Calendar> open_at(const std::string& locale, const TimeZone& zone,
                                       const Date& date) {
  auto calendar = open_calendar(locale, zone);
  if (!calendar) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(date.seconds_since_1970() * 1000.0, status);
  return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

int32_t field(icu::Calendar& calendar, UCalendarDateFields f) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t value = calendar.get(f, status);
  return U_SUCCESS(status) ? value : 0;
}

// ICU fields are 32 bits wide; casting a larger value would silently name a different date.
bool fits(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

Calendar Calendar::current() {
  const std::string locale = Locale::current().identifier();
  const TimeZone zone = TimeZone::default_zone();
  std::string identifier = "gregorian";
  // Sunday, kept when ICU cannot tell.
  int first_weekday = 1;
  if (auto calendar = open_calendar(locale, zone)) {
    identifier = calendar->getType();
    UErrorCode status = U_ZERO_ERROR;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) first_weekday = static_cast<int>(first);
  }
  return Calendar(identifier, locale, zone, first_weekday);
}

Calendar Calendar::gregorian(std::optional<TimeZone> zone) {
  std::string locale = Locale::current().identifier();
  // Cuts the locale at its keywords, so "th_TH@calendar=buddhist" becomes
  // "th_TH@calendar=gregorian". A locale without "@" is kept whole, since `find` then returns
  // npos.
  locale = locale.substr(0, locale.find('@')) + "@calendar=gregorian";
  const TimeZone z = zone ? *zone : TimeZone::default_zone();
  int first_weekday = 1;
  if (auto calendar = open_calendar(locale, z)) {
    UErrorCode status = U_ZERO_ERROR;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) first_weekday = static_cast<int>(first);
  }
  return Calendar("gregorian", locale, z, first_weekday);
}

DateComponents Calendar::components(const Date& date) const {
  DateComponents c;
  auto calendar = open_at(locale_, zone_, date);
  if (!calendar) return c;
  icu::Calendar& cal = *calendar;
  c.era = field(cal, UCAL_ERA);
  c.year = field(cal, UCAL_YEAR);
  c.month = field(cal, UCAL_MONTH) + 1;
  c.day = field(cal, UCAL_DATE);
  c.hour = field(cal, UCAL_HOUR_OF_DAY);
  c.minute = field(cal, UCAL_MINUTE);
  c.second = field(cal, UCAL_SECOND);
  const double millis = date.seconds_since_1970() * 1000.0;
  // `floor` keeps this part from going negative before 1970: -0.5 ms leaves 0.5.
  const double below_millisecond = millis - std::floor(millis);
  // For 1.2345678 s ICU gives 234 ms and the rest is 0.5678 ms, together 234567800 ns.
  c.nanosecond = static_cast<int64_t>(field(cal, UCAL_MILLISECOND)) * 1000000 +
                 static_cast<int64_t>(std::llround(below_millisecond * 1e6));
  c.weekday = field(cal, UCAL_DAY_OF_WEEK);
  c.weekday_ordinal = field(cal, UCAL_DAY_OF_WEEK_IN_MONTH);
  // Uses ICU's month from 0: August is 7, and 7 / 3 + 1 is quarter 3.
  c.quarter = field(cal, UCAL_MONTH) / 3 + 1;
  c.week_of_month = field(cal, UCAL_WEEK_OF_MONTH);
  c.week_of_year = field(cal, UCAL_WEEK_OF_YEAR);
  c.year_for_week_of_year = field(cal, UCAL_YEAR_WOY);
  c.leap_month = field(cal, UCAL_IS_LEAP_MONTH) != 0;
  c.time_zone = zone_;
  return c;
}

std::optional<Date> Calendar::date_from_components(const DateComponents& c) const {
  auto calendar = open_calendar(locale_, c.time_zone ? *c.time_zone : zone_);
  if (!calendar) return std::nullopt;
  icu::Calendar& cal = *calendar;
  // A new ICU calendar holds the current time; without clearing, fields not given would take
  // today's values instead of the defaults.
  cal.clear();
  cal.setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  cal.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  int64_t below_millisecond = 0;
  bool ok = true;
  // A field not given stays unset, which ICU treats differently from 0. One that does not fit only
  // clears `ok`, and the whole result is refused once the fields are done.
  auto set = [&](UCalendarDateFields f, const std::optional<int64_t>& value, int64_t offset = 0) {
    if (!value) return;
    if (!fits(*value + offset)) {
      ok = false;
      return;
    }
    cal.set(f, static_cast<int32_t>(*value + offset));
  };
  // The week fields first: ICU reads the date from the fields set last, so a day of the month
  // given beside a week day wins.
  set(UCAL_YEAR_WOY, c.year_for_week_of_year);
  set(UCAL_WEEK_OF_YEAR, c.week_of_year);
  set(UCAL_WEEK_OF_MONTH, c.week_of_month);
  set(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekday_ordinal);
  set(UCAL_DAY_OF_WEEK, c.weekday);
  set(UCAL_ERA, c.era);
  set(UCAL_YEAR, c.year);
  set(UCAL_MONTH, c.month, -1);
  if (c.leap_month) cal.set(UCAL_IS_LEAP_MONTH, *c.leap_month ? 1 : 0);
  set(UCAL_DATE, c.day);
  set(UCAL_HOUR_OF_DAY, c.hour);
  set(UCAL_MINUTE, c.minute);
  set(UCAL_SECOND, c.second);
  if (c.nanosecond) {
    const int64_t ns = *c.nanosecond;
    // Rounds down, so the remainder is always 0 to 999999: 1234567 ns splits into 1 ms and 234567
    // ns, and -1 ns into -1 ms and 999999 ns. The lenient calendar borrows a negative millisecond
    // from the second.
    const int64_t millis = ns >= 0 ? ns / 1000000 : -((-ns + 999999) / 1000000);
    below_millisecond = ns - millis * 1000000;
    set(UCAL_MILLISECOND, millis);
  }
  if (!ok) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = cal.getTime(status);
  if (U_FAILURE(status) || !std::isfinite(millis)) return std::nullopt;
  // The part below a millisecond joins only here, after ICU has settled the date.
  return Date(millis / 1000.0 + static_cast<double>(below_millisecond) / 1e9);
}

int Calendar::days_in_month(const Date& date) const {
  auto calendar = open_at(locale_, zone_, date);
  if (!calendar) return 0;
  UErrorCode status = U_ZERO_ERROR;
  // The actual maximum depends on the month the calendar is set to: 29 for February 2012, not the
  // 31 that the field can reach in general.
  const int32_t days = calendar->getActualMaximum(UCAL_DATE, status);
  return U_SUCCESS(status) ? days : 0;
}

bool Calendar::is_daylight_saving_time(const Date& date) const {
  auto calendar = open_at(locale_, zone_, date);
  if (!calendar) return false;
  UErrorCode status = U_ZERO_ERROR;
  // Asks about the instant that `open_at` set, not about the zone in general.
  const UBool in_dst = calendar->inDaylightTime(status);
  return U_SUCCESS(status) && in_dst;
}

Date Calendar::start_of_day(const Date& date) const {
  auto calendar = open_at(locale_, zone_, date);
  if (!calendar) return date;
  icu::Calendar& cal = *calendar;
  // Read before `clear` wipes them. Era and leap month are needed too: in the Japanese calendar
  // year 1 occurs in several eras, and a leap month shares its number with an ordinary one.
  const int32_t era = field(cal, UCAL_ERA), year = field(cal, UCAL_YEAR),
                month = field(cal, UCAL_MONTH), day = field(cal, UCAL_DATE),
                leap = field(cal, UCAL_IS_LEAP_MONTH);
  cal.clear();
  // Midnight that a change of offset skips becomes the instant the change ends; midnight that
  // occurs twice is the first of the two.
  cal.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  cal.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  cal.set(UCAL_ERA, era);
  cal.set(UCAL_YEAR, year);
  cal.set(UCAL_MONTH, month);
  cal.set(UCAL_IS_LEAP_MONTH, leap);
  cal.set(UCAL_DATE, day);
  // The time fields are set to zero explicitly, so the result is the day's start rather than the
  // time of the date passed in.
  cal.set(UCAL_HOUR_OF_DAY, 0);
  cal.set(UCAL_MINUTE, 0);
  cal.set(UCAL_SECOND, 0);
  cal.set(UCAL_MILLISECOND, 0);
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = cal.getTime(status);
  return U_SUCCESS(status) ? Date(millis / 1000.0) : date;
}

}  // namespace platform::foundation
