/*
 * Checks that ISO 8601 texts are read as the right moments whatever zone or locale the process
 * has. The shared case table goes through the general entry point, then single patterns are tried
 * for what they must refuse. The formatters behind them are cached by thread and pattern, and a
 * separate probe program repeats the check under other environments.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <thread>

#include "libs/kamuvet/core/Time.h"
#include "tests/libs/kamuvet/IsoCases.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using Kamuvet::Time;

TEST(IsoTime, TheFourFormsAndTheRouting) {
  for (const auto& c : kamuvet_testing::iso_cases()) {
    SCOPED_TRACE(c.text);
    auto parsed = Time::iso8601(c.text);
    // A text with no expected seconds must be refused. The assertion also guards the dereference
    // below, which needs a parsed value.
    ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
    if (c.seconds) {
      EXPECT_DOUBLE_EQ(parsed->seconds_since_1970(), *c.seconds);
    }
  }
  // Each form on its own reads only its own pattern.
  EXPECT_TRUE(Time::iso8601_zulu("2012-04-13T13:13:05Z"));
  EXPECT_FALSE(Time::iso8601_zulu("2012-04-13T13:13:05.250Z"));
  EXPECT_FALSE(Time::iso8601_zulu("2012-04-13T13:13:05"));  // the pattern's Z left out
  EXPECT_TRUE(Time::iso8601_with_fractional_seconds_and_timesone("2012-04-13T13:13:05.250+02:00"));
  EXPECT_FALSE(Time::iso8601_with_timezone("2012-04-13T13:13:05.250+02:00"));
}

TEST(IsoTime, TheDefaultZoneOfTheProcessChangesNothing) {
  // If the final Z were ignored and the text read as Tokyo time, nine hours ahead, the result
  // would be 32400 seconds too small.
  pf::TimeZone::set_default(pf::TimeZone::named("Asia/Tokyo"));
  EXPECT_DOUBLE_EQ(Time::iso8601("2012-04-13T13:13:05Z")->seconds_since_1970(), 1334322785.0);
  // The default zone belongs to the whole process, so the override is taken back for the tests
  // that follow.
  pf::TimeZone::set_default(std::nullopt);
}

TEST(IsoTime, OneFormatterPerThreadAndPattern) {
  const std::string pattern = "yyyy-MM-dd'T'HH:mm:ss'Z'";
  pf::DateFormatter* here = &Time::cached_date_formatter(pattern);
  EXPECT_EQ(&Time::cached_date_formatter(pattern), here);
  EXPECT_NE(&Time::cached_date_formatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ"), here);
  pf::DateFormatter* there = nullptr;
  bool parsed_there = false;
  std::thread([&] {
    there = &Time::cached_date_formatter(pattern);
    parsed_there = Time::iso8601_zulu("2012-04-13T13:13:05Z").has_value();
  }).join();
  // Only the address is used, as the thread has ended. The formatter at here is still alive, so
  // another one cannot have had the same address by reuse.
  EXPECT_NE(there, here);
  EXPECT_TRUE(parsed_there);
  EXPECT_EQ(here->locale().identifier(), "en_US_POSIX");
  EXPECT_EQ(here->calendar(), "gregorian");
  EXPECT_EQ(here->time_zone().identifier(), "UTC");
}

// The same moments in processes of their own, with the zone pinned far from UTC, and then in a
// Thai locale (Buddhist calendar by default) as well.
TEST(IsoTime, TheSameMomentsWithThePinnedZoneAndUnderAThaiLocale) {
  struct Case {
    const char* tz;
    const char* lang;  // nothing: the tests' own C locale
    bool thai;
  } cases[] = {{"Pacific/Kiritimati", nullptr, false},
               {"America/St_Johns", nullptr, false},
               {"Asia/Bangkok", "th_TH.UTF-8", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + (c.lang ? c.lang : "C"));
    // Zone and locale are given to a child process through its environment, so this process keeps
    // its own.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", c.tz);
    if (c.lang) {
      // LC_ALL and LC_TIME take precedence over LANG and would hide the Thai locale.
      env.remove("LC_ALL");
      env.remove("LC_TIME");
      env.insert("LANG", c.lang);
    }
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + "/kamuvet_probe", {"iso"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const std::string out = probe.readAllStandardOutput().toStdString();
    // The probe names the zone it really runs in; without this check, agreement could come from a
    // zone that was never applied.
    EXPECT_NE(out.find(std::string("zone ") + c.tz), std::string::npos) << out;
    if (c.thai) {
      // The probe's locale is Thai, and a formatter left in it reads "2012" as a Buddhist year.
      EXPECT_NE(out.find("locale th"), std::string::npos) << out;
      EXPECT_NE(out.find("user locale reads another year"), std::string::npos) << out;
    }
    EXPECT_NE(out.find("all moments agree"), std::string::npos) << out;
  }
}
