// Moving dates by calendar amounts, in Berlin's zone (pinned for this executable).
#include <gtest/gtest.h>

#include <variant>

#include "libs/roridurov/cocoa/NSDate.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"
#include "tests/libs/roridurov/DateSupport.h"

namespace pf = platform::foundation;
using radodora::testing::local;
using RoridUrov::Amounts;

namespace {

// A local wall-clock time, read in the row's zone.
struct Local {
  int64_t year, month, day, hour = 0, minute = 0, second = 0;
  // Converts only when called, because the tables are built before a row's zone is set. Converting
  // while building them would read the Lord Howe rows on Berlin's clock.
  pf::Date in_default_zone() const { return local(year, month, day, hour, minute, second); }
};

// One case for check(): the kind of value held in expected decides whether a date or an error is
// looked for.
struct Row {
  const char* what;
  Local start;
  Amounts amounts;
  // The local time it gives, or the start of the message of the error it raises.
  std::variant<Local, std::string> expected;
  // The zone of the row; none: Berlin, the process's own.
  const char* zone = nullptr;
};

// Runs one row: sets its zone, moves the start date, compares the result or the error, then clears
// the zone. The zone has to be set before either Local is converted, since both are read in the
// default zone.
void check(const Row& row) {
  SCOPED_TRACE(row.what);
  if (row.zone) pf::TimeZone::set_default(pf::TimeZone::named(row.zone));
  const Amounts before = row.amounts;
  const pf::Date start = row.start.in_default_zone();
  if (const auto* expected = std::get_if<Local>(&row.expected)) {
    EXPECT_EQ(RoridUrov::delta(start, row.amounts), expected->in_default_zone());
  } else {
    // Only the start of the message is compared, so a row may leave out a tail that says more. A
    // message shorter than the expected text still fails.
    const std::string& message = std::get<std::string>(row.expected);
    try {
      RoridUrov::delta(start, row.amounts);
      // A non-fatal failure, so the checks below and the reset of the zone still run.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
  // The caller's table is never changed.
  EXPECT_EQ(row.amounts.entries(), before.entries());
  // With no default set, the zone falls back to the process's own, which is Berlin here.
  pf::TimeZone::set_default(std::nullopt);
}

}  // namespace

// The premise of the other tests: their expected times hold only in this zone. If this one fails,
// look at how the executable is started before looking at the arithmetic.
TEST(DateArithmetic, TheProcessRunsInBerlin) {
  EXPECT_EQ(pf::TimeZone::default_zone().identifier(), "Europe/Berlin");
  EXPECT_EQ(pf::Locale::current().identifier(), "en_US");
}

// Months and years move the calendar date and cut the day to the length of the target month. They
// are applied as one sum, not one month at a time: 31 January and two months gives 31 March, where
// two single steps would stop at 29 February and end on 29 March. Likewise a year less a month is
// eleven months, giving 31 December.
TEST(DateArithmetic, CalendarAmounts) {
  // An entry for hours or seconds asks for exact time merely by being present, even when it is 0
  // or nil. On 24 March 2012 at 12:00 a day alone gives 12:00 the next day, 23 hours later; with
  // hours 0 beside it the result is 13:00, a full 24 hours later. Nil or false for days or weeks
  // just counts as nothing. Days may be fractions, but a month count of 2.0 is refused although it
  // is whole.
  const Row rows[] = {
      // Month ends and leap years.
      {"31 January and a month", Local{2012, 1, 31, 10}, {{"months", 1}}, Local{2012, 2, 29, 10}},
      {"31 January 2013 and a month",
       Local{2013, 1, 31, 10},
       {{"months", 1}},
       Local{2013, 2, 28, 10}},
      {"31 January and two months",
       Local{2012, 1, 31, 10},
       {{"months", 2}},
       Local{2012, 3, 31, 10}},
      {"30 January 2013 and a month",
       Local{2013, 1, 30, 10},
       {{"months", 1}},
       Local{2013, 2, 28, 10}},
      {"31 March less a month", Local{2012, 3, 31, 10}, {{"months", -1}}, Local{2012, 2, 29, 10}},
      {"31 May less a month", Local{2012, 5, 31, 10}, {{"months", -1}}, Local{2012, 4, 30, 10}},
      {"15 March less a month", Local{2012, 3, 15, 10}, {{"months", -1}}, Local{2012, 2, 15, 10}},
      {"15 January and a month", Local{2012, 1, 15, 10}, {{"months", 1}}, Local{2012, 2, 15, 10}},
      {"29 February and a year", Local{2016, 2, 29, 9}, {{"years", 1}}, Local{2017, 2, 28, 9}},
      {"29 February and four years", Local{2016, 2, 29, 9}, {{"years", 4}}, Local{2020, 2, 29, 9}},
      {"29 February less a year", Local{2016, 2, 29, 9}, {{"years", -1}}, Local{2015, 2, 28, 9}},
      {"a year less a month: eleven months on",
       Local{2012, 1, 31, 10},
       {{"years", 1}, {"months", -1}},
       Local{2012, 12, 31, 10}},
      {"a year back: twelve months back",
       Local{2012, 1, 31, 10},
       {{"years", -1}},
       Local{2011, 1, 31, 10}},
      // Weeks are seven days, and fractions of days count.
      {"a week across the spring change",
       Local{2012, 3, 20, 12},
       {{"weeks", 1}},
       Local{2012, 3, 27, 12}},
      {"seven days across the spring change",
       Local{2012, 3, 20, 12},
       {{"days", 7}},
       Local{2012, 3, 27, 12}},
      {"half a day", Local{2012, 1, 10, 8}, {{"days", 0.5}}, Local{2012, 1, 10, 20}},
      {"half a day across the spring change",
       Local{2012, 3, 24, 18},
       {{"days", 0.5}},
       Local{2012, 3, 25, 6}},
      {"nothing", Local{2012, 6, 1, 8, 15, 30}, {}, Local{2012, 6, 1, 8, 15, 30}},
      {"nothing but nils and falses",
       Local{2012, 6, 1, 8},
       {{"days", pf::Value()}, {"weeks", false}},
       Local{2012, 6, 1, 8}},
      // A day keeps the clock time across a change of offset; an exact-time request does not.
      {"a day before the spring change",
       Local{2012, 3, 24, 12},
       {{"days", 1}},
       Local{2012, 3, 25, 12}},
      {"24 hours before the spring change",
       Local{2012, 3, 24, 12},
       {{"hours", 24}},
       Local{2012, 3, 25, 13}},
      {"a day and no hours",
       Local{2012, 3, 24, 12},
       {{"days", 1}, {"hours", 0}},
       Local{2012, 3, 25, 13}},
      {"a day and nil seconds",
       Local{2012, 3, 24, 12},
       {{"days", 1}, {"seconds", pf::Value()}},
       Local{2012, 3, 25, 13}},
      {"a day before the autumn change",
       Local{2012, 10, 27, 12},
       {{"days", 1}},
       Local{2012, 10, 28, 12}},
      {"a month back into winter, just after midnight",
       Local{2012, 3, 31, 0, 30},
       {{"months", -1}},
       Local{2012, 2, 29, 0, 30}},
      {"a month on into summer, just before midnight",
       Local{2012, 2, 29, 23, 30},
       {{"months", 1}},
       Local{2012, 3, 29, 23, 30}},
      {"six months on into summer, exactly",
       Local{2012, 1, 1, 12},
       {{"months", 6}, {"hours", 0}},
       Local{2012, 7, 1, 13}},
      {"elapsed time first, then the days",
       Local{2012, 1, 10, 23},
       {{"hours", 2}, {"days", -1}},
       Local{2012, 1, 10, 1}},
      // Lord Howe Island moves its clocks by half an hour (7 October 2012).
      {"a day before a half-hour change",
       Local{2012, 10, 6, 12},
       {{"days", 1}},
       Local{2012, 10, 7, 12},
       "Australia/Lord_Howe"},
      {"24 hours before a half-hour change",
       Local{2012, 10, 6, 12},
       {{"hours", 24}},
       Local{2012, 10, 7, 12, 30},
       "Australia/Lord_Howe"},
      // Errors, before any date is made.
      {"an unknown amount",
       Local{2012, 1, 10},
       {{"fortnights", 1}},
       std::string("Unknown arguments [:fortnights]")},
      {"unknown amounts beside known ones",
       Local{2012, 1, 10},
       {{"days", 1}, {"fortnights", 1}, {"eons", 2}},
       std::string("Unknown arguments [:fortnights, :eons]")},
      {"a month count that is no integer",
       Local{2012, 1, 10},
       {{"months", 2.0}},
       std::string("A count of months must be an integer")},
      {"an amount that is no number",
       Local{2012, 1, 10},
       {{"days", "1"}},
       std::string("The amount of days must be a number")},
  };
  for (const Row& row : rows)
    check(row);
  // Shows that the rows with a zone of their own have not left it behind.
  EXPECT_EQ(pf::TimeZone::default_zone().identifier(), "Europe/Berlin");
}

// The table above catches any standard exception and compares messages only; the types are checked
// here. Half a year is refused, while half a day is a valid amount.
TEST(DateArithmetic, AnUnknownAmountIsARuntimeErrorAndANonIntegerCountAMissingOperation) {
  EXPECT_THROW(RoridUrov::delta(local(2012, 1, 1), {{"fortnights", 1}}), std::runtime_error);
  EXPECT_THROW(RoridUrov::delta(local(2012, 1, 1), {{"years", 0.5}}), pf::NoMethodError);
}

TEST(DateArithmetic, AHalfHourChangeOfOffsetMakesAShorterDay) {
  pf::TimeZone::set_default(pf::TimeZone::named("Australia/Lord_Howe"));
  const pf::Date noon = local(2012, 10, 6, 12);
  const pf::Date next = RoridUrov::delta(noon, {{"days", 1}});
  // Noon on the 6th is at +10:30 and noon on the 7th at +11:00, so the day is 1800 seconds short:
  // 86400 - 1800 = 84600.
  EXPECT_EQ(next.seconds_since_1970() - noon.seconds_since_1970(), 84600);  // 23.5 hours
  // The clocks move between this midnight and noon, so only 11.5 hours separate them. Taking
  // twelve hours off noon would land at 23:30 on the 6th.
  EXPECT_EQ(RoridUrov::start_of_day(next), local(2012, 10, 7));
  pf::TimeZone::set_default(std::nullopt);
}

TEST(DateArithmetic, NumbersAsSeconds) {
  const pf::Date d = local(2012, 9, 27, 11, 29, 12);
  EXPECT_EQ(RoridUrov::nsdate(0.0), pf::Date(0));
  EXPECT_EQ(RoridUrov::before(60, d), d.adding(-60));
  EXPECT_EQ(RoridUrov::after(2.5, d), d.adding(2.5));
  const pf::Date now = pf::Date::now();
  // A negative count turns the direction round: 60 seconds ago with a minus sign is a minute from
  // now. The tolerance of 5 seconds covers the time that passes between reading now and the call.
  EXPECT_NEAR(RoridUrov::ago(-60).seconds_since_1970(), now.seconds_since_1970() + 60, 5);
  EXPECT_NEAR(RoridUrov::hence(2.5).seconds_since_1970(), now.seconds_since_1970() + 2.5, 5);
}
