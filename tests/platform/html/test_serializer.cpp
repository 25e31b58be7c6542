/*
 * Builds trees by parsing or by hand, writes them out as HTML and compares the text with literals,
 * a fixture or a slower reference. The escaping functions are held to a byte-by-byte version over
 * many alignments. The other tests fix where escaping applies, which elements get an end tag, and
 * what must be written so that parsing the output again gives the same output.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Parser.h"
#include "platform/html/Serializer.h"
#include "tests/platform/html/Fixtures.h"

namespace html = platform::html;

namespace {

std::string body_html(const std::string& source) {
  auto doc = html::parse_document(source);
  auto body = doc->body();
  // The marker keeps a document without a body, as a frameset gives, apart from one whose body is
  // empty.
  return body ? body->inner_html() : std::string("<no body>");
}

// The escapes written one byte at a time, as the serialiser's rules state them.
std::string escaped_bytewise(std::string_view s, bool attribute) {
  std::string out;
  // A no-break space is the two bytes C2 A0, so a match consumes both; without the extra step the
  // A0 would be copied after the entity. The length check lets a C2 at the very end through
  // unchanged. Quotes are escaped only in attributes, angle brackets only in text.
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') {
      out += "&nbsp;";
      ++i;
    } else if (attribute && c == '"') {
      out += "&quot;";
    } else if (!attribute && c == '<') {
      out += "&lt;";
    } else if (!attribute && c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

using html_fixtures::filler;

}  // namespace

TEST(Serializer, EscapesAtEveryOffsetOfAScanBlock) {
  // The text is scanned in blocks: each byte that may start an escape, alone or after another one
  // in the same or the next block, at every offset of a block, and at the very end of the text.
  const std::vector<std::string> pieces{"&",        "<",        ">",    "\"",           "'",
                                        "\xC2\xA0", "\xC2\xA9", "\xC2", "\xE2\x80\x9C", "\xA0"};
  // Some pieces only resemble an escape: C2 A9 shares its first byte with the no-break space, and
  // C2 or A0 may stand alone. With no gap, C2 followed by C2 A0 must give the lone byte and then
  // the entity.
  for (const std::string& first : pieces) {
    for (const std::string& second : {std::string(), std::string("&"), std::string("\xC2\xA0")}) {
      for (size_t offset = 0; offset <= 34; ++offset) {
        // The gaps 15, 16 and 17 put the second piece just before, at and just after a distance of
        // sixteen bytes from the end of the first.
        for (size_t gap : {0, 1, 7, 15, 16, 17}) {
          for (size_t tail = 0; tail <= 17; ++tail) {
            const std::string text = filler(offset) + first + filler(gap) + second + filler(tail);
            // Stops at the first mismatch; these loops make over a hundred thousand texts, and a
            // single error could otherwise print thousands of failures.
            ASSERT_EQ(html::escape_text(text), escaped_bytewise(text, false)) << text;
            ASSERT_EQ(html::escape_attribute_value(text), escaped_bytewise(text, true)) << text;
          }
        }
      }
    }
  }
}

TEST(Serializer, EscapesOfTextAndAttributes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &amp; b &lt; c &gt; d", "a &amp; b &lt; c &gt; d"},
      {"non\xC2\xA0"
       "breaking",
       "non&nbsp;breaking"},
      {"&nbsp;&copy;&#x41;",
       "&nbsp;\xC2\xA9"
       "A"},
      {"\"quotes\" and 'apostrophes'", "\"quotes\" and 'apostrophes'"},
      {"<p title='a \"q\" &amp; <b> \xC2\xA0>'>x</p>",
       "<p title=\"a &quot;q&quot; &amp; <b> &nbsp;>\">x</p>"},
      {"<p title=\"it's\">x</p>", "<p title=\"it's\">x</p>"},
      {"<p><!-- note & <b> --></p>", "<p><!-- note & <b> --></p>"},
      {"<p class=a class=b id=x>dup</p>", "<p class=\"a\" id=\"x\">dup</p>"},
      {"<input disabled value=\"\">", "<input disabled=\"\" value=\"\">"},
  };
  // Inputs are parsed first, so entities are decoded and then written anew: &copy; comes back as
  // its raw bytes and &#x41; as "A", while the no-break space regains its name. The first of two
  // equal attributes wins, and one without a value is written with an empty one.
  for (const auto& c : cases)
    EXPECT_EQ(body_html(c.in), c.out) << c.in;
}

TEST(Serializer, VoidElementsHaveNoEndTagAndOthersAlwaysDo) {
  const char* voids[] = {"area",  "base",  "basefont", "bgsound", "br",     "col",  "embed",
                         "frame", "hr",    "img",      "input",   "keygen", "link", "menuitem",
                         "meta",  "param", "source",   "track",   "wbr"};
  for (const char* tag : voids) {
    // Built directly because the parser ignores tags such as frame and col inside a body.
    auto e = html::Node::create_element(tag, {{"id", "v"}});
    EXPECT_EQ(e->outer_html(), std::string("<") + tag + " id=\"v\">") << tag;
  }
  // The end tag is written even for p, td and li, where HTML would allow leaving it out.
  for (const char* tag : {"div", "span", "p", "a", "video", "td", "li"}) {
    auto e = html::Node::create_element(tag);
    EXPECT_EQ(e->outer_html(), std::string("<") + tag + "></" + tag + ">") << tag;
  }
  // An SVG element is not void even under a void name.
  auto svg_img = html::Node::create_element("img", {}, html::Namespace::Svg);
  EXPECT_EQ(svg_img->outer_html(), "<img></img>");
  EXPECT_EQ(body_html("<p>a<br>b<img src=x.png></p><hr>"), "<p>a<br>b<img src=\"x.png\"></p><hr>");
}

TEST(Serializer, RawTextElementsKeepTheirText) {
  for (const char* tag : {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"}) {
    auto e = html::Node::create_element(tag);
    e->append_child(html::Node::create_text("a < b && c > \"d\"\xC2\xA0"));
    // The text holds each character that escaping would change, the no-break space included, and
    // all must come out untouched.
    EXPECT_EQ(e->outer_html(), std::string("<") + tag + ">a < b && c > \"d\"\xC2\xA0</" + tag + ">")
        << tag;
  }
  // The same text one level further down is escaped again.
  auto style = html::Node::create_element("style");
  auto inner = html::Node::create_element("b");
  inner->append_child(html::Node::create_text("<x>"));
  style->append_child(inner);
  EXPECT_EQ(style->outer_html(), "<style><b>&lt;x&gt;</b></style>");
  // The parser reads the content of xmp as plain text, so "&amp;" is five characters here.
  // Escaping it would give "&amp;amp;" and grow with every round trip.
  EXPECT_EQ(body_html("<xmp><b>&amp;</b></xmp>"), "<xmp><b>&amp;</b></xmp>");
  EXPECT_EQ(body_html("<p>x</p><script>if (a<b) x='</p>';</script>"),
            "<p>x</p><script>if (a<b) x='</p>';</script>");
}

TEST(Serializer, ReparsedOutputKeepsNoscriptTextAndLeadingLineBreaks) {
  // The parser reads noscript content as markup, so its text is escaped like any other.
  EXPECT_EQ(body_html("<p>x</p><noscript>&lt;img src=x onerror=alert(1)&gt;</noscript>"),
            "<p>x</p><noscript>&lt;img src=x onerror=alert(1)&gt;</noscript>");
  // The parser drops the first line break of pre, textarea and listing; one is written back.
  EXPECT_EQ(body_html("<pre>\n\nkept</pre>"), "<pre>\n\nkept</pre>");
  EXPECT_EQ(body_html("<pre>\nx</pre>"), "<pre>x</pre>");
  EXPECT_EQ(body_html("<textarea>\n\nt</textarea>"), "<textarea>\n\nt</textarea>");
  EXPECT_EQ(body_html("<listing>\n\nl</listing>"), "<listing>\n\nl</listing>");
  auto pre = html::Node::create_element("pre");
  pre->append_child(html::Node::create_text("\nline"));
  EXPECT_EQ(pre->outer_html(), "<pre>\n\nline</pre>");
  // The extra line break belongs to writing the pre element itself, so its inner HTML shows the
  // text as stored.
  EXPECT_EQ(pre->inner_html(), "\nline");
}

TEST(Serializer, LeadingHeadElementsStayOutOfTheBody) {
  struct Case {
    const char* in;
    const char* body;
    const char* head_tag;
  } cases[] = {
      {"<style>p{}</style><p>x</p>", "<p>x</p>", "style"},
      {"<script>var a;</script>text", "text", "script"},
      {"<meta charset=utf-8>\n<p>x</p>", "<p>x</p>", "meta"},
      {"<link rel=stylesheet href=a.css><p>x</p>", "<p>x</p>", "link"},
      {"<title>T</title><h1>h</h1>", "<h1>h</h1>", "title"},
      {"<!-- c --><!DOCTYPE html>\n  <p>x</p>", "<p>x</p>", nullptr},
      // After body content they stay in the body.
      {"<p>x</p><style>p{}</style>", "<p>x</p><style>p{}</style>", nullptr},
  };
  for (const auto& c : cases) {
    auto doc = html::parse_document(c.in);
    EXPECT_EQ(doc->body()->inner_html(), c.body) << c.in;
    if (c.head_tag) {
      // Exactly one in the head shows that the element was moved there, not dropped or doubled.
      EXPECT_EQ(doc->head()->elements_by_tag_name(c.head_tag).size(), 1u) << c.in;
    }
  }
}

TEST(Serializer, DocumentsAndForeignContent) {
  auto doc = html::parse_document("<!DOCTYPE html><title>t</title><p>x");
  // The parser supplies the html, head and body elements and the end of p that the source leaves
  // out.
  EXPECT_EQ(doc->outer_html(),
            "<!DOCTYPE html><html><head><title>t</title></head><body><p>x</p></body></html>");
  // The parser lowercases tag names and then restores the mixed case of known SVG ones.
  // Self-closed elements are written with an explicit end tag.
  EXPECT_EQ(body_html("<svg viewBox='0 0 1 1'><foreignobject>x</foreignobject>"
                      "<lineargradient/><use xlink:href='#a'/></svg>"),
            "<svg viewBox=\"0 0 1 1\"><foreignObject>x</foreignObject>"
            "<linearGradient></linearGradient><use xlink:href=\"#a\"></use></svg>");
  // The CDATA content "a<b" becomes text and joins the "c" after it, so only its angle bracket
  // changes.
  EXPECT_EQ(body_html("<svg><![CDATA[a<b]]>c</svg>"), "<svg>a&lt;bc</svg>");
  EXPECT_EQ(body_html(""), "");
  EXPECT_EQ(body_html("<frameset><frame></frameset>"), "<no body>");
}

TEST(Serializer, GoldenFixture) {
  EXPECT_EQ(body_html(html_fixtures::read("article.html")),
            html_fixtures::read("article.expected.html"));
}

TEST(Serializer, ParsingTheOutputAgainGivesTheSameOutput) {
  for (const char* name : {"article.html", "malformed.html", "selectors.html"}) {
    const std::string source = html_fixtures::read(name);
    auto doc = html::parse_document(source);
    const std::string once = doc->outer_html();
    const std::string twice = html::parse_document(once)->outer_html();
    // Compares the first output with the second, not with the source, because the first parse may
    // repair markup.
    EXPECT_EQ(once, twice) << name;
    // The body's HTML parses back to itself, less the white space before its first content,
    // which a document's parse never places in the body.
    const std::string body_once = doc->body()->inner_html();
    const std::string body_twice = body_html(body_once);
    // A body "\n <p>x</p>" comes back as "<p>x</p>". Each fixture needs body content other than
    // white space: with none, the search gives npos and substr throws.
    EXPECT_EQ(body_twice, body_once.substr(body_once.find_first_not_of(" \t\n"))) << name;
  }
}

TEST(Serializer, EscapeHelpers) {
  EXPECT_EQ(html::escape_text("a&b<c>d\"e\xC2\xA0"), "a&amp;b&lt;c&gt;d\"e&nbsp;");
  // Same input as above: here the quote is escaped and the angle brackets stay.
  EXPECT_EQ(html::escape_attribute_value("a&b<c>d\"e\xC2\xA0"), "a&amp;b<c>d&quot;e&nbsp;");
  // A lone 0xC2 byte is not a no-break space.
  EXPECT_EQ(html::escape_text("\xC2"), "\xC2");
}
