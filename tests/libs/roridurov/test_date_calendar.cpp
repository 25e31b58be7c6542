// Calendar queries and the boundaries of days, weeks and months, in Berlin's zone (pinned for
// this executable).
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/NSDate.h"
#include "platform/foundation/Locale.h"
#include "tests/libs/roridurov/DateSupport.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;
using radodora::testing::local;

namespace {

// Thursday 27 September 2012, 11:29:12 in Berlin (summer time).
pf::Date thursday() {
  return local(2012, 9, 27, 11, 29, 12);
}

// Asks for the clock reading in the default zone rather than for a multiple of 86400 seconds,
// which would be midnight in UTC and not in Berlin.
bool is_local_midnight(const pf::Date& date) {
  return R::hour(date) == 0 && R::min(date) == 0 && R::sec(date) == 0;
}

}  // namespace

// The locale is shared by the whole process, so it is put back in TearDown, which also runs when
// an assertion has failed.
class FrenchLocale : public ::testing::Test {
 protected:
  void SetUp() override { pf::Locale::set_current_for_testing("fr_FR"); }
  void TearDown() override { pf::Locale::set_current_for_testing(std::nullopt); }
};

TEST(DateCalendar, FieldsZoneAndBoundariesOfADate) {
  EXPECT_EQ(R::year(thursday()), 2012);
  EXPECT_EQ(R::month(thursday()), 9);
  EXPECT_EQ(R::day(thursday()), 27);
  EXPECT_EQ(R::era(thursday()), 1);
  EXPECT_TRUE(R::is_dst(thursday()));
  EXPECT_FALSE(R::is_dst(local(2012, 12, 27)));
  EXPECT_EQ(R::timezone(thursday()).identifier(), "Europe/Berlin");
  // The zone does not depend on the date: one from 1990 gives the same zone as one from 2012.
  EXPECT_EQ(R::time_zone(local(1990, 1, 1)), R::timezone(thursday()));
  // The offset in force now, whatever the date.
  EXPECT_EQ(R::utc_offset(local(1990, 1, 1)),
            pf::TimeZone::default_zone().seconds_from_gmt(pf::Date::now()));

  EXPECT_EQ(R::start_of_day(thursday()), local(2012, 9, 27));
  // The end of a day, week or month is the first midnight after it, so it no longer belongs to the
  // period: the end of 27 September is 28 September, 00:00.
  EXPECT_EQ(R::end_of_day(thursday()), local(2012, 9, 28));
  EXPECT_EQ(R::start_of_month(thursday()), local(2012, 9, 1));
  EXPECT_EQ(R::end_of_month(thursday()), local(2012, 10, 1));
  EXPECT_EQ(R::date_array(thursday()), (std::array<int64_t, 3>{2012, 9, 27}));
  EXPECT_EQ(R::time_array(thursday()), (std::array<int64_t, 3>{11, 29, 12}));
  EXPECT_EQ(R::datetime_array(thursday()), (std::array<int64_t, 6>{2012, 9, 27, 11, 29, 12}));

  // A start on the 31st is the delicate case: a month added to 31 January is cut to 29 February,
  // yet the answer has to be 1 February.
  EXPECT_EQ(R::end_of_month(local(2012, 1, 31, 18)), local(2012, 2, 1));
  for (int d : {1, 15, 29})
    EXPECT_EQ(R::end_of_month(local(2012, 2, d, 9)), local(2012, 3, 1)) << d;
}

TEST(DateCalendar, WeeksStartOnTheNamedDay) {
  // Counts back from the date to the named day: Thursday is three days after Monday, and 27 - 3 =
  // 24 gives the start of the week.
  EXPECT_EQ(R::days_to_week_start(thursday(), pf::Value::symbol("monday")), 3);
  EXPECT_EQ(R::start_of_week(thursday(), pf::Value::symbol("monday")), local(2012, 9, 24));
  EXPECT_EQ(R::end_of_week(thursday(), pf::Value::symbol("monday")), local(2012, 10, 1));
  EXPECT_EQ(R::days_to_week_start(thursday(), "Sunday"), 4);
  EXPECT_EQ(R::start_of_week(thursday(), "SUNDAY"), local(2012, 9, 23));
  EXPECT_EQ(R::end_of_week(thursday(), "sunday"), local(2012, 9, 30));
  // Without a day, or with a name the locale does not list, the calendar's first week day:
  // Sunday in the United States.
  EXPECT_EQ(R::local_week_start(thursday()), 1);
  EXPECT_EQ(R::start_of_week(thursday()), local(2012, 9, 23));
  // The short form is not a listed name, so it is passed over without an error and the week starts
  // on Sunday the 23rd, not on Monday the 24th.
  EXPECT_EQ(R::start_of_week(thursday(), "Mon"), local(2012, 9, 23));
  // On the first day of the week, and on the day before it.
  EXPECT_EQ(R::days_to_week_start(local(2012, 9, 24, 8), pf::Value::symbol("monday")), 0);
  // 23 September is a Sunday, so the count wraps round to the Monday six days earlier, the 17th,
  // and does not become -1.
  EXPECT_EQ(R::days_to_week_start(local(2012, 9, 23, 8), pf::Value::symbol("monday")), 6);
}

TEST(DateCalendar, WeekDayNumbersByNameInAnyLetterCase) {
  // Without a name the answer is Monday's number, whatever day the locale's week starts on; here
  // that is Sunday, 1.
  EXPECT_EQ(R::week_day_index(), 2);
  struct Case {
    pf::Value name;
    // Numbers run from 1 for Sunday to 7 for Saturday. Abbreviations, names from another language,
    // nil and plain numbers give nothing rather than an error.
    std::optional<int> number;
  } cases[] = {{pf::Value::symbol("sunday"), 1},
               {"Saturday", 7},
               {"MONDAY", 2},
               {"wEdNeSdAy", 4},
               {"Mon", std::nullopt},
               {"lundi", std::nullopt},
               {pf::Value(), std::nullopt},
               {3, std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(R::week_day_index(c.name), c.number) << c.name.inspect();
}

TEST_F(FrenchLocale, NoNameMatchesLowerCaseDayNamesAndMondayStartsTheWeek) {
  for (const char* name : {"lundi", "Lundi", "monday", "dimanche"})
    EXPECT_EQ(R::week_day_index(name), std::nullopt) << name;
  EXPECT_EQ(R::local_week_start(thursday()), 2);
  // The name means Sunday, but as it matches nothing the week falls back to the calendar's own
  // first day. The result is therefore Monday the 24th and not Sunday the 23rd.
  EXPECT_EQ(R::start_of_week(thursday(), "dimanche"), local(2012, 9, 24));
  EXPECT_EQ(R::start_of_week(thursday()), local(2012, 9, 24));
}

TEST(DateCalendar, LeapYearsAndMonthLengths) {
  for (int year : {2000, 2012})
    EXPECT_TRUE(R::is_leap_year(local(year, 6, 1))) << year;
  // Years divisible by 100 are leap years only when 400 divides them too: 2000 is one, 1900 and
  // 2100 are not.
  for (int year : {1900, 2013, 2100})
    EXPECT_FALSE(R::is_leap_year(local(year, 6, 1))) << year;
  EXPECT_EQ(R::days_in_year(local(2000, 6, 1)), 366);
  EXPECT_EQ(R::days_in_year(local(1900, 6, 1)), 365);
  EXPECT_EQ(R::days_in_month(local(2012, 2, 10)), 29);
  EXPECT_EQ(R::days_in_month(local(2013, 2, 10)), 28);
  EXPECT_EQ(R::days_in_month(local(2012, 1, 31, 23, 59)), 31);
  EXPECT_EQ(R::days_in_month(local(2012, 4, 1)), 30);
}

TEST(DateCalendar, TheSameDay) {
  // Day and month agree but the year differs, so comparing those two fields alone would not do.
  EXPECT_FALSE(R::is_same_day(local(2012, 9, 27), local(2013, 9, 27)));
  EXPECT_TRUE(R::is_same_day(local(2012, 9, 27), local(2012, 9, 27, 23, 59, 59)));
  EXPECT_FALSE(R::is_same_day(local(2012, 9, 27, 23, 59, 59), local(2012, 9, 28)));
  EXPECT_TRUE(R::is_today(R::start_of_day(pf::Date::now())));
  EXPECT_TRUE(R::is_today(pf::Date::now()));
  // The end of today is already tomorrow's midnight, as the next check confirms.
  EXPECT_FALSE(R::is_today(R::end_of_day(pf::Date::now())));
  EXPECT_TRUE(R::is_tomorrow(R::end_of_day(pf::Date::now())));
  EXPECT_TRUE(R::is_yesterday(R::NSDate::yesterday()));
}

// The dates lie close to midnight or on the days when the clocks change, where working in UTC or
// with a fixed offset would go wrong.
TEST(DateCalendar, BoundariesAreLocalMidnightsInSummerAndInWinter) {
  // Whatever the season at the time of the run.
  for (const pf::Date& date : {local(2012, 7, 18, 0, 30), local(2013, 1, 16, 23, 30),
                               local(2012, 3, 25, 4), local(2012, 10, 28, 1, 30)}) {
    SCOPED_TRACE(radodora::testing::local_text(date));
    for (const pf::Date& boundary :
         {R::start_of_day(date), R::end_of_day(date), R::start_of_week(date), R::end_of_week(date),
          R::start_of_month(date), R::end_of_month(date)})
      EXPECT_TRUE(is_local_midnight(boundary)) << radodora::testing::local_text(boundary);
    EXPECT_TRUE(R::is_same_day(R::start_of_day(date), date));
    EXPECT_EQ(R::day(R::start_of_month(date)), 1);
  }
  EXPECT_EQ(R::start_of_day(local(2013, 1, 16, 23, 30)), local(2013, 1, 16));
  EXPECT_EQ(R::start_of_week(local(2012, 3, 28, 1), pf::Value::symbol("monday")),
            local(2012, 3, 26));
  // The week begins in winter time and ends in summer time, so it is an hour short; adding seven
  // times 86400 seconds to its start would give 01:00.
  EXPECT_EQ(R::end_of_week(local(2012, 3, 20, 23, 30), pf::Value::symbol("monday")),
            local(2012, 3, 26));
  // In UTC this is still 31 March, 22:30, and a month taken from there would start on 1 March.
  EXPECT_EQ(R::start_of_month(local(2012, 4, 1, 0, 30)), local(2012, 4, 1));
}

TEST(DateCalendar, TodayTomorrowAndYesterdayAtTheirLocalMidnights) {
  const pf::Date today = R::NSDate::today(), tomorrow = R::NSDate::tomorrow(),
                 yesterday = R::NSDate::yesterday();
  for (const pf::Date& d : {today, tomorrow, yesterday})
    EXPECT_TRUE(is_local_midnight(d)) << radodora::testing::local_text(d);
  EXPECT_TRUE(R::is_same_day(today, pf::Date::now()));
  // Moves by a calendar day, not by 86400 seconds, so the check also holds on days of 23 or 25
  // hours.
  EXPECT_EQ(R::delta(today, {{"days", 1}}), tomorrow);
  EXPECT_EQ(R::delta(today, {{"days", -1}}), yesterday);
}
