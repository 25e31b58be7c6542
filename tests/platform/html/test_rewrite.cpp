// The one-pass rewrite of a body must write exactly what the tree route writes (parse, change the
// tree, serialise), and take exactly the texts the parser's direct road takes.
#include <gtest/gtest.h>

#include <random>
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

using html_fixtures::filler;

// The body gumbo's tree of the text serialises to.
std::string gumbos_body(const std::string& text) {
  return html::detail::parse_with_html5_parser(text)->body()->inner_html();
}

}  // namespace

TEST(BodyRewrite, PlainTextCheckHoldsAtEveryOffsetOfAScanBlock) {
  // Text is checked in blocks, so every character the road must refuse (or take) is tried at each
  // offset of a block, with the text ending right after it or some way on.
  struct Case {
    std::string bytes;
    bool taken;
  };
  const std::vector<Case> cases{
      {"~", true},
      {"\n", true},
      {"\t", true},
      {"\f", true},
      {"\r", false},
      {std::string(1, '\0'), false},
      // Controls and noncharacters: parse errors the standard keeps as they stand.
      {"\x01", true},
      {"\x1F", true},
      {"\x7F", true},
      {"\x0B\x01\x7F", true},
      {"\x01\r", false},  // a carriage return or NUL right after one
      {std::string("\x1F\0", 2), false},
      {"\xC3\xA9", true},              // é
      {"\xC2\xA0", true},              // no-break space
      {"\xE2\x82\xAC\xC3\xA9", true},  // two encoded characters in a row
      {"\xF0\x9F\x98\x80", true},      // outside the basic plane
      {"\xEF\xB7\xB0", true},          // U+FDF0, just past the noncharacters
      {"\xC2\x80", true},             // C1 controls
      {"\xC2\x9F", true},
      {"\xC3\xA9\xC2\x85", true},  // a C1 control right after a character
      {"\xC2\x85\x01", true},       // a C0 control right after a C1 control
      {"\xC2\x85\r", false},        // a carriage return right after one
      {"\xC3\xA9\r", false},        // or after a character
      {"\xEF\xB7\x90", true},       // U+FDD0 and U+FDEF, noncharacters
      {"\xEF\xB7\xAF", true},
      {"\xEF\xBF\xBE", true},  // U+FFFE, U+1FFFF
      {"\xF0\x9F\xBF\xBF", true},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xC0\xAF", false},          // overlong
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // a continuation byte alone
      {"\xE2\x82", false},          // a character cut short
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    for (size_t offset = 0; offset <= 34; ++offset) {
      for (size_t tail = 0; tail <= 17; ++tail) {
        for (const std::string& around : {std::string(), std::string("p")}) {
          const std::string open = around.empty() ? "" : "<" + around + ">";
          const std::string close = around.empty() ? "" : "</" + around + ">";
          const std::string text = open + filler(offset) + c.bytes + filler(tail) + close;
          ASSERT_EQ(html::detail::parse_well_formed(text) != nullptr, c.taken) << text;
          ASSERT_EQ(rewrite_agrees(text), c.taken) << text;
        }
      }
    }
  }
}

TEST(BodyRewrite, EscapesAtEveryOffsetOfABlockAreWrittenAsGumbosTreeSerialises) {
  // The writer copies text and attribute values a block at a time and stops at what may start an
  // escape: each such character, decoded from a reference or as it stands, at every offset of a
  // block, the text ending right after it or some way on.
  const std::vector<std::string> pieces{"&amp;", "&lt;",     "&gt;",     "&quot;",
                                        "'",     "\xC2\xA0", "\xC2\xA9", "\xC2\xA0\xC2\xA0",
                                        ">",     "& "};
  for (const std::string& piece : pieces) {
    for (size_t offset = 0; offset <= 34; ++offset) {
      for (size_t tail = 0; tail <= 17; ++tail) {
        const std::string run = filler(offset) + piece + filler(tail);
        const std::string text = "<p title=\"" + run + "\">" + run + "</p>" + run;
        ASSERT_TRUE(rewrite_agrees(text)) << text;
        ASSERT_EQ(*html::rewrite_body(text), gumbos_body(text)) << text;
      }
    }
  }
}

TEST(BodyRewrite, GeneratedTextRunsAreWrittenAsGumbosTreeSerialises) {
  // Runs of text of every length, around tags, escapes and encoded characters, so that the places
  // where the road stops in a run (markup, references, the end) fall at every offset of a scan
  // block; a character the road cannot take now and then. The plain rewrite is held against gumbo's
  // tree itself, the changed one against the tree route.
  const std::vector<std::string> specials{"&amp;",
                                          "&lt;",
                                          "&gt;",
                                          "&quot;",
                                          "& ",
                                          "&;",
                                          "< ",
                                          "<=",
                                          ">",
                                          "\"",
                                          "'",
                                          "\xC2\xA0",
                                          "\xC2\xA9",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "\n",
                                          "\t",
                                          "\f",
                                          "  \n  ",
                                          "\x01",
                                          "\x7F",
                                          "\xC2\x85",
                                          "\xEF\xBF\xBE"};
  const std::vector<std::string> tags{"<p>",
                                      "</p>",
                                      "<em>",
                                      "</em>",
                                      "<code>",
                                      "</code>",
                                      "<pre>\n",
                                      "</pre>",
                                      "<a href=\"x&amp;y\xC2\xA0&quot;z\">",
                                      "</a>",
                                      "<br>",
                                      "<!-- c & d -->",
                                      "<img src=\"a &lt; b\" alt=\"&quot;&amp;\">",
                                      "<span title='it&amp;s'>",
                                      "</span>"};
  const std::vector<std::string> refused{"\r", std::string(1, '\0'), "\xED\xA0\x80", "\x80"};
  std::mt19937 random(61017);
  std::uniform_int_distribution<size_t> run_length(0, 40);
  std::uniform_int_distribution<int> kind(0, 99);
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    bool has_refused = false;
    for (int n = std::uniform_int_distribution<int>(1, 16)(random); n > 0; --n) {
      text += filler(run_length(random));
      const int k = kind(random);
      if (k < 55) {
        text += specials[random() % specials.size()];
      } else if (k < 99) {
        text += tags[random() % tags.size()];
      } else {
        text += refused[random() % refused.size()];
        has_refused = true;
      }
    }
    text += filler(run_length(random));
    if (has_refused) {
      EXPECT_FALSE(html::rewrite_body(text).has_value()) << text;
    }
    if (!rewrite_agrees(text)) continue;
    ++taken;
    EXPECT_EQ(*html::rewrite_body(text), gumbos_body(text)) << text;
  }
  // The mix must exercise the rewrite, not only its refusals.
  EXPECT_GT(taken, 1500);
}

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
        "<p a=1>unquoted</p>", "<em>a<strong>b</em>c</strong>",
        // Unknown names that share a known one's first eight or sixteen bytes, or its first
        // letters.
        "<blockquotes>x</blockquotes>", "<figcaptionsubtext>x</figcaptionsubtext>",
        "<figcaption1234567>x</figcaption1234567>", "<tablex>x</tablex>", "<sp>x</sp>"}) {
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
