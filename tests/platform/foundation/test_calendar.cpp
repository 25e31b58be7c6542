/*
 * Checks calendar arithmetic, time zones, date patterns, ISO 8601 reading and text conversion
 * against fixed values. Many expectations read one instant, `kThursday`, through different zones,
 * so each differs from the others by an offset that can be worked out by hand. The calendar tests
 * run in a fixture because they depend on two shared settings, the current locale and the default
 * zone, which are reset after each test. The remaining tests hand their locale or zone straight to
 * the object under test and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Iso8601DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Text.h"

namespace pf = platform::foundation;

namespace {

// The lookup result is dereferenced unchecked, so `name` must be an identifier the zone data
// knows; `TimeZone::named` itself can be asked about others.
pf::TimeZone zone(const char* name) {
  return *pf::TimeZone::named(name);
}

// 2012-09-27 11:29:12 in Berlin (09:29:12 UTC), a Thursday.
const pf::Date kThursday(1348738152.0);

}  // namespace

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { pf::Locale::set_current_for_testing("en_US"); }
  void TearDown() override {
    pf::Locale::set_current_for_testing(std::nullopt);
    pf::TimeZone::set_default(std::nullopt);
  }
};

TEST_F(CalendarTest, TheFieldsOfADateInTheCalendarsZone) {
  // A quarter of a second is a power of two, so adding it to the seconds brings no rounding and
  // the nanoseconds below can be compared exactly.
  const auto c = pf::Calendar::gregorian(zone("Europe/Berlin")).components(kThursday.adding(0.25));
  EXPECT_EQ(c.era, 1);
  EXPECT_EQ(c.year, 2012);
  EXPECT_EQ(c.month, 9);
  EXPECT_EQ(c.day, 27);
  EXPECT_EQ(c.hour, 11);
  EXPECT_EQ(c.minute, 29);
  EXPECT_EQ(c.second, 12);
  EXPECT_EQ(c.nanosecond, 250000000);
  EXPECT_EQ(c.weekday, 5);  // Thursday
  EXPECT_EQ(c.quarter, 3);
  EXPECT_EQ(c.time_zone, zone("Europe/Berlin"));
  EXPECT_EQ(pf::Calendar::gregorian(zone("Asia/Tokyo")).components(kThursday).hour, 18);
}

TEST_F(CalendarTest, TheCurrentCalendarFollowsTheLocaleAndTheDefaultZoneOnEveryCall) {
  pf::TimeZone::set_default(zone("America/New_York"));
  EXPECT_EQ(pf::Calendar::current().components(kThursday).hour, 5);
  EXPECT_EQ(pf::Calendar::current().first_weekday(), 1);  // Sunday in the United States
  pf::Locale::set_current_for_testing("fr_FR");
  EXPECT_EQ(pf::Calendar::current().first_weekday(), 2);  // Monday in France
  pf::Locale::set_current_for_testing("th_TH");
  EXPECT_EQ(pf::Calendar::current().identifier(), "buddhist");
  // The Buddhist calendar counts 543 years ahead: 2012 + 543 = 2555. `gregorian()` ignores the
  // Thai locale and stays at 2012.
  EXPECT_EQ(pf::Calendar::current().components(kThursday).year, 2555);
  EXPECT_EQ(pf::Calendar::gregorian().components(kThursday).year, 2012);
}

TEST_F(CalendarTest, DatesFromFieldsAreReadLenientlyAndDefaultsFillTheRest) {
  const auto berlin = pf::Calendar::gregorian(zone("Europe/Berlin"));
  auto date = berlin.date_from_components(
      {.year = 2012, .month = 9, .day = 27, .hour = 11, .minute = 29, .second = 12});
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, kThursday);
  // Month 13 is the next January, day 0 the last day of the month before.
  EXPECT_EQ(berlin.date_from_components({.year = 2011, .month = 13, .day = 1}),
            berlin.date_from_components({.year = 2012, .month = 1, .day = 1}));
  EXPECT_EQ(berlin.date_from_components({.year = 2012, .month = 3, .day = 0}),
            berlin.date_from_components({.year = 2012, .month = 2, .day = 29}));
  // Only a year: its first instant. The zone of the fields wins over the calendar's.
  EXPECT_EQ(berlin.date_from_components({.year = 2012, .time_zone = zone("UTC")}),
            pf::Date(1325376000.0));
  // A day of the month given beside a week day decides the date.
  EXPECT_EQ(berlin.date_from_components({.year = 2012, .month = 9, .day = 27, .weekday = 2}),
            berlin.date_from_components({.year = 2012, .month = 9, .day = 27}));
  // Nanoseconds below the millisecond survive.
  EXPECT_DOUBLE_EQ(pf::Calendar::gregorian(zone("UTC"))
                       .date_from_components({.year = 1970, .second = 1, .nanosecond = 1500})
                       ->seconds_since_1970(),
                   1.0000015);
  // A year of 2^40 is beyond what the calendar can express. Lenient reading ends here: the result
  // is empty, not a wrapped date.
  EXPECT_FALSE(berlin.date_from_components({.year = int64_t{1} << 40}));
}

TEST_F(CalendarTest, ChangesOfOffsetSkipAndRepeatLocalTimes) {
  const auto berlin = pf::Calendar::gregorian(zone("Europe/Berlin"));
  // 02:30 on 25 March 2012 does not exist: read with the winter offset, it is 03:30 summer time.
  auto skipped =
      berlin.date_from_components({.year = 2012, .month = 3, .day = 25, .hour = 2, .minute = 30});
  ASSERT_TRUE(skipped);
  // With the winter offset of one hour, 02:30 becomes 01:30 UTC. The clocks changed at 01:00 UTC,
  // so that instant already shows 03:30.
  EXPECT_EQ(skipped->seconds_since_1970(), 1332639000.0);  // 01:30 UTC
  // 02:30 on 28 October 2012 happens twice: the first, in summer time.
  auto repeated =
      berlin.date_from_components({.year = 2012, .month = 10, .day = 28, .hour = 2, .minute = 30});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->seconds_since_1970(), 1351384200.0);  // 00:30 UTC
  EXPECT_TRUE(berlin.is_daylight_saving_time(pf::Date(1351384200.0)));
  // An hour later, at 01:30 UTC, the clock shows 02:30 again, now in winter time. The two instants
  // share their local fields and differ in this flag.
  EXPECT_FALSE(berlin.is_daylight_saving_time(pf::Date(1351384200.0 + 3600)));
}

TEST_F(CalendarTest, ADayStartsAtItsFirstLocalInstant) {
  const auto berlin = pf::Calendar::gregorian(zone("Europe/Berlin"));
  EXPECT_EQ(berlin.start_of_day(kThursday).seconds_since_1970(), 1348696800.0);  // 22:00 UTC
  // A winter day seen from summer and the other way round: local midnight all the same.
  EXPECT_EQ(berlin.start_of_day(pf::Date(1330471800.0)).seconds_since_1970(),
            1330470000.0);  // 29 February 2012 00:00 CET
  // São Paulo went from 00:00 straight to 01:00 on 4 November 2018: that day began at 01:00.
  const auto sao_paulo = pf::Calendar::gregorian(zone("America/Sao_Paulo"));
  // The instant passed in is 14:00 UTC, noon at the new offset of -2 hours. The day began 11 hours
  // earlier, not 12, at 03:00 UTC, because the hour from 00:00 to 01:00 was skipped.
  EXPECT_EQ(sao_paulo.start_of_day(pf::Date(1541340000.0)).seconds_since_1970(), 1541300400.0);
}

TEST_F(CalendarTest, DaysInAMonth) {
  const auto utc = pf::Calendar::gregorian(zone("UTC"));
  struct Case {
    int64_t year, month;
    int days;
  } cases[] = {{2012, 2, 29}, {2013, 2, 28}, {1900, 2, 28},
               {2000, 2, 29}, {2012, 1, 31}, {2012, 4, 30}};
  // Day 15 lies well inside the month, so the date built can't slip into a neighbouring one. 1900
  // and 2000 separate the century rule from the rule of 400: both divide by 100, but only 2000 is
  // a leap year.
  for (const auto& c : cases)
    EXPECT_EQ(
        utc.days_in_month(*utc.date_from_components({.year = c.year, .month = c.month, .day = 15})),
        c.days)
        << c.year << "-" << c.month;
}

// Both limits are included: 64800 seconds, 18 hours, gives a zone and 64801 gives none. Seconds
// enter the name when they aren't zero: -19815 is 5 h, 30 min and 15 s west, "GMT-05:30:15".
TEST(TimeZones, FixedOffsetsWithinEighteenHours) {
  struct Case {
    int64_t seconds;
    const char* name;  // nullptr: no zone
  } cases[] = {{0, "GMT"},
               {3600, "GMT+01:00"},
               {-18000, "GMT-05:00"},
               {19800, "GMT+05:30"},
               {-19815, "GMT-05:30:15"},
               {64800, "GMT+18:00"},
               {-64800, "GMT-18:00"},
               {64801, nullptr},
               {72780, nullptr}};
  for (const auto& c : cases) {
    auto zone = pf::TimeZone::for_seconds_from_gmt(c.seconds);
    // Rows without a name must leave here, before the empty result is dereferenced below.
    if (!c.name) {
      EXPECT_FALSE(zone) << c.seconds;
      continue;
    }
    ASSERT_TRUE(zone) << c.seconds;
    EXPECT_EQ(zone->identifier(), c.name);
    EXPECT_EQ(zone->seconds_from_gmt(kThursday), c.seconds);
    EXPECT_EQ(pf::TimeZone::named(c.name), zone);  // the name is one the zone layer reads back
  }
}

TEST(DateFormatterTemplates, TheLocaleArrangesTheFieldsOfATemplate) {
  EXPECT_EQ(pf::DateFormatter::date_format_from_template("yyyyMMdd", pf::Locale("en_US")),
            "MM/dd/yyyy");
  EXPECT_EQ(pf::DateFormatter::date_format_from_template("yyyyMMdd", pf::Locale("de_DE")),
            "dd.MM.yyyy");
  EXPECT_EQ(pf::DateFormatter::date_format_from_template("HH:mm:ss.SSS", pf::Locale("en_US")),
            "HH:mm:ss.SSS");
}

TEST(DateFormatterTemplates, WeekdayNamesSundayFirst) {
  pf::DateFormatter english;
  english.set_locale(pf::Locale("en_US"));
  EXPECT_EQ(english.weekday_symbols(),
            (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                      "Friday", "Saturday"}));
  pf::DateFormatter french;
  french.set_locale(pf::Locale("fr_FR"));
  // The list counts from 0 with Sunday first, while `weekday` in the calendar's fields counts from
  // 1. Monday is therefore weekday 2 and index 1.
  EXPECT_EQ(french.weekday_symbols().at(1), "lundi");
}

// Each zone is set after the formatter has already produced a string, so anything it kept from the
// previous zone would show. The last zone is a fixed offset, where the others are named.
TEST(DateFormatterTemplates, AZoneChangeOnAFormatterInUseTakesEffect) {
  pf::DateFormatter f;
  f.set_locale(pf::Locale("en_US_POSIX"));
  f.set_date_format("HH:mm");
  f.set_time_zone(zone("UTC"));
  EXPECT_EQ(f.string_from_date(kThursday), "09:29");
  f.set_time_zone(zone("Asia/Kolkata"));
  EXPECT_EQ(f.string_from_date(kThursday), "14:59");
  f.set_time_zone(*pf::TimeZone::for_seconds_from_gmt(-3600));
  EXPECT_EQ(f.string_from_date(kThursday), "08:29");
}

TEST(Iso8601, InternetTimestampsWithAZone) {
  struct Case {
    const char* text;
    double expected;  // NaN: not read
  } cases[] = {
      {"2012-09-27T09:29:12Z", 1348738152.0},
      {"2012-09-27T11:29:12+02:00", 1348738152.0},
      {"2012-09-27T04:59:12-04:30", 1348738152.0},
      {"2012-02-29T00:00:00Z", 1330473600.0},
      {"1969-12-31T23:59:59Z", -1.0},
      {"2012-09-27T09:29:12", NAN},       // no zone
      {"2012-09-27T09:29:12+0200", NAN},  // no colon in the zone
      {"2012-09-27T09:29:12.345Z", NAN},  // a fraction
      {"2012-09-27t09:29:12z", NAN},
      {"2013-02-29T00:00:00Z", NAN},
      {"2012-13-01T00:00:00Z", NAN},
      {"2012-09-27T24:00:00Z", NAN},
      {"2012-09-27 09:29:12Z", NAN},
      {" 2012-09-27T09:29:12Z", NAN},
      {"", NAN},
  };
  for (const auto& c : cases) {
    auto date = pf::Iso8601DateFormatter::date_from_string(c.text);
    // NaN compares unequal even to itself, so the marker needs `isnan`. A number such as -1
    // couldn't serve as marker: it is the valid result for the last second of 1969.
    if (std::isnan(c.expected)) {
      EXPECT_FALSE(date) << c.text;
    } else {
      ASSERT_TRUE(date) << c.text;
      EXPECT_EQ(date->seconds_since_1970(), c.expected) << c.text;
    }
  }
}

TEST(TextForms, CaseOfAsciiTextIsTheFullConversionsCase) {
  // Every ASCII character, changed alone and beside text that takes the full conversion.
  std::string ascii;
  for (int c = 1; c < 128; ++c)
    ascii += static_cast<char>(c);
  const std::string accented = "\xc3\x89t\xc3\xa9";  // "Été"
  // The left side converts the ASCII part alone and appends the accented part already converted;
  // the right side converts both together. They agree only if ASCII characters change the same way
  // whatever stands beside them.
  EXPECT_EQ(pf::text::downcase(ascii) + "\xc3\xa9t\xc3\xa9", pf::text::downcase(ascii + accented));
  EXPECT_EQ(pf::text::upcase(ascii) + "\xc3\x89T\xc3\x89", pf::text::upcase(ascii + accented));
  // The characters @ [ ` { sit directly next to the letter ranges in ASCII, so a range one too
  // wide would alter them. "ß" becomes two letters in upper case. Its literal is split because "e"
  // is a hex digit and would be read as part of the escape.
  const struct {
    const char* text;
    const char* down;
    const char* up;
  } cases[] = {
      {"Note 12.MD", "note 12.md", "NOTE 12.MD"},
      {"", "", ""},
      {"[Z]@`a{z}", "[z]@`a{z}", "[Z]@`A{Z}"},
      {"Stra\xc3\x9f" "e", "stra\xc3\x9f" "e", "STRASSE"},
      {"\xc3\x80 la CARTE", "\xc3\xa0 la carte", "\xc3\x80 LA CARTE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::text::downcase(c.text), c.down) << c.text;
    EXPECT_EQ(pf::text::upcase(c.text), c.up) << c.text;
  }
}

TEST(TextForms, CapitalisedWordsAndAsciiLetters) {
  EXPECT_EQ(pf::text::capitalized("mONDAY morning\tsun"), "Monday Morning\tSun");
  EXPECT_EQ(pf::text::capitalized("élan VITAL"), "Élan Vital");
  EXPECT_EQ(pf::text::capitalized(""), "");
  EXPECT_EQ(pf::text::to_ascii("Crème Brûlée"), "Creme Brulee");
  EXPECT_EQ(pf::text::to_ascii("Æsir straße"), "AEsir strasse");
  // Characters with no ASCII form leave nothing behind, but the blank before them stays, hence the
  // trailing space.
  EXPECT_EQ(pf::text::to_ascii("e\xcc\x81t\xc3\xa9 日本"), "ete ");  // a combining accent too
}
