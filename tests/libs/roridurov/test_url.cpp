/*
 * Checks how texts become URLs, first for plain characters and then for text objects that remember
 * their result. A table covers absolute, relative and unusable texts with and without a base. The
 * later tests call the same text object repeatedly, so the order of calls matters: the first
 * success fixes the URL until the characters change. URL and file URL are remembered separately,
 * and a failure leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/Foundation.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

// Relative texts follow the usual resolution rules: page.html replaces index.html in the base, and
// ../up.html climbs from docs/a/ to docs/. An absolute text ignores its base, and a base does not
// rescue a text with a blank.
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
    // Stays empty when the row has no base, which is how the call is told to resolve the text on
    // its own.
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
  // A value that already is a URL passes through as the same object, without a copy.
  EXPECT_EQ(&RoridUrov::nsurl(url), &url);
}

// A text object remembers the URL it made: the first call's URL, whatever base a later call gives.
TEST(UrlFromText, ATextObjectRemembersItsFirstUrlAndIgnoresALaterBase) {
  const auto docs = pf::Url::from_string("https://example.org/docs/");
  const auto other = pf::Url::from_string("https://other.org/x/");
  auto text = pf::StringObject::make("page.html");
  const auto first = RoridUrov::nsurl(*text, docs);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->absolute_string(), "https://example.org/docs/page.html");
  EXPECT_EQ(RoridUrov::nsurl(*text, other), first) << "the very URL made the first time";
  EXPECT_EQ(RoridUrov::nsurl(*text), first);

  // Another object with the same characters makes its own, against its own base.
  auto twin = pf::StringObject::make("page.html");
  // Memory belongs to the object and not to its characters; otherwise the twin would receive the
  // docs URL.
  const auto own = RoridUrov::nsurl(*twin, other);
  ASSERT_TRUE(own);
  EXPECT_NE(own, first);
  EXPECT_EQ(own->absolute_string(), "https://other.org/x/page.html");

  // The file URL is remembered apart from the URL.
  const std::string folder = radodora::testing::fixture_folder("memo");
  // The trailing slash makes the folder itself the base. Without it, a relative name would replace
  // the folder's last path part.
  const auto file = RoridUrov::fileurl(*text, pf::Url::file_url(folder + "/"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->absolute_string(), "file://" + folder + "/page.html");
  EXPECT_EQ(RoridUrov::fileurl(*text), file);
  EXPECT_EQ(RoridUrov::nsurl(*text), first);
}

// A text whose characters changed is not given the URL of its former characters.
TEST(UrlFromText, ATextObjectWhoseCharactersChangedGetsTheUrlOfItsNewText) {
  auto text = pf::StringObject::make("https://example.org/old");
  const auto old_url = RoridUrov::nsurl(*text);
  const auto old_file = RoridUrov::fileurl(*text);
  ASSERT_TRUE(old_url);
  ASSERT_TRUE(old_file);
  text->set_string("https://example.org/new");
  const auto new_url = RoridUrov::nsurl(*text);
  ASSERT_TRUE(new_url);
  EXPECT_EQ(new_url->absolute_string(), "https://example.org/new");
  // Replacing the remembered URL must not alter or free one that a caller still holds.
  EXPECT_EQ(old_url->absolute_string(), "https://example.org/old") << "a URL handed out stays";
  EXPECT_EQ(RoridUrov::nsurl(*text), new_url) << "the new URL is remembered in its place";
  // A change of characters outdates both memories, not just the one that was asked for first.
  EXPECT_NE(RoridUrov::fileurl(*text)->absolute_string(), old_file->absolute_string());
  // Changing the text in place must be noticed just as replacing it is.
  text->append_string("er");
  EXPECT_EQ(RoridUrov::nsurl(*text)->absolute_string(), "https://example.org/newer");
}

// A text that is no URL answers nothing each time, and remembers nothing.
TEST(UrlFromText, ATextObjectThatIsNoUrlAnswersNothingEachTimeAndRemembersNothing) {
  auto text = pf::StringObject::make("has a blank");
  EXPECT_EQ(RoridUrov::nsurl(*text), nullptr);
  // Tried again with a base, because a remembered failure could not be told from a fresh one by
  // the first call alone.
  EXPECT_EQ(RoridUrov::nsurl(*text, pf::Url::from_string("https://example.org/")), nullptr);
  text->set_string("has-no-blank");
  // This base must be used, as no URL has been made for the object yet.
  const auto url = RoridUrov::nsurl(*text, pf::Url::from_string("https://example.org/a/"));
  ASSERT_TRUE(url) << "the earlier failures left nothing behind";
  EXPECT_EQ(url->absolute_string(), "https://example.org/a/has-no-blank");
  auto empty = pf::StringObject::make("");
  EXPECT_EQ(RoridUrov::fileurl(*empty), nullptr);
}
