/*
 * Checks the string functions that turn a page's HTML into what is published, and the one that
 * writes a text as a script literal. Rewriting and quoting run as tables of input and expected
 * output, one test a row, and a failing row is named through a PrintTo overload that hands its
 * input to print_input. The head tests compare positions in the result, because there the order of
 * policy, scripts and the page's own links matters. The last step, the prepared page, is checked
 * against the composition of the two functions tested before it. No engine or server takes part.
 */
#include <gtest/gtest.h>

#include "platform/web/PageText.h"

namespace {

using platform::web::prepared_page;
using platform::web::rewrite_file_urls;
using platform::web::script_string_literal;
using platform::web::with_page_head;

// Both pointers refer to string literals, which outlive the run; a row built from a temporary
// string would dangle by the time its test reads it.
struct RewriteCase {
  const char* html;
  const char* expected;
};

// A case is named by its input, bytes outside printable ASCII as \xNN, so that a failing row
// reads as the text it was.
void print_input(const char* text, std::ostream* os) {
  // Indexed by half a byte: 0xE2 gives 14 and 2, so it prints as \xE2.
  static const char digits[] = "0123456789ABCDEF";
  for (const char* c = text; *c; ++c) {
    // Where char is signed, a byte such as 0xE9 is negative, and shifting it would index before
    // the digits.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte >= 0x20 && byte < 0x7f)
      *os << *c;
    else
      *os << "\\x" << digits[byte >> 4] << digits[byte & 15];
  }
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RewriteCase; otherwise a row would print as the raw bytes of its two pointers.
void PrintTo(const RewriteCase& c, std::ostream* os) { print_input(c.html, os); }

class FileUrlRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(FileUrlRewrite, OnlyUrlAttributesOfTagsChange) {
  EXPECT_EQ(rewrite_file_urls(GetParam().html), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileUrlRewrite,
    ::testing::Values(
        RewriteCase{"<img src=\"file:///home/a/b.png\">", "<img src=\"/home/a/b.png\">"},
        RewriteCase{"<a href='file://localhost/x%20y.md#top'>x</a>",
                    "<a href='/x%20y.md#top'>x</a>"},
        RewriteCase{"<IMG SRC=FILE:///a.png alt=1>", "<IMG SRC=/a.png alt=1>"},
        RewriteCase{"<video poster=\"file:///p.jpg\"></video>", "<video poster=\"/p.jpg\"></video>"},
        // Another host, a relative "file:" and other attributes stay.
        RewriteCase{"<img src=\"file://server/share/a.png\">",
                    "<img src=\"file://server/share/a.png\">"},
        RewriteCase{"<a href=\"file:a.md\">", "<a href=\"file:a.md\">"},
        RewriteCase{"<img alt=\"file:///a.png\" data-x='file:///b'>",
                    "<img alt=\"file:///a.png\" data-x='file:///b'>"},
        // Text, comments, code and the contents of scripts and styles are never touched.
        RewriteCase{"<p>see src=\"file:///etc/passwd\"</p>", "<p>see src=\"file:///etc/passwd\"</p>"},
        RewriteCase{"<!-- <img src=\"file:///a\"> --><img src=\"file:///b\">",
                    "<!-- <img src=\"file:///a\"> --><img src=\"/b\">"},
        RewriteCase{"<script>x='<img src=\"file:///a\">'</script><img src='file:///c'>",
                    "<script>x='<img src=\"file:///a\">'</script><img src='/c'>"},
        RewriteCase{"<style>a{background:url(file:///a)}</style>",
                    "<style>a{background:url(file:///a)}</style>"},
        RewriteCase{"<code>&lt;img src=\"file:///a\"&gt;</code>",
                    "<code>&lt;img src=\"file:///a\"&gt;</code>"},
        // Broken markup is copied as it stands.
        RewriteCase{"a < b <img src=\"file:///a", "a < b <img src=\"/a"},
        RewriteCase{"<", "<"}, RewriteCase{"", ""}));

TEST(PageHead, PolicyComesFirstInTheHead) {
  const std::string page = with_page_head(
      "<!DOCTYPE html>\n<html><head class=\"x\"><link href='a.css'></head><body></body></html>",
      {"qrc:///qtwebchannel/qwebchannel.js"});
  const size_t head = page.find("<head class=\"x\">");
  ASSERT_NE(head, std::string::npos);
  const size_t meta = page.find("<meta http-equiv=\"Content-Security-Policy\"");
  const size_t script = page.find("<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>");
  const size_t link = page.find("<link");
  // Equality and not mere order: a policy in a meta element does not bind what the parser met
  // before it, so nothing may stand between the head tag and the policy.
  EXPECT_EQ(meta, head + std::string("<head class=\"x\">").size());
  EXPECT_LT(meta, script);
  EXPECT_LT(script, link);
  EXPECT_NE(page.find("script-src 'self' qrc:;"), std::string::npos);
  EXPECT_EQ(page.find("unsafe-eval"), std::string::npos);
  // Searching backwards from position 0 can match only at the start. A doctype pushed off the
  // start would put the page in quirks mode.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
}

TEST(PageHead, WithoutHeadAfterTheDoctype) {
  // "<!doctype html>" is 15 characters long, so the policy follows it directly; the lower-case
  // spelling is recognised too.
  EXPECT_EQ(with_page_head("<!doctype html><p>x", {}).find("<meta"), 15u);
  EXPECT_EQ(with_page_head("<p>x", {}).find("<meta"), 0u);
  // "<header>" is not the head.
  EXPECT_EQ(with_page_head("<header>h</header>", {}).find("<meta"), 0u);
}

// A page as it is published: its "file:" references rewritten and the head put in, with the
// bridge's client only when the page has the bridge.
TEST(PreparedPage, IsTheRewrittenPageWithItsHead) {
  // The second "file:" stands in the text, where it has to survive the rewriting of the attribute
  // before it.
  const std::string page =
      "<html><head></head><body><img src=\"file:///a/b.png\"> file:///c</body></html>";
  EXPECT_EQ(prepared_page(page, true),
            with_page_head(rewrite_file_urls(page), {"qrc:///qtwebchannel/qwebchannel.js"}));
  EXPECT_EQ(prepared_page(page, false), with_page_head(rewrite_file_urls(page), {}));
  EXPECT_NE(prepared_page(page, false).find("<img src=\"/a/b.png\"> file:///c"), std::string::npos);
  EXPECT_EQ(prepared_page(page, false).find("<script"), std::string::npos);
}

struct LiteralCase {
  const char* text;
  const char* expected;
};

void PrintTo(const LiteralCase& c, std::ostream* os) { print_input(c.text, os); }

class ScriptLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptLiteral, StandsForExactlyTheText) {
  EXPECT_EQ(script_string_literal(GetParam().text), GetParam().expected);
}

// Two levels of escaping meet here: the C++ literal "'#it\\'s'" is the script text '#it\'s', whose
// value is #it's. U+2028 and U+2029 are escaped because older script engines end a line at them,
// while other letters outside ASCII stay as they are. In the last row the quote cannot close the
// literal early.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLiteral,
    ::testing::Values(LiteralCase{"#usage", "'#usage'"}, LiteralCase{"#it's", "'#it\\'s'"},
                      LiteralCase{"#a\\b", "'#a\\\\b'"}, LiteralCase{"#a\nb\rc", "'#a\\nb\\rc'"},
                      LiteralCase{"#a\u2028b\u2029c", "'#a\\u2028b\\u2029c'"},
                      LiteralCase{"#\x01\x7f", "'#\\x01\\x7f'"},
                      LiteralCase{"#\u00e9t\u00e9", "'#\u00e9t\u00e9'"},
                      LiteralCase{"');alert(1);('", "'\\');alert(1);(\\''"}));

}  // namespace
