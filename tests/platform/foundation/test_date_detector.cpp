// The English date detector: what it finds, where, and what it leaves alone.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateDetector.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TextRanges.h"

namespace date_detector_tests {
namespace {

namespace pf = platform::foundation;

// Dereferences the lookup unchecked: `name` has to be a zone identifier that exists.
pf::TimeZone zone(const char* name) {
  return *pf::TimeZone::named(name);
}

// A wall-clock time in a zone.
pf::Date at(const char* zone_name, int year, int month, int day, int hour = 0, int minute = 0,
            int second = 0) {
  // The calendar reads fields leniently, so a mistyped expectation such as day 32 would roll into
  // the next month instead of failing here.
  return *pf::Calendar::gregorian(zone(zone_name))
              .date_from_components({.year = year,
                                     .month = month,
                                     .day = day,
                                     .hour = hour,
                                     .minute = minute,
                                     .second = second});
}

// Wednesday 17 June 2026, 10:30 in Berlin (summer time, 08:30 UTC).
const pf::Date kReference = at("Europe/Berlin", 2026, 6, 17, 10, 30);

// Names its zone itself, so expectations written with it stay the same instants when a test
// changes the default zone.
pf::Date berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return at("Europe/Berlin", year, month, day, hour, minute, second);
}

// The text a match covers, cut by its UTF-16 range.
std::string covered(std::string_view text, const pf::DateMatch& m) {
  // Match ranges count UTF-16 units while the texts are UTF-8, so the cut is made in UTF-16 and
  // converted back. `substr` throws when the location is past the end but silently shortens a
  // length that is too long, so this helper alone doesn't prove that a range fits the text.
  const std::u16string units = pf::text::utf16(text);
  return pf::text::utf8(std::u16string_view(units).substr(m.location, m.length));
}

class DateDetectorTest : public ::testing::Test {
 protected:
  // The detector takes the zone of its dates from the default zone and the order of numeric dates
  // from the current locale. Both are pinned so that results don't depend on the machine.
  void SetUp() override {
    pf::TimeZone::set_default(zone("Europe/Berlin"));
    pf::Locale::set_current_for_testing("en_US");
  }
  void TearDown() override {
    pf::TimeZone::set_default(std::nullopt);
    pf::Locale::set_current_for_testing(std::nullopt);
    // Runs even when an ASSERT leaves a test early, so a reference date set there can't leak into
    // the next test.
    pf::DateDetector::set_reference_date_for_testing(std::nullopt);
  }
  // Passes the reference explicitly, which keeps words such as "tomorrow" independent of the
  // clock. Each call uses a new detector, built after the test has chosen its locale and zone.
  std::vector<pf::DateMatch> detect(std::string_view text) {
    return pf::DateDetector().matches(text, kReference);
  }
};

TEST_F(DateDetectorTest, EachFormFoundWithItsDateZoneDurationAndRange) {
  // Week days count from Wednesday the 17th. A bare "wednesday" is today, "next Wednesday" is the
  // 24th and "last Wednesday" the 10th; "next Monday" is simply the coming one, the 22nd. A time
  // of day without a date stays on today even when it has passed: "9am" is 09:00 on the 17th
  // although the reference is 10:30.
  struct Case {
    const char* text;
    // A leading "on", "at" or "in" before a date or time is left out, as in "on 2026-12-03". It is
    // kept where it belongs to the expression ("in 3 days") or joins two parts ("tomorrow at
    // 9am").
    const char* covers;  // the part of the text the match covers
    // A day without a time stands for its local midnight, and a month without a day for its first.
    // Counts of days or longer drop the time of day, while counts of hours and minutes keep it:
    // "in 2 hours" is 12:30.
    pf::Date date;
    // Abbreviations keep their fixed offset even in June: "4pm EST" is 16:00 + 5 h = 21:00 UTC. A
    // region follows the date instead, so "America/New_York" is 4 hours behind in the same month.
    // Empty when the text names no zone, and the time is then read in the default one.
    std::optional<int> zone_offset = std::nullopt;  // seconds east of GMT of the zone named
    // Zero for a match that isn't a span. A start without am or pm borrows it from the end if it
    // then still comes first: "between 2 and 3pm" starts at 14:00. In "from 10 to 2pm" 22:00 would
    // come after the end, so the start is 10:00 and the span 4 hours. "from 10pm to 2am" runs past
    // midnight, also 4 hours.
    double duration = 0;
  } cases[] = {
      // Dates with month names and numerals
      {"due December 3, 2026.", "December 3, 2026", berlin(2026, 12, 3)},
      {"3 Dec 2026", "3 Dec 2026", berlin(2026, 12, 3)},
      {"on 2026-12-03", "2026-12-03", berlin(2026, 12, 3)},
      {"12/03/2026", "12/03/2026", berlin(2026, 12, 3)},  // month first in the United States
      {"12-03-2026", "12-03-2026", berlin(2026, 12, 3)},
      {"03.12.2026", "03.12.2026", berlin(2026, 12, 3)},  // dots: always day first
      {"12/03/26", "12/03/26", berlin(2026, 12, 3)},
      {"12-03-99", "12-03-99", berlin(1999, 12, 3)},  // within 80 years before
      {"2026/12/03", "2026/12/03", berlin(2026, 12, 3)},
      {"Dec. 3rd", "Dec. 3rd", berlin(2026, 12, 3)},  // no year: this year
      {"the 3rd of December 2026", "the 3rd of December 2026", berlin(2026, 12, 3)},
      {"21st of Feb", "21st of Feb", berlin(2026, 2, 21)},
      {"May 5", "May 5", berlin(2026, 5, 5)},
      {"in December 2026", "December 2026", berlin(2026, 12, 1)},
      {"Friday, December 4, 2026", "Friday, December 4, 2026", berlin(2026, 12, 4)},
      {"Sat 5 Dec 2026", "Sat 5 Dec 2026", berlin(2026, 12, 5)},
      {"February 29, 2028", "February 29, 2028", berlin(2028, 2, 29)},
      // Week days, from Wednesday
      {"Friday", "Friday", berlin(2026, 6, 19)},
      {"see you wednesday", "wednesday", berlin(2026, 6, 17)},  // today counts
      {"this Friday", "this Friday", berlin(2026, 6, 19)},
      {"next Monday", "next Monday", berlin(2026, 6, 22)},
      {"next Wednesday", "next Wednesday", berlin(2026, 6, 24)},
      {"next Thu.", "next Thu.", berlin(2026, 6, 18)},
      {"last Tuesday", "last Tuesday", berlin(2026, 6, 16)},
      {"last Wednesday", "last Wednesday", berlin(2026, 6, 10)},
      // Relative days and times
      {"today", "today", berlin(2026, 6, 17)},
      {"Tomorrow", "Tomorrow", berlin(2026, 6, 18)},
      {"yesterday", "yesterday", berlin(2026, 6, 16)},
      {"the day after tomorrow", "the day after tomorrow", berlin(2026, 6, 19)},
      {"the day before yesterday", "the day before yesterday", berlin(2026, 6, 15)},
      {"in 3 days", "in 3 days", berlin(2026, 6, 20)},
      {"in three weeks", "in three weeks", berlin(2026, 7, 8)},
      {"2 weeks ago", "2 weeks ago", berlin(2026, 6, 3)},
      {"a month ago", "a month ago", berlin(2026, 5, 17)},
      {"in a year", "in a year", berlin(2027, 6, 17)},
      {"10 days from now", "10 days from now", berlin(2026, 6, 27)},
      {"next week", "next week", berlin(2026, 6, 24)},
      {"last month", "last month", berlin(2026, 5, 17)},
      {"in 2 hours", "in 2 hours", kReference.adding(7200)},
      {"30 minutes ago", "30 minutes ago", kReference.adding(-1800)},
      {"an hour from now", "an hour from now", kReference.adding(3600)},
      // Times of day: today
      {"9am", "9am", berlin(2026, 6, 17, 9)},
      {"9:30 pm", "9:30 pm", berlin(2026, 6, 17, 21, 30)},
      {"at 9.30pm", "9.30pm", berlin(2026, 6, 17, 21, 30)},
      {"10 a.m.", "10 a.m.", berlin(2026, 6, 17, 10)},
      {"21:15", "21:15", berlin(2026, 6, 17, 21, 15)},
      {"07:05:09", "07:05:09", berlin(2026, 6, 17, 7, 5, 9)},
      {"noon", "noon", berlin(2026, 6, 17, 12)},
      {"at 12 noon", "12 noon", berlin(2026, 6, 17, 12)},
      {"midnight", "midnight", berlin(2026, 6, 17)},
      {"12am", "12am", berlin(2026, 6, 17, 0)},
      {"12pm", "12pm", berlin(2026, 6, 17, 12)},
      {"at nine in the morning", "nine in the morning", berlin(2026, 6, 17, 9)},
      {"5 in the afternoon", "5 in the afternoon", berlin(2026, 6, 17, 17)},
      {"11 at night", "11 at night", berlin(2026, 6, 17, 23)},
      {"9 o'clock", "9 o'clock", berlin(2026, 6, 17, 9)},
      {"ten o\u2019clock pm", "ten o\u2019clock pm", berlin(2026, 6, 17, 22)},
      {"9\u202fAM", "9\u202fAM", berlin(2026, 6, 17, 9)},  // as ICU writes it
      // A date with a time
      {"tomorrow at 9am", "tomorrow at 9am", berlin(2026, 6, 18, 9)},
      {"tomorrow at nine", "tomorrow at nine", berlin(2026, 6, 18, 9)},
      {"Friday at 15", "Friday at 15", berlin(2026, 6, 19, 15)},
      {"tomorrow noon", "tomorrow noon", berlin(2026, 6, 18, 12)},
      {"9am tomorrow", "9am tomorrow", berlin(2026, 6, 18, 9)},
      {"at 10 tomorrow", "10 tomorrow", berlin(2026, 6, 18, 10)},
      {"3pm on Friday", "3pm on Friday", berlin(2026, 6, 19, 15)},
      {"December 3, 2026 at 10:00", "December 3, 2026 at 10:00", berlin(2026, 12, 3, 10)},
      {"December 3, 10:00", "December 3, 10:00", berlin(2026, 12, 3, 10)},
      {"2026-12-03 18:45", "2026-12-03 18:45", berlin(2026, 12, 3, 18, 45)},
      {"2026-12-03T10:00:00", "2026-12-03T10:00:00", berlin(2026, 12, 3, 10)},
      // A zone after a time
      {"10:00 UTC", "10:00 UTC", at("UTC", 2026, 6, 17, 10), 0},
      {"3pm GMT+2", "3pm GMT+2", at("UTC", 2026, 6, 17, 13), 7200},
      {"9:00 CET", "9:00 CET", at("UTC", 2026, 6, 17, 8), 3600},
      {"4pm EST", "4pm EST", at("UTC", 2026, 6, 17, 21), -18000},
      {"10:00 +0530", "10:00 +0530", at("UTC", 2026, 6, 17, 4, 30), 19800},
      {"9:00 America/New_York", "9:00 America/New_York", at("UTC", 2026, 6, 17, 13), -14400},
      {"2026-12-03T10:00:00Z", "2026-12-03T10:00:00Z", at("UTC", 2026, 12, 3, 10), 0},
      {"2026-12-03T10:00:00-05:00", "2026-12-03T10:00:00-05:00", at("UTC", 2026, 12, 3, 15),
       -18000},
      {"tomorrow at 10:00 UTC", "tomorrow at 10:00 UTC", at("UTC", 2026, 6, 18, 10), 0},
      // Spans: the start, and the duration in seconds
      {"from 9 to 11am", "from 9 to 11am", berlin(2026, 6, 17, 9), std::nullopt, 7200},
      {"10:00-11:30", "10:00-11:30", berlin(2026, 6, 17, 10), std::nullopt, 5400},
      {"10:00 \u2013 11:30", "10:00 \u2013 11:30", berlin(2026, 6, 17, 10), std::nullopt, 5400},
      {"9-11am", "9-11am", berlin(2026, 6, 17, 9), std::nullopt, 7200},
      {"from 10 to 2pm", "from 10 to 2pm", berlin(2026, 6, 17, 10), std::nullopt, 4 * 3600},
      {"11am-1", "11am-1", berlin(2026, 6, 17, 11), std::nullopt, 2 * 3600},
      {"between 2 and 3pm", "between 2 and 3pm", berlin(2026, 6, 17, 14), std::nullopt, 3600},
      {"from 10pm to 2am", "from 10pm to 2am", berlin(2026, 6, 17, 22), std::nullopt, 4 * 3600},
      {"tomorrow from 9 to 11am", "tomorrow from 9 to 11am", berlin(2026, 6, 18, 9), std::nullopt,
       7200},
      {"3-5pm on Friday", "3-5pm on Friday", berlin(2026, 6, 19, 15), std::nullopt, 7200},
      {"from 9 to 5pm UTC", "from 9 to 5pm UTC", at("UTC", 2026, 6, 17, 9), 0, 8 * 3600},
      {"next Friday 3pm for two hours", "next Friday 3pm for two hours", berlin(2026, 6, 19, 15),
       std::nullopt, 7200},
      {"at 3pm for half an hour", "3pm for half an hour", berlin(2026, 6, 17, 15), std::nullopt,
       1800},
      {"10:00 for 1.5 hours", "10:00 for 1.5 hours", berlin(2026, 6, 17, 10), std::nullopt, 5400},
      {"9am for 2 hours and 30 minutes", "9am for 2 hours and 30 minutes", berlin(2026, 6, 17, 9),
       std::nullopt, 9000},
      {"9am for 2 hours and more", "9am for 2 hours", berlin(2026, 6, 17, 9), std::nullopt, 7200},
  };
  for (const auto& c : cases) {
    // Adds the row's text to any failure below; without it a failure in the loop wouldn't say
    // which row it came from.
    SCOPED_TRACE(c.text);
    const auto found = detect(c.text);
    // Has to be an ASSERT because `found[0]` follows. It ends the whole test, so rows after the
    // first one with a wrong count aren't checked.
    ASSERT_EQ(found.size(), 1u);
    const auto& m = found[0];
    EXPECT_EQ(covered(c.text, m), c.covers);
    EXPECT_EQ(m.date, c.date) << m.date.iso8601() << " instead of " << c.date.iso8601();
    // Both sides must agree on having a zone before either is dereferenced.
    ASSERT_EQ(m.time_zone.has_value(), c.zone_offset.has_value());
    if (c.zone_offset) {
      // The offset is asked for at the date of the match, since a region's offset changes during
      // the year.
      EXPECT_EQ(m.time_zone->seconds_from_gmt(m.date), *c.zone_offset);
    }
    EXPECT_EQ(m.duration, c.duration);
  }
}

TEST_F(DateDetectorTest, TextsThatHoldNoDateGiveNoMatch) {
  // Many of these sit one step from a form that is found: "from 9 to 11" lacks the "am", "12:3" a
  // second minute digit, and "3th" has the wrong ending. Impossible days are refused, not rolled
  // over as the calendar would do: "February 30, 2026" doesn't become 2 March. A date inside a
  // longer run, as in "build 2026-12-03-1", doesn't count either.
  for (const char* text : {
           "",
           "version 3.10",
           "room 101",
           "42",
           "3.14159",
           "phone 555-1234",
           "192.168.1.1",
           "10.0.0.1",
           "back in 2026",  // a year alone is not a date
           "1/2 cup",
           "score 3-4",
           "page 12",
           "May I help?",
           "we march on",
           "in a minute",  // figures of speech
           "the sun sat low",
           "v2026-12-03",
           "13/12/2026",  // no thirteenth month
           "12/32/2026",
           "February 30, 2026",
           "25:00",
           "13pm",
           "Psalm 23:1",
           "12:3",
           "9kg",
           "3rd",
           "at 9",  // an hour alone needs a day or a meridiem
           "at 9 people",
           "from 9 to 11",
           "in 2020",
           "10:00:00:00",
           "1.2.2026.3",
           "build 2026-12-03-1",
           "the 3th of May",
       }) {
    const auto found = detect(text);
    // The streamed message is evaluated only when the expectation fails, so `front()` isn't called
    // on an empty list.
    EXPECT_TRUE(found.empty()) << "\"" << text << "\" gave \"" << covered(text, found.front())
                               << "\"";
  }
}

TEST_F(DateDetectorTest, MatchesComeInTextOrderWithUtf16Ranges) {
  // The party popper is two UTF-16 units, "é" one.
  const std::string text =
      "\xF0\x9F\x8E\x89 Caf\xC3\xA9 tomorrow at noon, then Friday 3pm\xE2\x80\x93"
      "5pm; version 3.10 and 2026-12-03.";
  const auto found = detect(text);
  ASSERT_EQ(found.size(), 3u);
  // The emoji takes units 0 and 1, a blank 2, "Café" 3 to 6 and another blank 7, so "tomorrow"
  // starts at 8. Counted in UTF-8 bytes it would start at 11.
  EXPECT_EQ(found[0].location, 8u);
  EXPECT_EQ(found[0].length, 16u);
  EXPECT_EQ(covered(text, found[0]), "tomorrow at noon");
  EXPECT_EQ(found[0].date, berlin(2026, 6, 18, 12));
  EXPECT_EQ(covered(text, found[1]),
            "Friday 3pm\xE2\x80\x93"
            "5pm");
  EXPECT_EQ(found[1].date, berlin(2026, 6, 19, 15));
  // The dash is three bytes but one unit, and "Friday" applies to the whole span: 15:00 to 17:00
  // is 7200 seconds.
  EXPECT_EQ(found[1].duration, 7200);
  EXPECT_EQ(covered(text, found[2]), "2026-12-03");
  EXPECT_EQ(found[2].date, berlin(2026, 12, 3));
  // Bytes that are not UTF-8 count as the text's UTF-16 form has them: one U+FFFD for the cut
  // sequence "\xE2\x80", one for the stray "\xFF".
  const auto broken = detect("\xE2\x80\xFF today");
  ASSERT_EQ(broken.size(), 1u);
  // Two replacement characters and a blank come before "today". Decoding the broken bytes
  // differently from `utf16` would shift this location.
  EXPECT_EQ(broken[0].location, 3u);
  EXPECT_EQ(broken[0].length, 5u);
}

TEST_F(DateDetectorTest, AMatchStaysOnItsLine) {
  auto found = detect("Friday\n9 people came");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].date, berlin(2026, 6, 19));
  found = detect("tomorrow at\n9am");
  ASSERT_EQ(found.size(), 2u);
  // The line break keeps the day and the time apart. The first match is plain midnight of the
  // 18th, and the second falls back to today, not tomorrow.
  EXPECT_EQ(found[0].date, berlin(2026, 6, 18));
  EXPECT_EQ(found[1].date, berlin(2026, 6, 17, 9));
}

TEST_F(DateDetectorTest, NumericDatesFollowTheLocalesOrderOfMonthAndDay) {
  struct Case {
    const char* locale;
    const char* text;
    std::optional<pf::Date> date;
  } cases[] = {
      {"en_US", "12/03/2026", berlin(2026, 12, 3)},
      {"en_GB", "12/03/2026", berlin(2026, 3, 12)},
      {"fr_FR", "12-03-2026", berlin(2026, 3, 12)},
      {"en_GB", "03.12.2026", berlin(2026, 12, 3)},
      {"en_US", "03.12.2026", berlin(2026, 12, 3)},  // dots are day first everywhere
      {"en_GB", "12/13/2026", std::nullopt},
      {"en_US", "13/12/2026", std::nullopt},  // no swapping to make it fit
      {"en_GB", "2026-12-03", berlin(2026, 12, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.text);
    // Must come before `detect`, which builds its detector and reads the text under the locale
    // current at that moment.
    pf::Locale::set_current_for_testing(c.locale);
    const auto found = detect(c.text);
    if (!c.date) {
      EXPECT_TRUE(found.empty());
      // An empty expected date means no match at all, so there is no `found[0]` to look at.
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].date, *c.date);
  }
}

TEST_F(DateDetectorTest, RelativeDatesCountFromTheReferenceInTheDefaultZone) {
  pf::DateDetector::set_reference_date_for_testing(kReference);
  // Called without a reference argument, so the date set above is used in place of the present
  // time.
  auto found = pf::DateDetector().matches("tomorrow at 9am");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].date, berlin(2026, 6, 18, 9));
  // 08:30 UTC is already the evening in Tokyo: tomorrow there is the 18th too, at 9 Tokyo time.
  pf::TimeZone::set_default(zone("Asia/Tokyo"));
  found = pf::DateDetector().matches("tomorrow at 9am");
  ASSERT_EQ(found.size(), 1u);
  // At the reference it is 17:30 on the 17th in Tokyo. The day agrees with Berlin's but the
  // instant doesn't: 9:00 in Tokyo is midnight UTC, seven hours before 9:00 in Berlin.
  EXPECT_EQ(found[0].date, at("Asia/Tokyo", 2026, 6, 18, 9));
  // Late in the evening of the 16th in Honolulu: tomorrow is the 17th.
  pf::TimeZone::set_default(zone("Pacific/Honolulu"));
  found = pf::DateDetector().matches("tomorrow");
  ASSERT_EQ(found.size(), 1u);
  // Honolulu is 10 hours behind UTC, so the reference is 22:30 on the 16th there.
  EXPECT_EQ(found[0].date, at("Pacific/Honolulu", 2026, 6, 17));
  // A day whose clocks go forward: 02:30 does not exist in Berlin on 29 March 2026.
  pf::TimeZone::set_default(zone("Europe/Berlin"));
  found = pf::DateDetector().matches("March 29, 2026 from 1:30 to 3:30");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].date, berlin(2026, 3, 29, 1, 30));
  // 01:30 in winter time is 00:30 UTC and 03:30 in summer time is 01:30 UTC. Subtracting the clock
  // readings would give 7200.
  EXPECT_EQ(found[0].duration, 3600);  // one hour passes between the two wall-clock times
  // Without a reference set, relative dates count from now.
  pf::DateDetector::set_reference_date_for_testing(std::nullopt);
  // The detector reads the clock itself at some moment between this reading and the one in the
  // last line, so its result is held between two bounds and not compared with one value.
  const pf::Date before = pf::Date::now();
  found = pf::DateDetector().matches("in 2 hours");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_GE(found[0].date, before.adding(7200));
  EXPECT_LE(found[0].date, pf::Date::now().adding(7200));
}

TEST_F(DateDetectorTest, LongRepetitiveTextsAreScannedToTheEnd) {
  EXPECT_TRUE(pf::DateDetector::is_available());
  // Many matches: every one found, at its own place, past the tokens the scan has let go.
  std::string text;
  const std::string unit = "on 2026-12-03 at 10:00, ";
  for (int i = 0; i < 5000; ++i)
    text += unit;
  const auto found = detect(text);
  ASSERT_EQ(found.size(), 5000u);
  // The count above covers every match; this looks closely at a sample, indices 0, 997, 1994 and
  // so on up to 4985.
  for (size_t i = 0; i < found.size(); i += 997) {
    // The unit is 24 ASCII characters, so bytes and UTF-16 units coincide, and the 3 skips "on ".
    // Match 997 starts at 997 * 24 + 3 = 23931.
    EXPECT_EQ(found[i].location, i * unit.size() + 3);
    EXPECT_EQ(found[i].date, berlin(2026, 12, 3, 10));
  }
  // Near-dates without end, long numbers and words, and bytes that are not UTF-8: nothing.
  std::string hostile;
  // Each repetition begins several forms that break off: too many colons, a 32nd day, and hours
  // joined by "to" without am or pm.
  for (int i = 0; i < 2000; ++i)
    hostile += "12:12:12:12:12 Dec 32 from 9 to 9 to 9 at ";
  hostile += std::string(100000, '7') + " " + std::string(100000, 'x') + " \xFF\xFE 99/99/9999";
  EXPECT_TRUE(detect(hostile).empty());
}

TEST_F(DateDetectorTest, MatchesOfAnyTextAreOrderedDisjointAndInsideIt) {
  // A soup of dates, near-dates, punctuation, other scripts and broken UTF-8.
  std::vector<std::string> fragments;
  const std::string all =
      "tomorrow|at|9|am|pm|:|30|from|to|-|\xE2\x80\x93|Dec|.|3rd|2026|/|12|UTC|+|0200|in|days|"
      "ago|for|hours|Friday|next|noon|the|of|\n|,|\xF0\x9F\x8E\x89|\xC3\xA9t\xC3\xA9|\xFF|"
      "\xE2\x80|Europe|Berlin|_|T|Z|a|m|o|'|clock|5|00";
  for (size_t begin = 0, bar; begin <= all.size(); begin = bar + 1) {
    // After the last bar `find` returns `npos`, which is capped to the text's size. The final
    // fragment is still taken, and `begin` then becomes size + 1, which ends the loop.
    bar = std::min(all.find('|', begin), all.size());
    fragments.push_back(all.substr(begin, bar - begin));
  }
  // The fixed seed repeats the same texts on every run with one standard library. Another library
  // may map the generator's numbers to different picks, so a failing text is best taken from the
  // printed message.
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  // A blank follows about half of the fragments, so the same pieces come out joined and apart,
  // such as "9am" and "9 am".
  std::bernoulli_distribution blank(0.5);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int n = 0; n < 60; ++n) {
      text += fragments[pick(random)];
      if (blank(random)) text += ' ';
    }
    // The bound is in UTF-16 units like the ranges; the byte length would be too generous for
    // texts with accents or emoji.
    const size_t units = pf::text::utf16(text).size();
    size_t end = 0;
    for (const auto& m : detect(text)) {
      // `end` is where the previous match stopped. Equality is allowed, so two matches may touch
      // but not overlap, and this one comparison checks the order as well.
      EXPECT_GE(m.location, end) << text;
      EXPECT_GT(m.length, 0u) << text;
      EXPECT_LE(m.location + m.length, units) << text;
      end = m.location + m.length;
    }
  }
}

}  // namespace
}  // namespace date_detector_tests
