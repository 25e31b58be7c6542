// Calendar fields, day, week and month boundaries, and arithmetic by calendar amounts, all in
// the user's current calendar and zone.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "libs/roridurov/cocoa/NSDate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Text.h"

namespace RoridUrov {

namespace {

// Twenty-four hours in seconds; a local day may be 23 or 25 hours long when the offset changes.
constexpr double kDay = 86400;

pf::Calendar current() {
  return pf::Calendar::current();
}

// The local clock reading of a date as seconds on a timeline without changes of offset.
double wall_clock(const pf::Calendar& calendar, const pf::Date& date) {
  // Equal clock times on two dates differ here by a whole multiple of 86,400, even with a change
  // of offset between them; delta relies on this to count days.
  return date.seconds_since_1970() + calendar.time_zone().seconds_from_gmt(date);
}

// The date `count` months on in the calendar, at the same local clock time, on the same day of
// the month or the target month's last day when it is shorter.
pf::Date add_months(const pf::Calendar& calendar, const pf::Date& date, int64_t count) {
  const pf::DateComponents c = calendar.components(date);
  pf::DateComponents first;
  first.era = c.era;
  first.year = c.year;
  // The sum may fall outside 1 to 12 and the calendar carries it into the year: November and three
  // months is month 14, February of the next year. Day 1 exists in every month, so the carry
  // cannot spill into the month after.
  first.month = *c.month + count;
  first.day = 1;
  first.hour = 12;
  const auto month_start = calendar.date_from_components(first);
  if (!month_start) return date;
  // Reading the fields back turns the carried month into its real era, year, month and leap month,
  // which the final date needs.
  const pf::DateComponents target_month = calendar.components(*month_start);
  pf::DateComponents target;
  target.era = target_month.era;
  target.year = target_month.year;
  target.month = target_month.month;
  target.leap_month = target_month.leap_month;
  // 31 January and one month gives min(31, 28) = 28 in a common year. The original day is not
  // remembered, so a further month gives 28 March, not 31.
  target.day = std::min<int64_t>(*c.day, calendar.days_in_month(*month_start));
  target.hour = c.hour;
  target.minute = c.minute;
  target.second = c.second;
  target.nanosecond = c.nanosecond;
  return calendar.date_from_components(target).value_or(date);
}

// The date `days` local days on (fractions as parts of a local day) at the same clock time.
pf::Date add_local_days(const pf::Calendar& calendar, const pf::Date& date, double days) {
  const pf::DateComponents c = calendar.components(date);
  // Working in whole milliseconds splits the amount exactly. 1.5 days is 129,600,000, so 1 day and
  // 43,200,000 left over; -1.5 gives -1 and -43,200,000, as both parts keep the sign.
  const auto millis = static_cast<int64_t>(std::llround(days * kDay * 1000));
  const int64_t whole_days = millis / 86400000;
  const int64_t rest_millis = millis % 86400000;
  pf::DateComponents target;
  target.era = c.era;
  target.year = c.year;
  target.month = c.month;
  target.leap_month = c.leap_month;
  // The day may run past the month's end or below 1, and the calendar carries it. Moving the day
  // field instead of adding seconds is what keeps the clock time.
  target.day = *c.day + whole_days;
  target.hour = c.hour;
  target.minute = c.minute;
  target.second = c.second;
  target.nanosecond = *c.nanosecond + rest_millis * 1000000;
  // When the calendar builds no date from these fields, the move falls back to elapsed seconds.
  return calendar.date_from_components(target).value_or(date.adding(days * kDay));
}

// An amount as a number: nil and false are 0.
double amount(const pf::Value& value, const char* name) {
  if (!value.truthy()) return 0;
  if (value.is_number()) return value.as_number();
  throw std::invalid_argument(std::string("The amount of ") + name + " must be a number, not " +
                              value.inspect());
}

// A count of months or years: an integer.
int64_t count(const pf::Value& value, const char* name) {
  if (!value.truthy()) return 0;
  if (value.is_integer()) return value.as_integer();
  // Every float is refused here, 2.0 as well as 1.5, and with a different exception from other
  // wrong kinds.
  if (value.is_float())
    throw pf::NoMethodError::with_message(
        "times", std::string("A count of ") + name + " must be an integer, not " + value.inspect());
  throw std::invalid_argument(std::string("The count of ") + name + " must be an integer, not " +
                              value.inspect());
}

std::string name_text(const pf::Value& name) {
  if (name.is_nil()) return "";
  if (auto text = name.text()) return *text;
  return name.to_s();
}

}  // namespace

// ---- Fields, zone, start of day ----------------------------------------------------------------

pf::DateComponents calendar_components(const pf::Date& date) {
  return current().components(date);
}

// This and the accessors below read an absent field as 0, and each call asks the current calendar
// again.
int64_t year(const pf::Date& date) {
  return calendar_components(date).year.value_or(0);
}
int64_t month(const pf::Date& date) {
  return calendar_components(date).month.value_or(0);
}
int64_t day(const pf::Date& date) {
  return calendar_components(date).day.value_or(0);
}
int64_t hour(const pf::Date& date) {
  return calendar_components(date).hour.value_or(0);
}
int64_t min(const pf::Date& date) {
  return calendar_components(date).minute.value_or(0);
}
int64_t sec(const pf::Date& date) {
  return calendar_components(date).second.value_or(0);
}
int64_t era(const pf::Date& date) {
  return calendar_components(date).era.value_or(0);
}
bool is_dst(const pf::Date& date) {
  return current().is_daylight_saving_time(date);
}

pf::TimeZone timezone(const pf::Date&) {
  return current().time_zone();
}

int64_t utc_offset(const pf::Date& date) {
  return timezone(date).seconds_from_gmt(pf::Date::now());
}

int days_in_month(const pf::Date& date) {
  return current().days_in_month(date);
}

pf::Date start_of_day(const pf::Date& date) {
  return current().start_of_day(date);
}

// ---- Arithmetic --------------------------------------------------------------------------------

pf::Date delta(const pf::Date& date, const Amounts& amounts) {
  static const char* const kKnown[] = {"years",   "months",  "days", "hours",
                                       "minutes", "seconds", "weeks"};
  // Unknown names are gathered first so that a single error lists them all.
  std::vector<std::string> unknown;
  bool exact = false;
  for (const auto& [name, value] : amounts.entries()) {
    (void)value;
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
      unknown.push_back(name);
    else if (name == "hours" || name == "minutes" || name == "seconds")
      exact = true;  // present, whatever the value
  }
  if (!unknown.empty()) {
    std::string list;
    for (const auto& name : unknown)
      list += (list.empty() ? "" : ", ") + inspect_name(pf::Symbol(name));
    throw std::runtime_error("Unknown arguments [" + list + "]");
  }
  auto value_of = [&](const char* name) -> const pf::Value& {
    const pf::Value* v = amounts.find(name);
    return v ? *v : pf::Value::nil_value();
  };
  const double shift = amount(value_of("seconds"), "seconds") +
                       amount(value_of("minutes"), "minutes") * 60 +
                       amount(value_of("hours"), "hours") * 3600;
  // Years join the months so that the day is shortened once at most: 29 February 2012 and one year
  // and one month is 13 months, 29 March 2013, where two separate steps would give the 28th.
  const int64_t months =
      count(value_of("months"), "months") + count(value_of("years"), "years") * 12;
  const double days = amount(value_of("days"), "days") + amount(value_of("weeks"), "weeks") * 7;

  // The time shift comes before the calendar steps, and the order shows: 30 January 23:00 with two
  // hours and one month becomes 31 January 01:00, then 28 February 01:00 in a common year. Months
  // first would end on 1 March.
  const pf::Date working = date.adding(shift);
  if (months == 0 && days == 0) return working;
  // One calendar serves both steps, so they agree on zone and calendar system.
  const pf::Calendar calendar = current();
  const pf::Date by_months = months ? add_months(calendar, working, months) : working;
  // The month step only supplies a number of days here; the result is counted from the shifted
  // date. 10 March and one month is 31 times 86,400 seconds, so the clock reads an hour later if
  // the zone sprang forward between. Rounding absorbs a clock time the calendar had to move.
  if (exact) {
    // Elapsed time: whole days of 86,400 seconds, as many as the month steps crossed.
    const double month_days =
        std::round((wall_clock(calendar, by_months) - wall_clock(calendar, working)) / kDay);
    return working.adding((month_days + days) * kDay);
  }
  // Months go before days: 31 January, one month on and one day back, is 28 and then 27 February
  // in a common year.
  return days ? add_local_days(calendar, by_months, days) : by_months;
}

// ---- Queries and boundaries --------------------------------------------------------------------

bool is_same_day(const pf::Date& date, const pf::Date& other) {
  const pf::DateComponents a = calendar_components(date), b = calendar_components(other);
  // The era counts because year numbers can repeat from one era to another.
  return a.day == b.day && a.month == b.month && a.year == b.year && a.era == b.era;
}

bool is_today(const pf::Date& date) {
  return is_same_day(date, pf::Date::now());
}
bool is_tomorrow(const pf::Date& date) {
  return is_same_day(date, NSDate::tomorrow());
}
bool is_yesterday(const pf::Date& date) {
  return is_same_day(date, NSDate::yesterday());
}

bool is_leap_year(const pf::Date& date) {
  const int64_t y = year(date);
  // 1900 divides by 100 but not by 400, so it is common; 2000 divides by 400, so it is leap.
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_year(const pf::Date& date) {
  return is_leap_year(date) ? 366 : 365;
}

std::array<int64_t, 3> date_array(const pf::Date& date) {
  // One reading supplies all the fields, so they belong together. The array functions require each
  // field to be present, unlike the single accessors.
  const pf::DateComponents c = calendar_components(date);
  return {*c.year, *c.month, *c.day};
}
std::array<int64_t, 3> time_array(const pf::Date& date) {
  const pf::DateComponents c = calendar_components(date);
  return {*c.hour, *c.minute, *c.second};
}
std::array<int64_t, 6> datetime_array(const pf::Date& date) {
  const pf::DateComponents c = calendar_components(date);
  return {*c.year, *c.month, *c.day, *c.hour, *c.minute, *c.second};
}

pf::Date end_of_day(const pf::Date& date) {
  // Only days are named, so delta takes a calendar step. Adding 86,400 seconds at 00:30 of a
  // 25-hour day would stay in the same day.
  return start_of_day(delta(date, {{"days", 1}}));
}

pf::Date start_of_week(const pf::Date& date, const pf::Value& start_day) {
  const int back = days_to_week_start(date, start_day);
  return start_of_day(delta(date, {{"days", -back}}));
}

pf::Date end_of_week(const pf::Date& date, const pf::Value& start_day) {
  const int back = days_to_week_start(date, start_day);
  // For a Wednesday in a week from Monday, back is 2; 4 days on is Sunday, whose end is Monday
  // 00:00.
  return end_of_day(delta(date, {{"days", 6 - back}}));
}

pf::Date start_of_month(const pf::Date& date) {
  const pf::Date first = start_of_day(date);
  // On the 27th this moves 1 - 27 = -26 days, to the 1st.
  return start_of_day(delta(first, {{"days", 1 - day(first)}}));
}

pf::Date end_of_month(const pf::Date& date) {
  const pf::Date next = end_of_day(date);
  // The count comes from the original date, since next may already lie in the following month. 27
  // September: next is the 28th, and 30 - 27 = 3 days on is 1 October. On the last day the count
  // is 0.
  return start_of_day(delta(next, {{"days", days_in_month(date) - day(date)}}));
}

int days_to_week_start(const pf::Date& date, const pf::Value& start_day) {
  const int start = week_day_index(start_day).value_or(local_week_start(date));
  const int weekday = static_cast<int>(calendar_components(date).weekday.value_or(1));
  // The remainder of a negative number is negative in C++, hence the added 7: Sunday (1) in a week
  // from Monday (2) gives -1, then 6.
  return ((weekday - start) % 7 + 7) % 7;
}

int local_week_start(const pf::Date&) {
  return current().first_weekday();
}

std::optional<int> week_day_index(const pf::Value& name) {
  const std::string wanted = pf::text::capitalized(name_text(name));
  const std::vector<std::string> names = pf::DateFormatter().weekday_symbols();
  // The list starts with Sunday whatever the calendar's first week day, so the index plus 1
  // matches the calendar's weekday numbers.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i) + 1;
  return std::nullopt;
}

}  // namespace RoridUrov
