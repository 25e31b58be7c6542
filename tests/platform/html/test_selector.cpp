/*
 * Parses one fixture page, runs selectors over it and compares the ids of the elements found,
 * joined with commas, with literal lists. A table covers selectors that are valid, a second list
 * those the parser must refuse, and further tests cover selection from inside an element, matching
 * and the quoting of text for use in a selector. Comparing joined ids checks the choice of
 * elements, their order and the lack of duplicates in a single string.
 */
#include <gtest/gtest.h>

#include "platform/html/Parser.h"
#include "platform/html/Selector.h"
#include "tests/platform/html/Fixtures.h"

namespace html = platform::html;

namespace {

// The ids of the selected elements (the tag name for one without), in the order given.
std::string ids(const html::NodeList& nodes) {
  // An empty list gives an empty string, which is how the tables below write "nothing matched".
  // Elements without an id show as their tag name, hence "html,head" in the row for "*".
  std::string out;
  for (const auto& n : nodes) {
    if (!out.empty()) out += ",";
    out += n->attribute("id").value_or(n->tag_name());
  }
  return out;
}

}  // namespace

class SelectorPage : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the page is parsed afresh every time
  // and the test that rewrites an href cannot disturb the others.
  html::NodeRef doc = html::parse_document(html_fixtures::read("selectors.html"));
};

TEST_F(SelectorPage, SelectsInDocumentOrder) {
  struct Case {
    const char* selector;
    const char* ids;
  } cases[] = {
      // type selectors, case-insensitive for HTML, the head included
      {"img", "i1,i2"},
      {"IMG", "i1,i2"},
      {"meta", "m1"},
      {"style", "s1"},
      {"foreignObject", "f1"},
      {"foreignobject", ""},
      {"*", "html,head,m1,s1,b,d1,p1,a1,p2,i1,i2,u1,l1,a2,l2,c1,l3,d2,a3,a4,g1,f1"},
      // class and id
      {".note", "d1"},
      {".Note", "d2"},
      {".item", "l1,l2,l3"},
      {"li.item.last", "l3"},
      {"#p2", "p2"},
      {"p#p2", "p2"},
      {"div#p2", ""},
      // attribute presence and values
      {"a[href]", "a1,a2,a3"},
      {"img[src]", "i1,i2"},
      {"[HREF]", "a1,a2,a3"},
      {"svg[viewBox]", "g1"},
      {"a[name=anchor]", "a4"},
      {"a[href=\"notes/Other Note.md\"]", "a3"},
      {"a[href^=\"http:\"]", "a1"},
      {"a[href^='http']", "a1,a2"},
      {"a[href^=\"\"]", ""},
      {"img[src$='.png']", "i1"},
      {"img[src$='.png' i]", "i1,i2"},
      {"a[href*=example]", "a1,a2"},
      {"a[href*=\"\"]", ""},
      {"[class~=item]", "l1,l2,l3"},
      {"[class~=\"item first\"]", ""},
      {"[class~=note]", "d1"},
      {"[lang|=en]", "u1"},
      {"[data-note='a \"quoted\" value']", "l3"},
      {"[data-kind=plain][class~=main]", "d1"},
      {"[title=\"Example site\"]", "a1"},
      {"[title=\"example SITE\" i]", "a1"},
      // combinators
      {"div a", "a1,a2,a3,a4"},
      {"div > a", "a3,a4"},
      {"ul > li > a", "a2"},
      {"body   p a", "a1"},
      {"div>p>img", "i1,i2"},
      {"li + li", "l2,l3"},
      {"#l1 ~ li", "l2,l3"},
      {"p + ul", "u1"},
      {"div p", "p1,p2"},
      {"html > p", ""},
      // selector lists keep document order and give each element once
      {"code, a[href^='http:'], #d1", "d1,a1,c1"},
      {"li, .item", "l1,l2,l3"},
      // escapes
      {"#\\70 2", "p2"},
      {"[class~=\"it\\65m\"]", "l1,l2,l3"},
  };
  // In the escape rows the CSS text is #\70 2: hex 70 is "p" and the space only ends the escape,
  // so the id is "p2". In it\65m, hex 65 is "e" and "m" is no hex digit, so no space is needed to
  // read "item". An empty operand to ^= or *= matches nothing, although every string begins with
  // the empty one.
  for (const auto& c : cases)
    EXPECT_EQ(ids(doc->select(c.selector)), c.ids) << c.selector;
}

TEST_F(SelectorPage, InvalidSelectorsGiveNothing) {
  for (const char* bad : {"",
                          "   ",
                          "a[",
                          "a[href",
                          "a[href=",
                          "a[href=\"x]",
                          "a[href~x]",
                          "p >",
                          "> p",
                          "p,",
                          ",p",
                          "p,,a",
                          "a:hover",
                          "::before",
                          "#",
                          ".",
                          "#1a",
                          "a[href=1]",
                          "svg|rect",
                          "p !a",
                          "a[href='x' q]",
                          "[=x]",
                          "a[href=\"line\nbreak\"]"}) {
    EXPECT_TRUE(doc->select(bad).empty()) << bad;
    // An empty result alone would not prove a refusal, since a valid selector such as div#p2 finds
    // nothing either; parse must also return no value.
    EXPECT_FALSE(html::Selector::parse(bad).has_value()) << bad;
  }
}

TEST_F(SelectorPage, ScopedSelectionMatchingAndFirst) {
  auto d1 = doc->select_first("#d1");
  // An assertion that ends the test, because d1 is dereferenced from here on.
  ASSERT_TRUE(d1);
  // Descendants of the scope only, but combinators may look above it.
  EXPECT_EQ(ids(d1->select("a")), "a1,a2");
  EXPECT_EQ(ids(d1->select("body a")), "a1,a2");
  // d1 is itself a div, as the match of div.note shows, yet it is not part of its own result.
  EXPECT_EQ(ids(d1->select("div")), "");
  EXPECT_EQ(doc->select_first(".item")->attribute("id"), std::optional<std::string>("l1"));
  EXPECT_EQ(doc->select_first("nothing"), nullptr);
  EXPECT_TRUE(d1->matches("div.note"));
  EXPECT_FALSE(d1->matches("p"));
  EXPECT_FALSE(d1->matches("a["));
  EXPECT_FALSE(doc->matches("*"));  // the document node is no element
  // The selected nodes are live: a change shows in the document.
  for (const auto& a : doc->select("a[href^='http:']"))
    a->set_attribute("href", "changed");
  EXPECT_EQ(doc->select_first("#a1")->attribute("href"), std::optional<std::string>("changed"));
}

TEST(CssString, QuotesAnyTextIntoOneString) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://x", "\"http://x\""}, {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},       {"line\nbreak\t", "\"line\\a break\\9 \""},
      {"\x7f", "\"\\7f \""},        {"é]", "\"é]\""},
  };
  // The space after a hex escape is needed: in "line\a break" the "b" is a hex digit too, and
  // without the space the escape would read as \ab.
  for (const auto& c : cases)
    EXPECT_EQ(html::css_string(c.in), c.out) << c.in;
  // Whatever the value holds, the selector built from it selects exactly the values that begin
  // with it.
  auto doc = html::parse_document(
      "<a id=x href='http://h/\"]'>1</a><a id=y href='http://h/'>2</a>"
      "<a id=z href='http://h/&quot;], a'>3</a><a id=w href='a\\b\nc'>4</a>");
  for (const char* prefix : {"http://h/\"]", "http://h/\"], a", "a\\b\nc", "http://h/"}) {
    std::string expected;
    for (const auto& a : doc->select("a")) {
      if (a->attribute("href")->starts_with(prefix)) {
        if (!expected.empty()) expected += ",";
        expected += *a->attribute("id");
      }
    }
    EXPECT_EQ(ids(doc->select("a[href^=" + html::css_string(prefix) + "]")), expected) << prefix;
  }
}
