#pragma once
// Dates: text in styles, named formats, templates and patterns; construction; calendar queries
// and period boundaries; arithmetic by calendar amounts; offsets from numbers.
//
// Every date question is asked of the user's current calendar (`pf::Calendar::current()`: the
// calendar system and first week day of `pf::Locale::current()`, in
// `pf::TimeZone::default_zone()`), afresh on every call. Days are local calendar days: a day
// starts at its first local instant, and steps by days, weeks and months keep the local clock
// time across a change of offset.
//
//   RoridUrov::string_with_style(pf::Date::now(), pf::DateFormatterStyle::Medium,
//                                pf::DateFormatterStyle::Medium);   // "Sep 27, 2012, 11:29:12 AM"
//   RoridUrov::string_with_format(date, pf::Symbol("iso8601"));     // "2012-09-27 11:29:12.345"
//   RoridUrov::delta(date, {{"months", 1}, {"days", -1}});
//   RoridUrov::upto(first, last, [](const pf::Date& d) { … });     // one call a day

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "libs/roridurov/all/RoridUrov.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// ---- Text in styles ----------------------------------------------------------------------------
// Written in the user's locale and the default zone by a new formatter on every call.

// The date in the given styles; the defaults are the medium date and no time.
std::string string_with_style(const pf::Date& date,
                              pf::DateFormatterStyle date_style = pf::DateFormatterStyle::Medium,
                              pf::DateFormatterStyle time_style = pf::DateFormatterStyle::None);
// Styles given as the platform's numbers (0 to 4) or as symbols (`medium`, `none`, …).
std::string string_with_style(const pf::Date& date, const pf::Value& date_style,
                              const pf::Value& time_style = pf::Value(0));

// A style given as a number or a symbol. std::invalid_argument for a number outside the styles
// or a value of another kind; RoridUrovNotFoundException for an unknown symbol.
pf::DateFormatterStyle date_formatter_style(const pf::Value& style);

// ---- Construction ------------------------------------------------------------------------------

namespace NSDate {
// The named formats of `string_with_format`, live: a name to a list of parts, each a symbol
// (a template of date fields, such as `yyyy` or `HH:mm:ss.SSS`) or a text copied as it stands.
// `iso8601`, `universal`, `ymd` and `hms` at first; an entry a caller adds is honoured.
Table<pf::Value>& RoridUrovFormats();

pf::Date now();
// 00:00 of today, tomorrow and yesterday (the first instant of the local day).
pf::Date today();
pf::Date tomorrow();
pf::Date yesterday();
// The date a Gregorian calendar in the default zone builds from the named fields (`year`,
// `month`, `day`, `hour`, `minute`, `second`, `nanosecond`, `era`, `weekday`, `weekdayOrdinal`,
// `quarter`, `weekOfMonth`, `weekOfYear`, `yearForWeekOfYear`, `leapMonth`, each also in lower
// snake case, and `timeZone` with a zone's name), integers read leniently (month 13 is January
// of the next year); fields not given take the calendar's defaults. An unknown name raises
// pf::NoMethodError and a value of the wrong kind std::invalid_argument, before any date is made;
// nothing when the fields name no date.
std::optional<pf::Date> from_components(const pf::Dictionary& components);
}  // namespace NSDate

// ---- Formats -----------------------------------------------------------------------------------

struct FormatOptions {
  // A zone, or a zone's name (a name that names no zone writes in the default zone); none: the
  // default zone.
  std::optional<std::variant<pf::TimeZone, std::string>> timezone;
  // The locale whose arrangement a template takes, or its identifier; none: the current locale.
  std::optional<std::variant<pf::Locale, std::string>> locale;
  // The format is a pattern of date fields, used as it stands, not a template.
  bool unicode = false;
};

// The date in a named format of `NSDate::RoridUrovFormats()`, always in the POSIX locale and the
// Gregorian calendar whatever the user's locale; only the zone of the options applies.
// std::runtime_error "No format found for :name" for a name the table lacks.
std::string string_with_format(const pf::Date& date, const pf::Symbol& format,
                               const FormatOptions& options = {});
// The date in a template ("yyyyMMdd": the fields arranged and punctuated as the locale writes
// them, "MM/dd/yyyy" in en_US), or with `unicode` in a pattern as written. Both write with the
// current locale.
std::string string_with_format(const pf::Date& date, std::string_view format,
                               const FormatOptions& options = {});
// The three ways `string_with_format` takes; no zone is the default zone. Formatters are made
// once per template and locale (or per pattern) and kept; the caches are guarded.
std::string string_with_roridurov_format(const pf::Date& date, const pf::Symbol& name,
                                         const std::optional<pf::TimeZone>& zone);
std::string string_with_nsdate_format(const pf::Date& date, std::string_view date_template,
                                      const std::optional<pf::TimeZone>& zone,
                                      const pf::Locale& locale);
std::string string_with_unicode_format(const pf::Date& date, std::string_view pattern,
                                       const std::optional<pf::TimeZone>& zone);

// ---- Arithmetic --------------------------------------------------------------------------------

// Amounts by name: `years`, `months`, `weeks`, `days`, `hours`, `minutes`, `seconds`; nil or
// false counts as 0; years and months are integers, the others may have fractions.
using Amounts = Table<pf::Value>;

// The date moved by the amounts. Without `hours`, `minutes` or `seconds` the steps are calendar
// steps in local time: months keep the day of the month where the month has it (31 January and
// one month is the last day of February) and days and weeks keep the local clock time across a
// change of offset. With any of those three named (0 and nil included) the request is one of
// exact time: hours, minutes and seconds, and then every day, are 86,400 elapsed seconds.
// std::runtime_error "Unknown arguments [:fortnights]" for other names, before anything else;
// std::invalid_argument for an amount that is no number; pf::NoMethodError for a count of years
// or months that is not an integer.
pf::Date delta(const pf::Date& date, const Amounts& amounts);

// Numbers as seconds: the date that many seconds after 1970-01-01 00:00:00 UTC, before or after
// a date, or before or after now.
pf::Date nsdate(double seconds_since_1970);
pf::Date before(double seconds, const pf::Date& date);
pf::Date ago(double seconds);
pf::Date after(double seconds, const pf::Date& date);
pf::Date hence(double seconds);

// Calls the block with the date and each later date one step apart (the steps accumulate), up to
// and with `last`; the block takes the date or nothing. A step that does not move forward ends
// the run after one call; a `last` before the date calls nothing. The step defaults to one day.
template <class Block>
void upto(const pf::Date& date, const pf::Date& last, const Amounts& step, Block&& block);
template <class Block>
void upto(const pf::Date& date, const pf::Date& last, Block&& block) {
  upto(date, last, Amounts{{"days", 1}}, std::forward<Block>(block));
}
// The same backward; the step defaults to one day back.
template <class Block>
void downto(const pf::Date& date, const pf::Date& last, const Amounts& step, Block&& block);
template <class Block>
void downto(const pf::Date& date, const pf::Date& last, Block&& block) {
  downto(date, last, Amounts{{"days", -1}}, std::forward<Block>(block));
}

// ---- Fields, zone, start of day ----------------------------------------------------------------

// The date's fields in the current calendar and zone.
pf::DateComponents calendar_components(const pf::Date& date);
int64_t year(const pf::Date& date);
int64_t month(const pf::Date& date);  // 1 to 12
int64_t day(const pf::Date& date);
int64_t hour(const pf::Date& date);  // 0 to 23
int64_t min(const pf::Date& date);
int64_t sec(const pf::Date& date);
int64_t era(const pf::Date& date);
bool is_dst(const pf::Date& date);
// The current calendar's zone, whatever the date.
pf::TimeZone timezone(const pf::Date& date);
inline pf::TimeZone time_zone(const pf::Date& date) {
  return timezone(date);
}
// Seconds by which that zone is ahead of GMT now, whatever the date.
int64_t utc_offset(const pf::Date& date);
int days_in_month(const pf::Date& date);
// The first instant of the date's local day.
pf::Date start_of_day(const pf::Date& date);

// ---- Queries and boundaries --------------------------------------------------------------------

// Whether the other date has the same day, month, year and era.
bool is_same_day(const pf::Date& date, const pf::Date& other);
bool is_today(const pf::Date& date);
bool is_tomorrow(const pf::Date& date);
bool is_yesterday(const pf::Date& date);
// The Gregorian rule on the date's year.
bool is_leap_year(const pf::Date& date);
int days_in_year(const pf::Date& date);
std::array<int64_t, 3> date_array(const pf::Date& date);      // year, month, day
std::array<int64_t, 3> time_array(const pf::Date& date);      // hour, min, sec
std::array<int64_t, 6> datetime_array(const pf::Date& date);  // both
// The start of the next day, not the last second of this one.
pf::Date end_of_day(const pf::Date& date);
// Weeks start on the named day (a symbol or a text, in any letter case, as the current locale
// names the day); nil, or a name the locale does not list, is the calendar's first week day.
pf::Date start_of_week(const pf::Date& date, const pf::Value& start_day = {});
// The start of the day after the week's seventh day.
pf::Date end_of_week(const pf::Date& date, const pf::Value& start_day = {});
pf::Date start_of_month(const pf::Date& date);
// The start of the next month's first day.
pf::Date end_of_month(const pf::Date& date);
// How many days the date lies after the first day of its week (0 to 6).
int days_to_week_start(const pf::Date& date, const pf::Value& start_day = {});
// The current calendar's first week day (1 Sunday to 7 Saturday).
int local_week_start(const pf::Date& date);
// The number (1 Sunday to 7 Saturday) of the day the current locale names so, compared after
// capitalising the name ("MONDAY" is "Monday"); nothing for a name it does not list, and so for
// every name in a locale whose day names begin in lower case.
std::optional<int> week_day_index(const pf::Value& name = pf::Value::symbol("monday"));

// ---- Templates ---------------------------------------------------------------------------------

template <class Block>
void call_with_date(Block& block, const pf::Date& date) {
  if constexpr (std::is_invocable_v<Block&, const pf::Date&>)
    block(date);
  else
    block();
}

template <class Block>
void upto(const pf::Date& date, const pf::Date& last, const Amounts& step, Block&& block) {
  if (last < date) return;
  pf::Date current = date;
  while (current <= last) {
    call_with_date(block, current);
    const pf::Date next = delta(current, step);
    if (next <= current) break;
    current = next;
  }
}

template <class Block>
void downto(const pf::Date& date, const pf::Date& last, const Amounts& step, Block&& block) {
  if (last > date) return;
  pf::Date current = date;
  while (current >= last) {
    call_with_date(block, current);
    const pf::Date next = delta(current, step);
    if (next >= current) break;
    current = next;
  }
}

}  // namespace RoridUrov
