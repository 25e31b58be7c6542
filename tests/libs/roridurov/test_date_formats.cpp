// Dates in named formats, templates and patterns; construction and runs of dates. Berlin's zone
// and an American English locale are pinned for this executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/NSDate.h"
#include "platform/foundation/Object.h"
#include "tests/libs/roridurov/DateSupport.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;
using radodora::testing::local;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

namespace {

// 27 September 2012, 11:29:12.345 in Berlin (09:29:12.345 UTC).
pf::Date moment() {
  // The last argument is in milliseconds. They are there to show which formats write fractions of
  // a second and which drop them.
  return local(2012, 9, 27, 11, 29, 12, 345);
}

}  // namespace

TEST(DateFormats, TheFourNamedFormats) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"iso8601", "2012-09-27 11:29:12.345"},
               {"universal", "2012-09-27T11:29:12"},
               {"ymd", "2012-09-27"},
               {"hms", "11:29:12.345"}};
  for (const auto& c : cases)
    EXPECT_EQ(R::string_with_format(moment(), pf::Symbol(c.name)), c.text) << c.name;
  // The zone decides the clock time; locale and pattern options are not consulted.
  EXPECT_EQ(R::string_with_format(moment(), pf::Symbol("iso8601"), {.timezone = "UTC"}),
            "2012-09-27 09:29:12.345");
  EXPECT_EQ(
      R::string_with_format(moment(), pf::Symbol("iso8601"), {.locale = "de_DE", .unicode = true}),
      "2012-09-27 11:29:12.345");
  // ICU writes Egyptian Arabic dates with Arabic-Indic digits by default; the plain digits
  // expected here show that the locale is left out.
  EXPECT_EQ(R::string_with_format(moment(), pf::Symbol("ymd"), {.locale = pf::Locale("ar_EG")}),
            "2012-09-27");
}

TEST(DateFormats, TheTableOfNamedFormatsIsLive) {
  // Must be a reference: the entries set below have to reach the table that string_with_format
  // reads, and a copy would leave it as it was.
  auto& formats = R::NSDate::RoridUrovFormats();
  EXPECT_EQ(formats.entries().front().first, "iso8601");
  // A part that is neither a symbol nor a text adds nothing.
  formats.set("year_mark", pf::Array{pf::Value::symbol("yyyy"), 42, pf::Value(), "!"});
  EXPECT_EQ(R::string_with_format(moment(), pf::Symbol("year_mark")), "2012!");
  // An entry set to nil counts as no format, with the same error as a name that was not entered.
  // It also takes the test's own format out of use for later tests.
  formats.set("year_mark", pf::Value());
  EXPECT_THAT([] { R::string_with_format(moment(), pf::Symbol("year_mark")); },
              ThrowsMessage<std::runtime_error>(StrEq("No format found for :year_mark")));
  EXPECT_THAT([] { R::string_with_format(moment(), pf::Symbol("x")); },
              ThrowsMessage<std::runtime_error>(StrEq("No format found for :x")));
}

TEST(DateFormats, ATemplateIsArrangedByTheLocaleAndAPatternIsUsedAsWritten) {
  EXPECT_EQ(R::string_with_format(moment(), "yyyyMMdd"), "09/27/2012");
  // The same letters with unicode set are a finished pattern, so the locale adds no separators and
  // does not reorder the fields.
  EXPECT_EQ(R::string_with_format(moment(), "yyyyMMdd", {.unicode = true}), "20120927");
  EXPECT_EQ(R::string_with_format(moment(), "yyyyMMdd", {.locale = "de_DE"}), "27.09.2012");
  EXPECT_EQ(R::string_with_format(moment(), "yyyyMMdd", {.locale = pf::Locale("en_GB")}),
            "27/09/2012");
}

TEST(DateFormats, OneCachedFormatterWritesInEachCallsZone) {
  // The pattern stays the same while the zone changes from call to call, so a zone left over from
  // an earlier call would show up in the text. The instant is 09:29 UTC: 18:29 in Tokyo at +9,
  // 05:29 in New York at -4.
  EXPECT_EQ(R::string_with_format(moment(), "HH:mm", {.timezone = "Asia/Tokyo", .unicode = true}),
            "18:29");
  EXPECT_EQ(R::string_with_format(
                moment(), "HH:mm",
                {.timezone = *pf::TimeZone::named("America/New_York"), .unicode = true}),
            "05:29");
  // A name of no zone writes in the default zone.
  EXPECT_EQ(R::string_with_format(moment(), "HH:mm", {.timezone = "Nowhere/Else", .unicode = true}),
            "11:29");
  EXPECT_EQ(R::string_with_format(moment(), "HH:mm", {.unicode = true}), "11:29");
  // The same for templates.
  EXPECT_EQ(R::string_with_format(moment(), "Hm", {.timezone = "Asia/Tokyo"}), "18:29");
  EXPECT_EQ(R::string_with_format(moment(), "Hm", {.timezone = "UTC"}), "09:29");
  // With no zone given the text returns to Berlin's time, although the call before it wrote the
  // same template in UTC.
  EXPECT_EQ(R::string_with_nsdate_format(moment(), "Hm", std::nullopt, pf::Locale("en_US")),
            "11:29");
}

TEST(DateConstruction, FromNamedComponents) {
  auto date = R::NSDate::from_components(
      {{"year", 2012}, {"month", 9}, {"day", 27}, {"hour", 11}, {"minute", 29}, {"second", 12}});
  // The result is optional, so it has to be tested before it is dereferenced.
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, local(2012, 9, 27, 11, 29, 12));
  // Read leniently; a zone by name; the platform's names and ours.
  EXPECT_EQ(R::NSDate::from_components({{"year", 2011}, {"month", 13}, {"day", 1}}),
            local(2012, 1, 1));
  // Fields left out take their first value, so a year alone is 1 January at 00:00, here in UTC.
  EXPECT_EQ(R::NSDate::from_components({{"year", 2012}, {"timeZone", "UTC"}}),
            pf::Date(1325376000.0));
  // Weekday 5 is Thursday, counting from Sunday as 1. Week 1 of 2012 starts on Sunday 1 January,
  // so week 39 starts 38 * 7 = 266 days later, on 23 September, and its Thursday is the 27th.
  EXPECT_EQ(R::NSDate::from_components(
                {{"yearForWeekOfYear", 2012}, {"week_of_year", 39}, {"weekday", 5}}),
            local(2012, 9, 27));
  // An unknown name: the error of a missing operation, and no date.
  EXPECT_THROW(R::NSDate::from_components({{"year", 2012}, {"fortnight", 1}}), pf::NoMethodError);
  EXPECT_THROW(R::NSDate::from_components({{"year", "2012"}}), std::invalid_argument);
  // An unknown zone is an error here, whereas string_with_format falls back to the default zone.
  EXPECT_THROW(R::NSDate::from_components({{"timeZone", "Nowhere/Else"}}), std::invalid_argument);
}

TEST(DateRuns, UptoAndDowntoCallOncePerStep) {
  // The run crosses the spring change on 25 March, so it shows that steps are calendar days. Steps
  // of 24 hours would move to 13:00 on the 25th, pass the last date at 12:00 on the 26th and end
  // after two calls.
  const pf::Date first = local(2012, 3, 24, 12);
  std::vector<pf::Date> seen;
  auto record = [&](const pf::Date& d) { seen.push_back(d); };

  R::upto(first, local(2012, 3, 26, 12), record);
  EXPECT_EQ(seen, (std::vector<pf::Date>{first, local(2012, 3, 25, 12), local(2012, 3, 26, 12)}));
  seen.clear();
  R::downto(local(2012, 3, 26, 12), first, record);
  EXPECT_EQ(seen, (std::vector<pf::Date>{local(2012, 3, 26, 12), local(2012, 3, 25, 12), first}));

  struct Case {
    const char* what;
    pf::Date last;
    // The step is given in the direction it moves, so downto needs negative amounts. A step of
    // zero, or one leading away from the last date, ends the run after the first call; without
    // that rule it would not come to an end.
    R::Amounts step;
    size_t calls;
  } up[] = {{"an empty range", first.adding(-1), {{"days", 1}}, 0},
            {"one date", first, {{"days", 1}}, 1},
            {"a step of no days", first.adding(86400 * 3), {{"days", 0}}, 1},
            {"a step back", first.adding(86400 * 3), {{"days", -1}}, 1}},
    down[] = {{"an empty range", first.adding(1), {{"days", -1}}, 0},
              {"one date", first, {{"days", -1}}, 1},
              {"a step of no days", first.adding(-86400 * 3), {{"days", 0}}, 1},
              {"a step forward", first.adding(-86400 * 3), {{"days", 1}}, 1}};
  for (const auto& c : up) {
    // Emptied for each row, as the size is taken as the number of calls.
    seen.clear();
    R::upto(first, c.last, c.step, record);
    EXPECT_EQ(seen.size(), c.calls) << "upto: " << c.what;
  }
  for (const auto& c : down) {
    seen.clear();
    R::downto(first, c.last, c.step, record);
    EXPECT_EQ(seen.size(), c.calls) << "downto: " << c.what;
  }
}

TEST(DateRuns, ARefusedStepRaisesAfterOneCallAndABlockWithoutTheDateIsCalledWithout) {
  const pf::Date first = local(2012, 1, 1);
  int calls = 0;
  // The block gets the first date before the step is worked out, so an unknown amount is noticed
  // only after one call.
  EXPECT_THROW(R::upto(first, local(2012, 2, 1), {{"fortnights", 1}}, [&] { ++calls; }),
               std::runtime_error);
  EXPECT_EQ(calls, 1);
  calls = 0;
  R::upto(first, local(2012, 1, 3), [&] { ++calls; });
  EXPECT_EQ(calls, 3);
  calls = 0;
  // The next step would be 27 November, before the last date of 1 December, so the run stops at
  // five.
  R::downto(first, local(2011, 12, 1), {{"weeks", -1}}, [&] { ++calls; });
  EXPECT_EQ(calls, 5);  // 1, 25, 18, 11 and 4 December
}
