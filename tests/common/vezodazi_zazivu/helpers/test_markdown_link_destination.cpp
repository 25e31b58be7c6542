// Dropped paths and addresses as link destinations, and dropped titles as link texts: the text the
// editor writes for each, and what the page makes of it, through the real renderer and the page's
// filters: an image's source is the dropped file, a link's address the dropped address, and a
// link's text the dropped title.
#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/helpers/MarkdownLinkDestination.h"
#include "common/vezodazi_zazivu/helpers/MarkdownLinkText.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"
#include "libs/zunafel/DocumentFragment.h"
#include "libs/zunafel/KeyedRecord.h"
#include "platform/foundation/TextRanges.h"

namespace pf = platform::foundation;
using MarkdownLinkDestination::destination;
using MarkdownLinkDestination::Target;

namespace {

struct DestinationCase {
  const char* label;
  std::u16string target;
  std::u16string written;
  // For an address: the link's address on the page (the renderer's URL of it).
  std::string href = {};
};

std::string utf8(const std::u16string& text) {
  return pf::text::utf8(text);
}

// The page that the Markdown makes, after the page's filters with the note's folder as base.
std::string page_html(MarkdownRenderer& renderer, const std::string& markdown) {
  auto context = Zunafel::KeyedRecord::create();
  context->set("base_path", pf::Value("/notes"));
  context->freeze();
  return Tovari::Pipeline::MarkdownPipeline::to_html(pf::Value(renderer.to_html(markdown)),
                                                     context);
}

// The one element's attribute on the page that the Markdown makes.
std::string attribute_on_page(MarkdownRenderer& renderer, const std::string& markdown,
                              const char* selector, const char* attribute) {
  const std::string html = page_html(renderer, markdown);
  auto nodes = Zunafel::DocumentFragment::parse(html)->css(selector);
  if (nodes.size() != 1) return "no single " + std::string(selector) + " in " + html;
  return nodes.front()->attribute(attribute).value_or("<none>");
}

}  // namespace

TEST(MarkdownLinkDestination, ADroppedImageFileIsTheSourceOfTheImageOnThePage) {
  const std::vector<DestinationCase> cases = {
      {"an ordinary path stays as it is", u"/home/u/pics/plain.png", u"/home/u/pics/plain.png"},
      {"spaces: the library's own folder", u"/home/u/Documents/Radodora Markdown/pic.png",
       u"/home/u/Documents/Radodora%20Markdown/pic.png"},
      {"spaces and parentheses", u"/home/u/My (old) pics/a b.png",
       u"</home/u/My%20(old)%20pics/a%20b.png>"},
      {"an unbalanced parenthesis", u"/x/unbalanced (1.png", u"</x/unbalanced%20(1.png>"},
      {"a closing parenthesis alone", u"/x/close)paren.png", u"</x/close)paren.png>"},
      {"nested parentheses", u"/x/a((b)).png", u"</x/a((b)).png>"},
      {"a tab, a line feed, a carriage return", u"/x/t\tl\nc\r.png", u"/x/t%09l%0Ac%0D.png"},
      {"angle brackets", u"/x/a<b>c.png", u"/x/a\\<b\\>c.png"},
      {"angle brackets inside the bracket form", u"/x/<(a)>.png", u"</x/\\<(a)\\>.png>"},
      {"a backslash before a letter", u"/x/back\\slash.png", u"/x/back\\\\slash.png"},
      {"a backslash before a parenthesis", u"/x/a\\(b.png", u"</x/a\\\\(b.png>"},
      {"an ampersand alone", u"/x/R&D.png", u"/x/R&D.png"},
      {"an ampersand that reads as an entity", u"/x/a&amp;b&#65;.png", u"/x/a\\&amp;b&%2365;.png"},
      {"a percent escape in a name", u"/x/100%41.png", u"/x/100%2541.png"},
      {"a percent sign before a space", u"/x/50% off.png", u"/x/50%%20off.png"},
      {"a fragment and a query mark", u"/x/C# notes/why?.png", u"/x/C%23%20notes/why%3F.png"},
      {"letters beyond ASCII", u"/x/ünï cödé.png", u"/x/ünï%20cödé.png"},
      {"emphasis and code marks", u"/x/*a* _b_ `c`.png", u"/x/*a*%20_b_%20`c`.png"},
      {"square brackets and quotes", u"/x/[a] \"b\" 'c'.png", u"/x/[a]%20\"b\"%20'c'.png"},
  };
  MarkdownRenderer renderer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(utf8(destination(c.target, Target::FilePath)), utf8(c.written));
    const std::string src =
        attribute_on_page(renderer, "![](" + utf8(c.written) + ")", "img", "src");
    const QUrl url(QString::fromStdString(src));
    EXPECT_EQ(url.scheme().toStdString(), "file") << src;
    EXPECT_EQ(url.toLocalFile().toStdU16String(), c.target) << src;
  }
}

TEST(MarkdownLinkDestination, ADroppedAddressIsTheAddressOfTheLinkOnThePage) {
  const std::vector<DestinationCase> cases = {
      {"an ordinary address", u"https://example.org/a/b", u"https://example.org/a/b",
       "https://example.org/a/b"},
      {"parentheses", u"https://en.wikipedia.org/wiki/Foo_(bar)",
       u"<https://en.wikipedia.org/wiki/Foo_(bar)>", "https://en.wikipedia.org/wiki/Foo_(bar)"},
      {"a space", u"https://e.org/a b.png", u"https://e.org/a%20b.png", "https://e.org/a%20b.png"},
      {"a query, a fragment and escapes stay", u"https://e.org/p?q=50%25&r=1#top",
       u"https://e.org/p?q=50%25&r=1#top", "https://e.org/p?q=50%25&r=1#top"},
      {"ampersands that read as entities", u"https://e.org/?x=&copy;&#65;",
       u"https://e.org/?x=\\&copy;\\&#65;", "https://e.org/?x=&copy;&#65;"},
  };
  MarkdownRenderer renderer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(utf8(destination(c.target, Target::Address)), utf8(c.written));
    EXPECT_EQ(attribute_on_page(renderer, "[link](" + utf8(c.written) + ")", "a", "href"), c.href);
  }
}

struct TextCase {
  const char* label;
  std::u16string title;
  std::u16string written;
  // The link's text on the page where it is not the title itself: the title's own markup, a line
  // end made a space.
  std::optional<std::string> shown = std::nullopt;
  // A pipe ends a table's cell wherever it stands in a row: such a title is looked at in a
  // paragraph only.
  bool in_a_table_too = true;
};

// A dropped title between the brackets of a link, in a paragraph and in a table's cell, with
// MathJax off and on: the page shows one link, to the address. Only brackets, backslashes and
// line ends are written otherwise; the rest of the title is its own, markup included, and the page
// reads it as it reads the note's other text.
TEST(MarkdownLinkText, ADroppedTitleIsTheTextOfTheOneLinkOnThePage) {
  const std::vector<TextCase> cases = {
      {"plain words stay as they are", u"Radodora notes, part 2: the sidebar",
       u"Radodora notes, part 2: the sidebar"},
      {"an unbalanced closing bracket", u"Chapter 1] and more", u"Chapter 1\\] and more"},
      {"an unbalanced opening bracket", u"[Draft of the plan", u"\\[Draft of the plan"},
      {"balanced brackets", u"Array [1] of [2]", u"Array \\[1\\] of \\[2\\]"},
      {"an image's marks", u"![not an image](x.png)", u"!\\[not an image\\](x.png)"},
      {"a backslash before a bracket", u"a\\]b", u"a\\\\\\]b"},
      {"a backslash at the end", u"ends in \\", u"ends in \\\\"},
      {"a backslash before a letter", u"C:\\Users", u"C:\\\\Users"},
      {"formula marks after backslashes", u"\\(x\\) and \\[y\\]",
       u"\\\\(x\\\\) and \\\\\\[y\\\\\\]"},
      {"an address with brackets as the text", u"https://e.org/?a[]=1&b=2",
       u"https://e.org/?a\\[\\]=1&b=2"},
      {"a line feed", u"First line\nsecond line", u"First line second line",
       "First line second line"},
      {"a blank line, CR LF", u"one\r\n\r\ntwo", u"one  two", "one  two"},
      {"a line end before a heading's mark", u"Notes\n# Part two", u"Notes # Part two",
       "Notes # Part two"},
      {"a carriage return and the line separators", u"a\rb\u2028c\u2029d\u0085e", u"a b c d e",
       "a b c d e"},
      {"letters beyond ASCII", u"\u00dcn\u00efc\u00f6d\u00e9 \u65e5\u672c\u8a9e",
       u"\u00dcn\u00efc\u00f6d\u00e9 \u65e5\u672c\u8a9e"},
      // The title's own markup, as the page reads it anywhere in the text.
      {"code marks", u"the `ls` command", u"the `ls` command", "the ls command"},
      {"a code mark alone", u"it`s", u"it`s"},
      {"emphasis marks", u"**bold** and _em_", u"**bold** and _em_", "bold and em"},
      {"underscores inside words", u"snake_case and __init__", u"snake_case and __init__",
       "snake_case and init"},
      {"strike and subscript", u"~~old~~ H~2~O", u"~~old~~ H~2~O", "old H2O"},
      {"HTML tags", u"<b>bold</b> text", u"<b>bold</b> text", "bold text"},
      {"entities", u"R&D &amp; more", u"R&D &amp; more", "R&D & more"},
      {"a pipe", u"a | b", u"a | b", std::nullopt, false},
  };
  MarkdownRenderer renderer;
  const bool math_before = Preferences::is_mathjax();
  const std::string table = "| Links |\n| --- |\n| ";
  for (const bool math : {false, true}) {
    Preferences::set_mathjax(pf::Value(math));
    for (const auto& c : cases) {
      for (const bool in_table : {false, true}) {
        if (in_table && !c.in_a_table_too) continue;
        SCOPED_TRACE(std::string(c.label) + (in_table ? ", in a table" : "") +
                     (math ? ", MathJax on" : ""));
        EXPECT_EQ(utf8(MarkdownLinkText::link_text(c.title)), utf8(c.written));
        const std::string html =
            page_html(renderer, (in_table ? table : "") + "See [" + utf8(c.written) +
                                    "](https://e.org/page) here." + (in_table ? " |" : ""));
        auto links = Zunafel::DocumentFragment::parse(html)->css("a");
        if (links.size() != 1) {
          ADD_FAILURE() << links.size() << " links in " << html;
          continue;
        }
        EXPECT_EQ(links.front()->attribute("href").value_or("<none>"), "https://e.org/page")
            << html;
        EXPECT_EQ(links.front()->text_content(), c.shown.value_or(utf8(c.title))) << html;
      }
    }
  }
  Preferences::set_mathjax(pf::Value(math_before));
}
