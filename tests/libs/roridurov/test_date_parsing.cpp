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

TEST(DateParsing, NaturalLanguageFindsNothingHere) {
  for (const char* text :
       {"tomorrow at nine", "next Friday 3pm for two hours", "2012-09-27T09:29:12Z"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(R::DateParser::match(text).empty());
    EXPECT_FALSE(R::DateParser::parse_time_zone(text));
    EXPECT_FALSE(R::to_timezone(text));
    EXPECT_FALSE(R::DateParser::parse_duration(text));
    EXPECT_FALSE(R::to_duration(text));
  }
  EXPECT_FALSE(R::DateParser::parse_date("tomorrow at nine"));
  EXPECT_FALSE(R::to_date("tomorrow at nine"));
  EXPECT_FALSE(R::nsdate(std::string_view("tomorrow at nine")));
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
