#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/Foundation.h"

namespace pf = platform::foundation;

TEST(UrlFromText, LinksOfThePreferencesWindow) {
  struct Case {
    const char* text;
    const char* base;
    const char* expected;  // nullptr: no URL
  } cases[] = {
      {"https://example.org/help?x=1#top", nullptr, "https://example.org/help?x=1#top"},
      {"mailto:someone@example.org", nullptr, "mailto:someone@example.org"},
      {"page.html", "https://example.org/docs/index.html", "https://example.org/docs/page.html"},
      {"../up.html", "https://example.org/docs/a/", "https://example.org/docs/up.html"},
      {"https://other.org/", "https://example.org/", "https://other.org/"},
      {"has a blank", nullptr, nullptr},
      {"has a blank", "https://example.org/", nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::optional<pf::Url> base;
    if (c.base) base = pf::Url::from_string(c.base);
    auto url = RoridUrov::nsurl(c.text, base);
    if (!c.expected) {
      EXPECT_FALSE(url) << c.text;
      continue;
    }
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->absolute_string(), c.expected);
    // Asking again gives the same URL.
    EXPECT_EQ(RoridUrov::nsurl(c.text, base), url);
  }
  const pf::Url url = *pf::Url::from_string("https://example.org/");
  EXPECT_EQ(&RoridUrov::nsurl(url), &url);
}
