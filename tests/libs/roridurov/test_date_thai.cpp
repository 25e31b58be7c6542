// Texts that must read and write alike whatever the user's locale: this executable runs under a
// Thai locale (pinned), whose calendar counts Buddhist years.
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/DateParser.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "platform/foundation/Locale.h"
#include "tests/libs/roridurov/DateSupport.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;

TEST(DatesUnderAThaiLocale, TheProcessRunsInAThaiLocale) {
  EXPECT_EQ(pf::Locale::current().identifier(), "th_TH");
  EXPECT_EQ(pf::Calendar::current().identifier(), "buddhist");
  EXPECT_EQ(pf::TimeZone::default_zone().identifier(), "Europe/Berlin");
}

TEST(DatesUnderAThaiLocale, FallbackPatternsReadGregorianYears) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"2012-09-27T09:29:12", 1348738152.0},
      {"2012-09-27T11:29:12+0200", 1348738152.0},
      {"2012-09-27T09:29:12.345", 1348738152.345},
      {"2012-09-27T04:29:12.5-0500", 1348738152.5},
  };
  for (const auto& c : cases) {
    auto date = R::DateParser::iso8601(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_NEAR(date->seconds_since_1970(), c.expected, 1e-6) << c.text;
  }
}

TEST(DatesUnderAThaiLocale, NamedFormatsWriteGregorianYearsAndTemplatesKeepTheLocale) {
  const pf::Date moment(1348738152.345);
  EXPECT_EQ(R::string_with_format(moment, pf::Symbol("iso8601")), "2012-09-27 11:29:12.345");
  EXPECT_EQ(R::string_with_format(moment, pf::Symbol("universal")), "2012-09-27T11:29:12");
  // What callers give keeps the user's locale and calendar.
  EXPECT_NE(R::string_with_format(moment, "yyyy").find("2555"), std::string::npos);
  EXPECT_EQ(R::year(moment), 2555);
}
