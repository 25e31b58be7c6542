// The direct road for well-formed markup must build exactly the tree gumbo builds, or give up;
// and the nesting bound keeps deep markup from stalling the parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/Parser.h"
#include "platform/html/ParserPaths.h"
#include "tests/platform/html/Fixtures.h"

namespace html = platform::html;
using html::Node;
using html::NodeRef;

namespace {

// Every node with its kind, name, namespace, attributes and text, one line each, indented by depth:
// two trees are the same when their dumps are.
std::string dump(const Node& root) {
  std::string out;
  std::vector<std::pair<const Node*, size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    out.append(depth * 2, ' ');
    switch (node->type()) {
      case html::NodeType::Document:
        out += "#document";
        break;
      case html::NodeType::Element:
        out += "<" + node->tag_name() + ">";
        if (node->element_namespace() != html::Namespace::Html) out += " (foreign)";
        for (const auto& a : node->attributes())
          out += " " + a.name + "=[" + a.value + "]";
        break;
      case html::NodeType::Text:
        out += "text [" + node->data() + "]";
        break;
      case html::NodeType::Comment:
        out += "comment [" + node->data() + "]";
        break;
      case html::NodeType::Doctype:
        out += "doctype " + node->data();
        break;
    }
    out += '\n';
    const auto& kids = node->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.emplace_back(it->get(), depth + 1);
  }
  return out;
}

// Whether the direct road took the text; when it did, its tree must be gumbo's.
bool direct_road_agrees(const std::string& text) {
  NodeRef direct = html::detail::parse_well_formed(text);
  if (!direct) return false;
  NodeRef reference = html::detail::parse_with_html5_parser(text);
  EXPECT_EQ(dump(*direct), dump(*reference)) << "for: " << text;
  EXPECT_EQ(direct->body()->inner_html(), reference->body()->inner_html()) << "for: " << text;
  return true;
}

size_t depth_of_deepest(const Node& root) {
  size_t deepest = 0;
  std::vector<std::pair<const Node*, size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (const auto& c : node->children())
      stack.emplace_back(c.get(), depth + 1);
  }
  return deepest;
}

}  // namespace

TEST(ParserPaths, RenderedMarkupTakesTheDirectRoadWithGumbosTree) {
  for (const auto& text : html_fixtures::rendered_markup())
    EXPECT_TRUE(direct_road_agrees(text)) << "left to gumbo: " << text;
}

TEST(ParserPaths, EverythingElseIsLeftToGumbo) {
  // Each of these builds its tree by more than plain nesting, or needs decoding the direct road
  // does not do.
  const std::vector<std::string> cases{
      "<p><em>a<div>the paragraph's content would be closed too</div>",
      "<p>a<table><tr><td>quirks</td></tr></table>",
      "<table><tr><td></p></td></tr></table>",
      "<li>a<li>b",
      "<li><em>a<li>b",
      "<dt>a<dd>b",
      "<em>a<strong>b</em>c</strong>",
      "<div><span>a</div>",
      "<a href=\"x\">a<a href=\"y\">b</a></a>",
      "<h1>a<h2>b</h2></h1>",
      "<h1>a</h2>",
      "</br>",
      "<table><tr><td>implied tbody</td></tr></table>",
      "<table>text moves out</table>",
      "<table><div>moves out</div></table>",
      "<tr><td>no table</td></tr>",
      "<td>no row</td>",
      "&copy; &nbsp; &#169; &#xA9; &ampx &lt",
      "<p title=\"&copy;\">a</p>",
      "<p a=1>unquoted</p>",
      "<p a = \"1\">spaced</p>",
      "<p a=\"1\" a=\"2\">twice</p>",
      "<p a=\"1\"b=\"2\">joined</p>",
      "<p/>",
      "<script>a<b</script>",
      "<style>p{}</style>",
      "<textarea>\nx</textarea>",
      "<svg><circle/></svg>",
      "<math><mi>x</mi></math>",
      "<template>a</template>",
      "<custom-element>a</custom-element>",
      "<select><option>a</select>",
      "<button>a</button>",
      "<form>a</form>",
      "<!DOCTYPE html><p>a</p>",
      "<!-- leading comment --><p>a</p>",
      "<p>a<!-->b</p>",
      "<p>a<!--->b</p>",
      "<p>a<!-- x --!>b</p>",
      "<p>unclosed comment<!-- x</p>",
      "<?php x ?>",
      "<p>a\rb</p>",
      std::string("<p>a\0b</p>", 10),
      "<p>a\xFF"
      "b</p>",
      "<p a\x01=\"1\">a control in a name</p>",
      "<p\x01>a control in a tag's name</p>",
      "<p>a</p\x01>",
      "<html><body>a</body></html>",
      "<p>a</p></body>",
      "<div",
      "<div a=\"1",
      "</div",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(html::detail::parse_well_formed(text), nullptr) << "taken: " << text;
    // Both roads end in the same tree all the same.
    EXPECT_EQ(dump(*html::parse_document(text)), dump(*html::detail::parse_with_html5_parser(text)))
        << text;
  }
}

TEST(ParserPaths, RandomMarkupNeverGetsAnotherTreeOnTheDirectRoad) {
  // Well-formed and broken snippets mixed at random: whatever the direct road takes must come out
  // as gumbo builds it.
  const int taken = html_fixtures::random_markup_agreeing(
      20240611, [](const std::string& text) { return direct_road_agrees(text); });
  // The mix must exercise the direct road, not only its refusals.
  EXPECT_GT(taken, 200);
}

TEST(ParserPaths, FixturePagesAgree) {
  for (const char* name : {"article.html", "article.expected.html", "selectors.html"}) {
    const std::string text = html_fixtures::read(name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(dump(*html::parse_document(text)), dump(*html::detail::parse_with_html5_parser(text)))
        << name;
  }
}

TEST(NestingBound, DeepMarkupIsFlattenedAtTheBoundInsteadOfStallingTheParse) {
  // Gumbo alone takes minutes over this; the tags past the bound are left out.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<div>";
  deep += "deep text";
  for (int i = 0; i < 100000; ++i)
    deep += "</div>";
  deep += "<p>after</p>";
  NodeRef doc = html::parse_document(deep);
  NodeRef body = doc->body();
  EXPECT_EQ(body->select("div").size(), html::kMaxElementDepth);
  EXPECT_EQ(body->text_content(), "deep textafter");
  // The innermost div holds the text; the paragraph follows the outermost div.
  html::NodeList divs = body->select("div");
  EXPECT_EQ(divs.back()->text_content(), "deep text");
  ASSERT_EQ(body->children().size(), 2u);
  EXPECT_EQ(body->children()[1]->outer_html(), "<p>after</p>");

  // Unclosed, and of several kinds: the same bound.
  std::string unclosed;
  for (int i = 0; i < 50000; ++i)
    unclosed += i % 3 == 0 ? "<span>" : i % 3 == 1 ? "<b>" : "<blockquote>";
  unclosed += "x";
  doc = html::parse_document(unclosed);
  EXPECT_LE(depth_of_deepest(*doc->body()), html::kMaxElementDepth + 1);
  EXPECT_EQ(doc->body()->text_content(), "x");
}

TEST(NestingBound, ElementsTheParserKeepsOpenCountTowardsTheBound) {
  // Each of these nests deeper with every repetition in the parser's tree, though some of their
  // tags look as if they closed what came before: an end tag does not reach past a special
  // element, a list item does not close one outside its own list, a table cell not one outside
  // its own table, and a second link nests when a block stands between. None may go deeper
  // than the bound (tables add an implied body per level, hence the margin).
  const std::pair<const char*, const char*> cases[] = {
      {"<span><div></span>", "span, div, stray span end tag"},
      {"<ul><li>", "nested lists"},
      {"<dl><dd><div>", "nested definitions"},
      {"<table><tr><td>", "nested tables"},
      {"<div><a>x", "links around blocks"},
      {"<em><p></em>", "formatting around paragraphs"},
      {"<button><div></button>", "buttons"},
      {"<select><option>", "options"},
      // A formatting element a paragraph's end leaves open is opened again by the next text,
      // one level deeper each time; alike ones are kept three at most, others are not.
      {"<p><b>x</p>\n", "formatting left open by paragraphs"},
      {"<p><i class=a>x</p> <p><i class=b>y</p>\n", "formatting of several kinds left open"},
  };
  for (const auto& [unit, what] : cases) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
      text += unit;
    NodeRef doc = html::parse_document(text + "end");
    EXPECT_LE(depth_of_deepest(*doc), html::kMaxElementDepth * 3 / 2) << what;
    EXPECT_NE(doc->body()->text_content().find("end"), std::string::npos) << what;
  }
}

TEST(NestingBound, MarkupWithinTheBoundIsParsedAsItStands) {
  std::string at_bound;
  for (size_t i = 0; i < html::kMaxElementDepth; ++i)
    at_bound += "<div>";
  at_bound += "x";
  for (size_t i = 0; i < html::kMaxElementDepth; ++i)
    at_bound += "</div>";
  EXPECT_EQ(html::parse_document(at_bound)->body()->inner_html(), at_bound);
  EXPECT_EQ(html::detail::limit_nesting(at_bound, html::kMaxElementDepth), std::nullopt);
  // Long runs of elements that close each other implicitly are not deep.
  std::string flat;
  for (int i = 0; i < 5000; ++i)
    flat += "<p>para<li>item<dt>term<dd>definition<tr><td>cell";
  EXPECT_EQ(html::detail::limit_nesting(flat, html::kMaxElementDepth), std::nullopt);
  // End tags that close what is open above them, however many: still shallow.
  std::string closing;
  for (int i = 0; i < 5000; ++i)
    closing +=
        "<div><span><span><b><i><em><span><span><span><span><span><span><span><span>"
        "<span><span><span><span><span><span><span><span><span>x</div>"
        "<ul><li><p>a<li><div>b</ul><table><tr><td>c<td>d<tr><td>e</table>";
  EXPECT_EQ(html::detail::limit_nesting(closing, html::kMaxElementDepth), std::nullopt);
  EXPECT_EQ(html::detail::limit_nesting("<p><b><i>x</i></b></p>", 2),
            std::optional<std::string>("<p><b>x</b></p>"));
}
