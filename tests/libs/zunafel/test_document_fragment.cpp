/*
 * Checks how HTML text becomes a fragment and goes back to text. Parsing builds a whole document,
 * serialising writes only what its body holds, and searching covers everything, head included.
 * Pipeline::parse sits in front and turns text or missing values into fragments.
 */
#include <gtest/gtest.h>

#include "libs/zunafel/DocumentFragment.h"
#include "libs/zunafel/Pipeline.h"

namespace pf = platform::foundation;
using Zunafel::DocumentFragment;
using Zunafel::Pipeline;

// The parser moves leading style, script, meta, link and title elements into the head, so they
// vanish from the output, while a style after the first paragraph stays in the body. A frameset
// page has no body and gives "".
TEST(DocumentFragment, ParsesAWholeDocumentAndSerialisesTheBody) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<p>a &amp; b</p>\n", "<p>a &amp; b</p>\n"},
      {"<style>p{}</style><p>x</p>", "<p>x</p>"},
      {"<script>s()</script><meta charset=utf-8><link rel=x><title>t</title>\n<p>x</p>",
       "<p>x</p>"},
      {"<!DOCTYPE html><!-- lead -->\n\n  <p>x</p>", "<p>x</p>"},
      {"<p>x</p><style>p{}</style>", "<p>x</p><style>p{}</style>"},
      {"<td>cell</td>", "cell"},  // parsed as a document, not in the context of a table
      {"<frameset><frame></frameset>", ""},
  };
  for (const auto& c : cases) {
    auto f = DocumentFragment::parse(c.in);
    EXPECT_EQ(f->to_html(), c.out) << c.in;
    EXPECT_EQ(f->to_s(), f->to_html()) << c.in;
  }
}

TEST(DocumentFragment, CssSearchesTheWholeDocumentWithLiveNodes) {
  auto f = DocumentFragment::parse("<style>a{}</style><meta name=m><p><a href=x>1</a></p>");
  EXPECT_EQ(f->css("style").size(), 1u);
  EXPECT_EQ(f->css("meta[name=m]").size(), 1u);
  EXPECT_EQ(f->document()->name(), "#document");
  // Empty, malformed and unsupported selectors give an empty list instead of an error.
  for (const char* bad : {"", "a[", "a:first-child", "<p>"})
    EXPECT_TRUE(f->css(bad).empty()) << bad;
  // The search returns the document's own nodes, so this edit shows up in the serialised text.
  f->css("a[href]")[0]->set_attribute("href", "y");
  EXPECT_EQ(f->to_html(), "<p><a href=\"y\">1</a></p>");
}

TEST(DocumentFragment, PipelineParseTurnsTextAndMissingValuesIntoFragments) {
  for (const pf::Value& missing : {pf::Value(), pf::Value(false)}) {
    auto f = DocumentFragment::from_value(Pipeline::parse(missing));
    ASSERT_TRUE(f) << missing.inspect();
    EXPECT_EQ(f->to_html(), "");
  }
  auto parsed = DocumentFragment::from_value(Pipeline::parse(pf::Value("<b>x</b>")));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->to_html(), "<b>x</b>");
  // A fragment, or any other value, comes back unchanged.
  EXPECT_EQ(DocumentFragment::from_value(Pipeline::parse(pf::Value(parsed))), parsed);
  EXPECT_EQ(Pipeline::parse(pf::Value(42)), pf::Value(42));
  EXPECT_EQ(DocumentFragment::from_value(pf::Value("text")), nullptr);
}
