/*
 * Checks DateFormatter by writing and reading fixed moments and comparing them with exact strings
 * or seconds since 1970. The posix helper pins locale, calendar and zone, so expectations hold
 * whatever the machine's own settings are.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"

namespace pf = platform::foundation;

namespace {
pf::DateFormatter posix(const std::string& pattern) {
  pf::DateFormatter f;
  f.set_locale(pf::Locale("en_US_POSIX"));
  f.set_calendar("gregorian");
  f.set_time_zone(*pf::TimeZone::named("UTC"));
  f.set_date_format(pattern);
  return f;
}
}  // namespace

TEST(DateFormatter, APatternWritesAndReadsTheSameMoment) {
  auto f = posix("yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ");
  const pf::Date moment(1334322785.25);  // 2012-04-13 13:13:05.250 UTC
  EXPECT_EQ(f.string_from_date(moment), "2012-04-13T13:13:05.250Z");
  // 15:13:05 at +02:00 is 13:13:05 UTC, so the offset in the text must win over the formatter's
  // own zone.
  auto back = f.date_from_string("2012-04-13T15:13:05.250+02:00");
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->seconds_since_1970(), moment.seconds_since_1970());
}

TEST(DateFormatter, ATextFitsOnlyWhenThePatternReadsAllOfIt) {
  auto f = posix("yyyy-MM-dd'T'HH:mm:ss'Z'");
  EXPECT_TRUE(f.date_from_string("2012-04-13T13:13:05Z"));
  // In turn: trailing text, a missing quoted Z, no time at all, nothing, month 13 with day 45, and
  // plain words.
  for (const char* text : {"2012-04-13T13:13:05Zjunk", "2012-04-13T13:13:05", "2012-04-13", "",
                           "2012-13-45T13:13:05Z", "not a date"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(f.date_from_string(text));
  }
}

TEST(DateFormatter, TheCalendarDecidesHowAYearIsRead) {
  auto gregorian = posix("yyyy-MM-dd");
  // The copy brings the pattern and the UTC zone along, so the two differ only in locale and
  // calendar.
  auto thai = gregorian;
  thai.set_locale(pf::Locale("th_TH"));
  thai.set_calendar("");
  auto g = gregorian.date_from_string("2012-01-01");
  auto b = thai.date_from_string("2012-01-01");
  ASSERT_TRUE(g && b);
  EXPECT_DOUBLE_EQ(g->seconds_since_1970(), 1325376000.0);
  // The Buddhist era is 543 years ahead: its 2012 is the Gregorian 1469.
  EXPECT_LT(b->seconds_since_1970(), -15000000000.0);
}

TEST(DateFormatter, StylesStillWriteWithoutAPatternAndACopyKeepsItsSettings) {
  pf::DateFormatter f;
  f.set_locale(pf::Locale("en_US"));
  f.set_time_zone(*pf::TimeZone::named("UTC"));
  // With neither a style nor a pattern set there is nothing to write.
  EXPECT_EQ(f.string_from_date(pf::Date(0)), "");
  f.set_date_style(pf::DateFormatterStyle::Medium);
  EXPECT_EQ(f.string_from_date(pf::Date(0)), "Jan 1, 1970");
  pf::DateFormatter copy = f;
  // The pattern overrides the Medium style the copy took over, and must not reach back into f.
  copy.set_date_format("yyyy");
  EXPECT_EQ(copy.string_from_date(pf::Date(0)), "1970");
  EXPECT_EQ(f.string_from_date(pf::Date(0)), "Jan 1, 1970");
}
