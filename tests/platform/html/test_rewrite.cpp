// The one-pass rewrite of a body must write exactly what the tree route writes (parse, change the
// tree, serialise), and take exactly the texts the parser's direct road takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/Parser.h"
#include "platform/html/ParserPaths.h"
#include "platform/html/Rewrite.h"
#include "platform/html/Serializer.h"
#include "tests/platform/html/Fixtures.h"

namespace html = platform::html;

namespace {

// Changes of the kind the page filters make: link targets and image sources rewritten, a mark
// added at the end of each code element from its text.
html::BodyRewrite sample_rewrite() {
  html::BodyRewrite rewrite;
  rewrite.attributes = [](std::string_view tag, std::vector<html::Attribute>& attributes) {
    for (auto& a : attributes) {
      if (tag == "a" && a.name == "href") a.value = "file:///base/" + a.value + "?&\"";
      if (tag == "img" && a.name == "src") a.value += "\xC2\xA0<>";
    }
    if (tag == "code") attributes.push_back({"data-seen", "yes & \"no\""});
  };
  rewrite.collect_text_of = "code";
  rewrite.append = [](std::string_view text) {
    return "<span class=\"chip\">" + html::escape_text(text) + "</span>";
  };
  return rewrite;
}

// The same changes made to the tree, in the order the filters make them.
std::string through_the_tree(const std::string& text, bool changed) {
  html::NodeRef document = html::parse_document(text);
  if (changed) {
    for (const auto& a : document->select("a[href]"))
      a->set_attribute("href", "file:///base/" + *a->attribute("href") + "?&\"");
    for (const auto& img : document->select("img[src]"))
      img->set_attribute("src", *img->attribute("src") + "\xC2\xA0<>");
    for (const auto& code : document->select("code")) {
      code->set_attribute("data-seen", "yes & \"no\"");
      const std::string chip =
          "<span class=\"chip\">" + html::escape_text(code->text_content()) + "</span>";
      html::NodeRef parsed = html::parse_document(chip);
      for (const auto& child : parsed->body()->children())
        code->append_child(child->clone());
    }
  }
  return document->body()->inner_html();
}

// Whether the rewrite took the text; it must take what the direct road takes, and write what the
// tree route writes.
bool rewrite_agrees(const std::string& text) {
  const bool direct = html::detail::parse_well_formed(text) != nullptr;
  const auto plain = html::rewrite_body(text);
  const auto changed = html::rewrite_body(text, sample_rewrite());
  EXPECT_EQ(plain.has_value(), direct) << "for: " << text;
  EXPECT_EQ(changed.has_value(), direct) << "for: " << text;
  if (!plain || !changed) return false;
  EXPECT_EQ(*plain, through_the_tree(text, false)) << "for: " << text;
  EXPECT_EQ(*changed, through_the_tree(text, true)) << "for: " << text;
  return true;
}

}  // namespace

TEST(BodyRewrite, RenderedMarkupIsWrittenAsTheTreeRouteWritesIt) {
  for (const auto& text : html_fixtures::rendered_markup())
    EXPECT_TRUE(rewrite_agrees(text)) << "not taken: " << text;
  const std::vector<std::string> more{
      "<pre>\n\nkept line feed</pre><pre><code>\n\nnot doubled</code></pre>",
      "<pre><!-- c -->\n\ntext</pre><pre>\n</pre>",
      "<p>\xC2\xA0 nbsp &amp; &lt; &gt; \" ' text</p>",
      "<a href=\"a&amp;b &quot;c&quot;\" title='x'>t</a><img src=\"\" alt=\"\xC2\xA0\">",
      "<code>a<code>b</code>c</code><p><code></code></p>",
      "<code>x <em>y</em> <!-- z --> w</code>",
      "<p>a</p></p><p>b",
  };
  for (const auto& text : more)
    EXPECT_TRUE(rewrite_agrees(text)) << "not taken: " << text;
}

TEST(BodyRewrite, RefusesWhatTheDirectRoadRefuses) {
  for (const std::string text :
       {"<p>a<table>b</table>", "<script>x</script>", "<p>&copy;</p>", "<foo>unknown</foo>",
       "<p a=1>unquoted</p>", "<em>a<strong>b</em>c</strong>"}) {
    EXPECT_FALSE(html::rewrite_body(text).has_value()) << text;
    EXPECT_FALSE(rewrite_agrees(text));
  }
  EXPECT_FALSE(rewrite_agrees(html_fixtures::read("malformed.html")));
}

TEST(BodyRewrite, RandomMarkupIsWrittenAsTheTreeRouteWritesIt) {
  const int taken = html_fixtures::random_markup_agreeing(
      28, [](const std::string& text) { return rewrite_agrees(text); });
  EXPECT_GT(taken, 200);
}
