// Dates and zones from text, in Berlin's zone (pinned for this executable).
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/DateParser.h"
#include "tests/libs/roridurov/DateSupport.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;

namespace {
// 27 September 2012, 09:29:12 UTC.
constexpr double kUtc = 1348738152.0;
}  // namespace

TEST(DateParsing, IsoTimestampsAndTheFourFallbackPatterns) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"2012-09-27T09:29:12Z", kUtc},
      {"2012-09-27T11:29:12+02:00", kUtc},
      {"2012-09-27T09:29:12", kUtc},               // pattern 1: read as UTC
      {"2012-09-27T11:29:12+0200", kUtc},          // pattern 2: its own zone
      {"2012-09-27T09:29:12.345", kUtc + 0.345},   // pattern 3: read as UTC
      {"2012-09-27T04:29:12.5-0500", kUtc + 0.5},  // pattern 4: its own zone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const auto& date : {R::DateParser::iso8601(c.text), R::DateParser::parse_date(c.text),
                             R::to_date(c.text), R::nsdate(std::string_view(c.text))}) {
      ASSERT_TRUE(date);
      EXPECT_NEAR(date->seconds_since_1970(), c.expected, 1e-6);
    }
  }
  for (const char* text : {"2012-09-27", "27.09.2012", "2012-09-27T09:29", ""})
    EXPECT_FALSE(R::DateParser::iso8601(text)) << text;
}

// Natural language goes to the date detector, counted from a fixed "now": Thursday
// 27 September 2012, 11:29:12 in Berlin.
class DetectedDates : public ::testing::Test {
 protected:
  void SetUp() override { pf::DateDetector::set_reference_date_for_testing(pf::Date(kUtc)); }
  void TearDown() override { pf::DateDetector::set_reference_date_for_testing(std::nullopt); }
};

TEST_F(DetectedDates, TheReadersAnswerTheFirstMatch) {
  using radodora::testing::local;
  const char* text = "Call me tomorrow at 9am, or on Friday";
  for (const auto& date :
       {R::DateParser::parse_date(text), R::to_date(text), R::nsdate(std::string_view(text))}) {
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, local(2012, 9, 28, 9));
  }

  text = "Lunch at 12:30 CET, then a call at 3pm UTC";
  for (const auto& zone : {R::DateParser::parse_time_zone(text), R::to_timezone(text)}) {
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->seconds_from_gmt(pf::Date(kUtc)), 3600);
  }
  // The first match names no zone: the later one's does not count.
  EXPECT_FALSE(R::DateParser::parse_time_zone("tomorrow at 10:00, then 11:00 UTC"));

  text = "The review is from 9 to 11am tomorrow, lunch at noon";
  for (const auto& duration : {R::DateParser::parse_duration(text), R::to_duration(text)}) {
    ASSERT_TRUE(duration);
    EXPECT_EQ(*duration, 7200);
  }
  EXPECT_EQ(R::DateParser::parse_date(text), local(2012, 9, 28, 9));
  // A first match that is no span has a duration of nothing at all.
  EXPECT_EQ(R::DateParser::parse_duration("tomorrow, and from 9 to 11am"), 0.0);
}

TEST_F(DetectedDates, MatchAnswersEveryDateInTextOrder) {
  using radodora::testing::local;
  const std::string text = "today, 2012-12-03 and next Monday at 10:00 UTC";
  const auto found = R::DateParser::match(text);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].date, local(2012, 9, 27));
  EXPECT_EQ(text.substr(found[0].location, found[0].length), "today");
  EXPECT_EQ(found[1].date, local(2012, 12, 3));
  EXPECT_EQ(text.substr(found[1].location, found[1].length), "2012-12-03");
  EXPECT_EQ(found[2].date, pf::Date(1349085600.0));  // 1 October 2012, 10:00 UTC
  EXPECT_EQ(text.substr(found[2].location, found[2].length), "next Monday at 10:00 UTC");
  ASSERT_TRUE(found[2].time_zone);
  EXPECT_EQ(found[2].time_zone->seconds_from_gmt(found[2].date), 0);
}

TEST_F(DetectedDates, TimestampsAreReadByTheIsoReadersAndZonedByTheDetector) {
  // The date comes from the ISO readers; the zone, which they do not give, from the detector.
  for (const auto& [text, offset] :
       {std::pair{"2012-09-27T09:29:12Z", 0}, std::pair{"2012-09-27T11:29:12+0200", 7200}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(R::DateParser::parse_date(text), pf::Date(kUtc));
    const auto zone = R::DateParser::parse_time_zone(text);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->seconds_from_gmt(pf::Date(kUtc)), offset);
    EXPECT_EQ(R::DateParser::parse_duration(text), 0.0);
    ASSERT_EQ(R::DateParser::match(text).size(), 1u);
    EXPECT_EQ(R::DateParser::match(text)[0].date, pf::Date(kUtc));
  }
}

TEST_F(DetectedDates, TextsWithoutADateGiveNothing) {
  for (const char* text : {"", "version 3.10", "room 101", "42", "phone 555-1234"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(R::DateParser::parse_date(text));
    EXPECT_FALSE(R::to_date(text));
    EXPECT_FALSE(R::nsdate(std::string_view(text)));
    EXPECT_TRUE(R::DateParser::match(text).empty());
    EXPECT_FALSE(R::DateParser::parse_time_zone(text));
    EXPECT_FALSE(R::to_timezone(text));
    EXPECT_FALSE(R::DateParser::parse_duration(text));
    EXPECT_FALSE(R::to_duration(text));
  }
}

TEST(DateParsing, ZonesFromTexts) {
  struct Case {
    const char* text;
    std::optional<int64_t> seconds;  // east of GMT; nothing: no zone
  } cases[] = {
      {"+0100", 3600},
      {"-0800", -28800},
      {"0530", 19800},
      {"-0530", -19800},
      {"GMT+0200", 7200},
      {"UTC", 0},
      {"GMT-5", -18000},
      {"GMT+123", 43200},
      {"at 14:00 -0130", -5400},
      {"2013", std::nullopt},  // 20:13 is beyond any zone
      {"back in 2013", std::nullopt},
      {"utc", std::nullopt},  // no pattern; no zone of that name
      {"Nowhere/Else", std::nullopt},
  };
  for (const auto& c : cases) {
    auto zone = R::nstimezone(std::string_view(c.text));
    if (!c.seconds) {
      EXPECT_FALSE(zone) << c.text;
      continue;
    }
    ASSERT_TRUE(zone) << c.text;
    EXPECT_EQ(zone->seconds_from_gmt(pf::Date(kUtc)), *c.seconds) << c.text;
  }
  auto paris = R::nstimezone(std::string_view("Europe/Paris"));
  ASSERT_TRUE(paris);
  EXPECT_EQ(paris->identifier(), "Europe/Paris");
  EXPECT_EQ(paris->seconds_from_gmt(pf::Date(kUtc)), 7200);  // summer time

  EXPECT_EQ(R::nstimezone(3600)->seconds_from_gmt(pf::Date(kUtc)), 3600);
  EXPECT_EQ(R::nstimezone(-18000)->seconds_from_gmt(pf::Date(kUtc)), -18000);
  EXPECT_FALSE(R::nstimezone(19 * 3600));
}
