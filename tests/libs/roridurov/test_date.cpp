/*
 * Checks how one fixed instant is written as text under different styles, locales and time zones,
 * and how zones are looked up by name. The fixture sets the process-wide locale and default zone
 * through one helper and clears both after each test, so the rows of a table can switch them
 * freely. Texts pass through a helper that evens out ICU's spaces before they are compared. The
 * zone test stands outside the fixture and restores the default zone itself.
 */
#include <gtest/gtest.h>

#include "libs/roridurov/all/RoridUrov.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "libs/roridurov/osx/Constants.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"

namespace pf = platform::foundation;
using pf::DateFormatterStyle;
using pf::Value;

namespace {

// 27 September 2012, 11:29:12 UTC.
const pf::Date kInstant(1348745352.0);

// ICU writes a narrow no-break space before the day period; compare on plain spaces.
std::string plain(std::string s) {
  // Both spaces take several bytes in UTF-8 (three for U+202F, two for U+00A0), so the whole
  // sequence is replaced by one blank. Each pass removes one occurrence, and the search ends at
  // npos.
  for (const std::string nbsp : {"\u202f", "\u00a0"})
    for (size_t at; (at = s.find(nbsp)) != std::string::npos;)
      s.replace(at, nbsp.size(), " ");
  return s;
}

}  // namespace

class DateText : public ::testing::Test {
 protected:
  void TearDown() override {
    pf::Locale::set_current_for_testing(std::nullopt);
    pf::TimeZone::set_default(std::nullopt);
  }
  static void use(const char* locale, const char* zone) {
    pf::Locale::set_current_for_testing(locale);
    // An unknown name gives an empty optional, which would put the system's zone in force instead
    // of failing here, so the names in the tables must be exact.
    pf::TimeZone::set_default(pf::TimeZone::named(zone));
  }
};

TEST_F(DateText, AFixedInstantInTheMediumStyleOfTheUsersLocaleAndZone) {
  struct Case {
    const char* locale;
    const char* zone;
    DateFormatterStyle date, time;
    const char* expected;
  } cases[] = {
      {"en_US", "UTC", DateFormatterStyle::Medium, DateFormatterStyle::Medium,
       "Sep 27, 2012, 11:29:12 AM"},
      {"de_DE", "UTC", DateFormatterStyle::Medium, DateFormatterStyle::Medium,
       "27.09.2012, 11:29:12"},
      {"de_DE", "Europe/Berlin", DateFormatterStyle::Medium, DateFormatterStyle::Medium,
       "27.09.2012, 13:29:12"},
      {"en_US", "America/New_York", DateFormatterStyle::Medium, DateFormatterStyle::None,
       "Sep 27, 2012"},
      {"en_US", "UTC", DateFormatterStyle::None, DateFormatterStyle::Short, "11:29 AM"},
      {"en_US", "UTC", DateFormatterStyle::None, DateFormatterStyle::None, ""},
  };
  for (const auto& c : cases) {
    use(c.locale, c.zone);
    EXPECT_EQ(plain(RoridUrov::string_with_style(kInstant, c.date, c.time)), c.expected)
        << c.locale << " " << c.zone;
  }
  use("en_US", "UTC");
  EXPECT_EQ(plain(RoridUrov::string_with_style(kInstant)), "Sep 27, 2012");  // the defaults
}

TEST_F(DateText, StylesByNameOrNumber) {
  use("en_US", "UTC");
  const std::string medium_both = RoridUrov::string_with_style(kInstant, DateFormatterStyle::Medium,
                                                               DateFormatterStyle::Medium);
  EXPECT_EQ(
      RoridUrov::string_with_style(kInstant, Value::symbol("medium"), Value::symbol("medium")),
      medium_both);
  EXPECT_EQ(RoridUrov::string_with_style(kInstant, Value(2), Value(2)), medium_both);
  EXPECT_EQ(RoridUrov::string_with_style(kInstant, Value::symbol("no"), Value::symbol("none")), "");

  struct Case {
    const char* name;
    int64_t value;
  } table[] = {{"no", 0}, {"none", 0}, {"short", 1}, {"medium", 2}, {"long", 3}, {"full", 4}};
  for (const auto& c : table) {
    EXPECT_EQ(RoridUrov::nsdatestyle(pf::Symbol(c.name)), c.value) << c.name;
    EXPECT_EQ(RoridUrov::nsdateformatterstyle(pf::Symbol(c.name)), c.value) << c.name;
  }
  try {
    RoridUrov::nsdatestyle(pf::Symbol("brief"));
    FAIL() << "no error";
  } catch (const RoridUrovNotFoundException& e) {
    EXPECT_STREQ(e.what(), ":brief");
  }
  // The styles end at 4, so 5 is the first number out of range.
  EXPECT_THROW(RoridUrov::string_with_style(kInstant, Value(5), Value(0)), std::invalid_argument);
  // A style may be given as a symbol but not as text: the symbol medium is accepted above, the
  // string is refused.
  EXPECT_THROW(RoridUrov::string_with_style(kInstant, Value("medium"), Value(0)),
               std::invalid_argument);
}

TEST(TimeZones, NamesAndOffsets) {
  EXPECT_FALSE(pf::TimeZone::named("Not/AZone"));
  EXPECT_FALSE(pf::TimeZone::named(""));
  auto berlin = pf::TimeZone::named("Europe/Berlin");
  ASSERT_TRUE(berlin);
  EXPECT_EQ(berlin->seconds_from_gmt(kInstant), 7200);                // summer time
  EXPECT_EQ(berlin->seconds_from_gmt(pf::Date(1356998400.0)), 3600);  // 1 January 2013
  pf::TimeZone::set_default(pf::TimeZone::named("Asia/Tokyo"));
  EXPECT_EQ(pf::TimeZone::default_zone().identifier(), "Asia/Tokyo");
  // This test has no fixture to tidy up, so Tokyo must be cleared here or it would stay the
  // default zone for later tests.
  pf::TimeZone::set_default(std::nullopt);
  EXPECT_EQ(pf::TimeZone::default_zone(), pf::TimeZone::system_zone());
}
