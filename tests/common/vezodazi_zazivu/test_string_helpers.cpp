/*
 * Checks the small text helpers for versions, CSS sizes, file names and addresses, and the builder
 * of link texts, mostly by running tables of inputs against expected answers. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/categories/Hyperlink.h"
#include "common/vezodazi_zazivu/categories/StringHelpers.h"

namespace pf = platform::foundation;
using namespace Categories;

// The gate is no numeric comparison: "10.12" passes but the higher "10.15" does not, and "11.0"
// passes but "11" does not.
TEST(StringHelpers, AppkitGate) {
  for (const char* yes : {"11.0", "10.12", "10.12.2", "10.9"})
    EXPECT_TRUE(is_appkit(yes)) << yes;
  for (const char* no : {"11", "11.0.0", "10.15", "", " 11.0"})
    EXPECT_FALSE(is_appkit(no)) << no;
}

TEST(StringHelpers, CssSizes) {
  // Units and keywords are matched with their case, so "Auto" gets a "px" like a bare number. The
  // empty text stays empty, a lone space does not.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"12", "12px"},     {"0.5", "0.5px"},   {"12px", "12px"},   {"50%", "50%"},
               {"1.5em", "1.5em"}, {"2rem", "2rem"},   {"auto", "auto"},   {"inherit", "inherit"},
               {"", ""},           {"Auto", "Autopx"}, {"10PX", "10PXpx"}, {" ", " px"}};
  for (const auto& c : cases)
    EXPECT_EQ(as_css_size(c.in), c.out) << c.in;
}

TEST(StringHelpers, NamesReducedToWordCharacters) {
  // Without a second argument the unwanted characters are dropped, not replaced.
  EXPECT_EQ(replace_non_alphanumeric("a-Z_0.9 /:?*\u00E9\u6F22"), "a-Z_0.9\u00E9\u6F22");
  EXPECT_EQ(replace_non_alphanumeric("a b/c", "+"), "a+b+c");
  // Outer spaces go first, then folders, line by line, and what is left is replaced character by
  // character: ": " gives two underscores, the emoji one.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  My Note: plan?.md  ", "My_Note__plan_.md"},
      {"C:\\Users\\x\\a b.txt", "a_b.txt"},
      {"/home/u/notes/a.md", "a.md"},
      {"/home/u/notes/", ""},
      {"/a/one.md\n/b/two.md", "one.md_two.md"},
      {"\U0001F600.md", "_.md"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sanitize_filename(c.in), c.out) << c.in;
}

TEST(StringHelpers, Urls) {
  EXPECT_EQ(expand_url("img/a.png", "/notes/"), "/notes/img/a.png");
  EXPECT_EQ(expand_url("/img/a.png", "/notes/"), "/img/a.png");
  EXPECT_EQ(expand_url("https://x.org/a.png", "/notes/"), "https://x.org/a.png");
  EXPECT_EQ(expand_url("", "/notes/"), "");
  for (const char* yes : {"//cdn/x.js", "https://x", "x-app://y"})
    EXPECT_TRUE(is_absolute_url(yes)) << yes;
  // A scheme alone is not enough: "mailto:" lacks the two slashes.
  for (const char* no : {"mailto:a@b.org", "./a.png", "a.png", ""})
    EXPECT_FALSE(is_absolute_url(no)) << no;
}

TEST(Hyperlink, CarriesTheAddressColourAndUnderlineOverEveryCharacter) {
  const auto url = pf::Url::from_string("https://x.org/help?a=1").value();
  const pf::AttributedString link = hyperlink_from_string("Read h\u00E9re \U0001F600", url);
  EXPECT_EQ(link.string(), "Read h\u00E9re \U0001F600");
  // Length counts UTF-16 units: ten for the text up to the last space and two for the emoji.
  ASSERT_EQ(link.length(), 12);
  for (int64_t i = 0; i < link.length(); ++i) {
    const pf::Dictionary a = link.attributes_at(i);
    EXPECT_EQ(a.get(pf::kLinkAttribute), pf::Value("https://x.org/help?a=1"));
    EXPECT_EQ(a.get(pf::kForegroundColorAttribute), pf::color_value(0, 0, 1, 1));
    EXPECT_EQ(a.get(pf::kUnderlineStyleAttribute), pf::Value(1));
  }
  // One past the end answers with no attributes instead of failing.
  EXPECT_TRUE(link.attributes_at(12).empty());
  const pf::AttributedString empty = hyperlink_from_string("", url);
  EXPECT_TRUE(empty.runs().empty());
}
