/*
 * Builds small trees, either by parsing markup or by creating nodes by hand, changes them through
 * attribute, text and child operations, and compares the serialised markup with what is expected.
 * A parent holds its children, while a child's link upward keeps nothing alive, so how long a test
 * holds the document decides what parent() returns. The later tests cover cloning, very deep trees
 * and malformed bytes.
 */
#include <gtest/gtest.h>

#include "platform/html/Parser.h"

namespace html = platform::html;
using html::Node;
using html::NodeRef;

namespace {

// The document is a temporary released on return; only the body's subtree lives on through the
// returned reference. A test that needs the root or the html element must hold the document
// itself.
NodeRef body_of(const std::string& source) {
  return html::parse_document(source)->body();
}

}  // namespace

TEST(Node, AttributesKeepDocumentOrderAndHtmlNamesIgnoreCase) {
  auto p = body_of("<p Zeta=1 alpha=2 Mid=3>x</p>")->first_child();
  ASSERT_TRUE(p->is_element());
  std::vector<html::Attribute> expected{{"zeta", "1"}, {"alpha", "2"}, {"mid", "3"}};
  EXPECT_EQ(p->attributes(), expected);
  // Lookup ignores case as well, so the stored "zeta" answers to "ZETA".
  EXPECT_EQ(p->attribute("ZETA"), std::optional<std::string>("1"));
  EXPECT_EQ(p->attribute("missing"), std::nullopt);
  p->set_attribute("alpha", "changed");  // keeps its place
  p->set_attribute("New", "last");       // goes last, in lower case
  EXPECT_EQ(p->outer_html(), "<p zeta=\"1\" alpha=\"changed\" mid=\"3\" new=\"last\">x</p>");
  EXPECT_TRUE(p->remove_attribute("zeta"));
  EXPECT_FALSE(p->remove_attribute("zeta"));
  EXPECT_EQ(p->outer_html(), "<p alpha=\"changed\" mid=\"3\" new=\"last\">x</p>");
  // SVG attribute names keep their case.
  auto svg = body_of("<svg viewBox='0 0 1 1'></svg>")->first_child();
  EXPECT_EQ(svg->attribute("viewBox"), std::optional<std::string>("0 0 1 1"));
  EXPECT_EQ(svg->attribute("viewbox"), std::nullopt);
}

// Each bad name is empty or holds a character that would end or split a name inside a tag. It is
// tried by all three ways in: the element name, the initial attribute list and set_attribute.
TEST(Node, NamesGivenThroughTheInterfaceCannotBreakTheMarkup) {
  for (const char* bad : {"", "a b", "a\"b", "a>b", "a/b", "a=b", "a'b", "a<b", "a\tb"}) {
    EXPECT_THROW(Node::create_element(bad), html::HierarchyError) << bad;
    EXPECT_THROW(Node::create_element("a", {{bad, "v"}}), html::HierarchyError) << bad;
    EXPECT_THROW(Node::create_element("a")->set_attribute(bad, "v"), html::HierarchyError) << bad;
  }
  // HREF and href fold to one name and the first value wins. In the value only the quote needs
  // escaping here; the angle brackets are written as they stand.
  auto a = Node::create_element("A", {{"HREF", "x\"><script>"}, {"href", "second"}});
  EXPECT_EQ(a->outer_html(), "<a href=\"x&quot;><script>\"></a>");
  EXPECT_THROW(Node::create_text("t")->set_attribute("a", "b"), html::HierarchyError);
}

TEST(Node, TextContentJoinsDescendantText) {
  auto p = body_of("<p>a <b>b<i>c</i></b><!-- no --> d</p>")->first_child();
  EXPECT_EQ(p->text_content(), "a bc d");
  // The string becomes text and is not parsed, so its markup characters come out escaped.
  p->set_text_content("<new> & text");
  EXPECT_EQ(p->outer_html(), "<p>&lt;new&gt; &amp; text</p>");
  // An empty string leaves no child at all, not an empty text node.
  p->set_text_content("");
  EXPECT_TRUE(p->children().empty());
  auto text = Node::create_text("t");
  text->set_text_content("u");
  EXPECT_EQ(text->data(), "u");
}

TEST(Node, AppendInsertReplaceAndRemove) {
  auto body = body_of("<p id=a>1</p><p id=b>2</p><p id=c>3</p>");
  auto a = body->children()[0], b = body->children()[1], c = body->children()[2];

  body->append_child(a);  // moves: a node stands in one place only
  EXPECT_EQ(body->inner_html(), "<p id=\"b\">2</p><p id=\"c\">3</p><p id=\"a\">1</p>");
  body->insert_before(a, b);
  EXPECT_EQ(body->inner_html(), "<p id=\"a\">1</p><p id=\"b\">2</p><p id=\"c\">3</p>");

  auto link = Node::create_element("a", {{"href", "x"}});
  body->replace_child(link, b);
  EXPECT_EQ(b->parent(), nullptr);  // the old child left the tree and is still usable
  EXPECT_EQ(b->outer_html(), "<p id=\"b\">2</p>");
  link->append_child(b);
  EXPECT_EQ(body->inner_html(),
            "<p id=\"a\">1</p><a href=\"x\"><p id=\"b\">2</p></a><p id=\"c\">3</p>");
  EXPECT_EQ(b->parent(), link);
  // Wrapping b in link must also leave the sibling order right: the body now holds a, link, c.
  EXPECT_EQ(link->next_sibling(), c);
  EXPECT_EQ(link->previous_sibling(), a);

  // Replacing with a sibling that stood before the old child.
  body->replace_child(a, c);
  // Taking a out of index 0 shifts c from 2 to 1, so a position worked out before the move would
  // be stale.
  EXPECT_EQ(body->inner_html(), "<a href=\"x\"><p id=\"b\">2</p></a><p id=\"a\">1</p>");

  a->replace_with(Node::create_text("t"));
  link->remove();
  EXPECT_EQ(body->inner_html(), "t");
  EXPECT_EQ(link->parent(), nullptr);
  link->remove();  // no parent: nothing happens
  // Unlike remove(), replacing needs a parent to put the new node into, so a detached node throws.
  EXPECT_THROW(link->replace_with(Node::create_text("x")), html::HierarchyError);
}

TEST(Node, TreeOperationsThatWouldBreakTheTreeAreRefused) {
  auto body = body_of("<div><p><b>x</b></p></div>");
  auto div = body->first_child(), p = div->first_child(), b = p->first_child();
  EXPECT_THROW(b->append_child(div), html::HierarchyError);  // an ancestor into its descendant
  EXPECT_THROW(div->append_child(div), html::HierarchyError);
  EXPECT_THROW(b->first_child()->append_child(Node::create_text("y")), html::HierarchyError);
  EXPECT_THROW(div->append_child(Node::create_document()), html::HierarchyError);
  EXPECT_THROW(div->replace_child(Node::create_text("y"), b), html::HierarchyError);  // not a child
  EXPECT_THROW(div->insert_before(Node::create_text("y"), b), html::HierarchyError);
  EXPECT_THROW(div->remove_child(b), html::HierarchyError);
  // A refused call must leave the tree as it was: had the first append detached div before
  // failing, the body would be empty here.
  EXPECT_EQ(body->inner_html(), "<div><p><b>x</b></p></div>");
}

TEST(Node, CloneIsDeepAndIndependent) {
  auto body = body_of("<p class=c>a <b title=t>b</b></p>");
  auto p = body->first_child();
  auto copy = p->clone();
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->outer_html(), p->outer_html());
  copy->set_attribute("class", "changed");
  copy->first_child()->set_data("z ");
  copy->last_child()->set_attribute("title", "u");
  EXPECT_EQ(p->outer_html(), "<p class=\"c\">a <b title=\"t\">b</b></p>");
  EXPECT_EQ(copy->outer_html(), "<p class=\"changed\">z <b title=\"u\">b</b></p>");
  // The copied children must point to the copy as their parent, not to the original p.
  EXPECT_EQ(copy->last_child()->parent(), copy);
  EXPECT_TRUE(p->clone(false)->children().empty());
}

TEST(Node, DocumentStructureAndNames) {
  auto doc = html::parse_document("<!DOCTYPE html><p>x</p><!--c-->");
  EXPECT_EQ(doc->name(), "#document");
  EXPECT_EQ(doc->children().front()->type(), html::NodeType::Doctype);
  EXPECT_EQ(doc->document_element()->name(), "html");
  // The source has no head tag; the parser supplies the element.
  EXPECT_EQ(doc->head()->parent(), doc->document_element());
  auto p = doc->body()->first_child();
  EXPECT_EQ(p->first_child()->name(), "#text");
  EXPECT_EQ(doc->body()->last_child()->name(), "#comment");
  EXPECT_EQ(p->root(), doc);
  EXPECT_TRUE(doc->contains(*p));
  EXPECT_FALSE(p->contains(*doc));
  EXPECT_EQ(doc->parent(), nullptr);
}

TEST(Node, DetachedNodesOutliveTheirDocument) {
  NodeRef kept;
  {
    auto doc = html::parse_document("<div><p>kept <b>text</b></p></div>");
    kept = doc->body()->first_child()->first_child();
  }
  // The div above went with the document, so the parent reads as null instead of dangling.
  EXPECT_EQ(kept->parent(), nullptr);
  EXPECT_EQ(kept->outer_html(), "<p>kept <b>text</b></p>");
}

TEST(Node, DeeplyNestedTreesAreHandledWithoutRecursion) {
  // Deeper than any recursive walk could go on a thread's stack.
  const int depth = 500000;
  NodeRef root = Node::create_element("section");
  // A plain pointer is enough: once appended, each child is held by its parent, up to root.
  Node* cur = root.get();
  for (int i = 0; i < depth; ++i) {
    auto child = Node::create_element("div");
    cur->append_child(child);
    cur = child.get();
  }
  cur->append_child(Node::create_text("deep"));
  const std::string out = root->inner_html();
  // Each div writes 5 + 6 = 11 characters and "deep" adds 4, giving 5,500,004.
  EXPECT_EQ(out.size(), static_cast<size_t>(depth) * 11 + 4);
  EXPECT_EQ(root->text_content(), "deep");
  // The outermost div has only the section above it, so it does not match: 499,999 remain.
  EXPECT_EQ(root->select("div div").size(), static_cast<size_t>(depth - 1));
  auto copy = root->clone();
  EXPECT_EQ(copy->inner_html(), out);
  root.reset();
  copy.reset();  // both trees are released without overflowing the stack

  // Parsed nesting takes the same road, as deep as the parser nests (NestingBound tests beyond).
  const size_t parsed_depth = html::kMaxElementDepth;
  std::string source(parsed_depth * 5, ' ');
  for (size_t i = 0; i < source.size(); i += 5)
    source.replace(i, 5, "<div>");
  auto doc = html::parse_document(source + "x");
  EXPECT_EQ(doc->body()->select("div").size(), parsed_depth);
  // The source already counts the opening tags; each closing tag adds 6 and the "x" adds 1.
  EXPECT_EQ(doc->body()->inner_html().size(), source.size() + parsed_depth * 6 + 1);
}

TEST(Node, InvalidUtf8AndNulBytesParse) {
  // The length is given because the NUL would otherwise end the string: 3 + 5 + 4 = 12 bytes. The
  // literal is split after \xFF because b is a hex digit and would be read into the escape.
  auto body =
      body_of(std::string("<p>a\xFF"
                          "b\0c</p>",
                          12));
  // The invalid byte becomes one U+FFFD, while the NUL is dropped from the text.
  EXPECT_EQ(body->first_child()->text_content(),
            "a\xEF\xBF\xBD"
            "bc");
}
