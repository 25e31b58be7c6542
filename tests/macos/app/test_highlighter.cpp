// The syntax highlighter: flattening remark trees, the ranges it parses and paints, painting in a
// theme's styles, theme files and their look in the editor, and the scheduling of parses with a
// worker the test holds.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <chrono>
#include <future>
#include <thread>

#include "common/vezodazi_zazivu/helpers/RemarkJS.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "macos/app/helpers/MarkdownHighlighterStyle.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Font.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace t = radodora::testing;
using ak::TextRange;
using Elements = std::vector<HighlightElement>;

// ---- Trees -------------------------------------------------------------------------------------

pf::Value node(const std::string& type, std::optional<std::pair<int, int>> at,
               std::vector<pf::Value> children = {}, pf::Dictionary extra = {}) {
  // Offsets are half-open, so {5, 13} covers eight characters. A node without children gets no
  // "children" key at all, which is how a leaf reaches the code under test. The extra entries are
  // set last, so one of them would replace a key built here.
  pf::Dictionary d{{"type", pf::Value(type)}};
  if (at)
    d.set("position",
          pf::Value(pf::Dictionary{{"start", pf::Value(pf::Dictionary{{"offset", at->first}})},
                                   {"end", pf::Value(pf::Dictionary{{"offset", at->second}})}}));
  if (!children.empty()) d.set("children", pf::Value(pf::Array(children.begin(), children.end())));
  for (const auto& [k, v] : extra)
    d.set(k, v);
  return pf::Value(std::move(d));
}

// Each list is compared in order: a parent stands before its children, and a length is end minus
// start. The emphasis at {5, 13} with an offset of 100 becomes location 105, length 8. Root,
// paragraph and text nodes leave no element, but their children are still visited.
TEST(MarkdownHighlighterFlattening, TreesBecomeElementListsNodeBeforeChildren) {
  struct Case {
    const char* what;
    pf::Value tree;
    int64_t offset;
    Elements expected;
  };
  const std::vector<Case> cases{
      {"a heading", node("root", {}, {node("heading", {{0, 7}}, {node("text", {{2, 7}})}, {{"depth", 1}})}),
       0, {{"heading1", 0, 7}}},
      {"emphasis in a paragraph, moved by the offset",
       node("root", {},
            {node("paragraph", {{0, 18}},
                  {node("text", {{0, 5}}), node("emphasis", {{5, 13}}, {node("text", {{6, 12}})}),
                   node("text", {{13, 18}})})}),
       100, {{"emphasis", 105, 8}}},
      {"nesting keeps the order",
       node("root", {},
            {node("list", {{0, 20}},
                  {node("listItem", {{0, 20}},
                        {node("paragraph", {{2, 20}}, {node("strong", {{2, 10}})})})})}),
       0, {{"list", 0, 20}, {"listItem", 0, 20}, {"strong", 2, 8}}},
      {"a depth of 3.0", node("heading", {{0, 4}}, {}, {{"depth", 3.0}}), 0, {{"heading3", 0, 4}}},
      {"a missing child and a leaf",
       node("blockquote", {{0, 9}}, {pf::Value(), node("inlineCode", {{2, 5}})}), 0,
       {{"blockquote", 0, 9}, {"inlineCode", 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is const, so the walk gets a local copy; map_node, tested below, shows that a
    // heading node is rewritten in place.
    pf::Value tree = c.tree;
    Elements list;
    MarkdownHighlighter::condense_ast(list, tree, c.offset);
    EXPECT_EQ(list, c.expected);
  }
  // The heading node itself is renamed.
  pf::Value heading = node("heading", {{0, 4}}, {}, {{"depth", 3.0}});
  // A depth read as a double must still give "heading3", with no decimal part in the name.
  MarkdownHighlighter::map_node(heading);
  EXPECT_EQ(heading["type"].to_s(), "heading3");
}

// The start is moved back 500 characters from the visible text and then walked back to a blank
// line, so that parsing begins between two blocks. With visible text at 2000 the walk begins at
// 1500 and stops at 1199.
TEST(MarkdownHighlighterRanges, TheSourceRangeReachesBackToABlankLine) {
  // 5000 characters, paragraphs of single lines; positions 1198 and 1199 are line feeds.
  std::u16string text(5000, u'x');
  // Lines of 100 characters with their line feed at 99, 199 and so on. No two feeds touch until
  // 1198 is set as well, which makes the one blank line of the text.
  for (size_t i = 99; i < text.size(); i += 100)
    text[i] = u'\n';
  text[1198] = u'\n';
  auto source = [&](TextRange visible) { return MarkdownHighlighter::source_range(text, visible); };
  // The visible characters at (2000, 800): from the second of the two line feeds to the end of
  // the paragraph that holds 2799.
  EXPECT_EQ(source(TextRange{2000, 800}), (TextRange{1199, 2800 - 1199}));
  // Visible characters starting at 300: from the start.
  EXPECT_EQ(source(TextRange{300, 100}).location, 0);
  // Nothing visible: the first 500 characters, widened to whole paragraphs.
  EXPECT_EQ(source(TextRange{0, 0}), (TextRange{0, 500}));

  // No blank line above: from the start.
  std::u16string no_blank(3000, u'y');
  // Lines of 50 characters, with no two line feeds side by side, so the walk finds no place to
  // stop.
  for (size_t i = 49; i < no_blank.size(); i += 50)
    no_blank[i] = u'\n';
  EXPECT_EQ(MarkdownHighlighter::source_range(no_blank, TextRange{2000, 300}).location, 0);
  // ... unless the start lies further back than the walk goes: then a line's start near there.
  std::u16string long_paragraph(100000, u'z');
  for (size_t i = 49; i < long_paragraph.size(); i += 50)
    long_paragraph[i] = u'\n';
  // The walk starts at 79500 and gives up after kMaxWalkBack characters. Lines start at multiples
  // of 50 here, so the place where it gives up has to be one for the exact check below to hold.
  const TextRange far = MarkdownHighlighter::source_range(long_paragraph, TextRange{80000, 1000});
  EXPECT_EQ(far.location, 80000 - 500 - MarkdownHighlighter::kMaxWalkBack);
  EXPECT_EQ(long_paragraph[static_cast<size_t>(far.location) - 1], u'\n');
  // The visible text ends at 81000, just after the line feed at 80999, so widening to whole
  // paragraphs adds nothing.
  EXPECT_EQ(far.end(), 81000);

  // A note whose lines end in CR LF holds line feeds only in the editor: its blank lines count.
  auto view = ak::TextView::make();
  std::u16string crlf;
  for (int i = 0; i < 40; ++i)
    crlf += u"a line of text\r\n\r\n";
  // Once the view has dropped the carriage returns, each repeat is 16 characters long, 14 of text
  // and two line feeds. The range has to be taken from the view's text, since positions in crlf
  // itself differ.
  view->set_string16(crlf);
  // 600 less 500 is 100. The nearest pair of line feeds before that is the sixth, at 94 and 95,
  // and the range begins on the second of the two.
  const TextRange r = MarkdownHighlighter::source_range(view->string16(), TextRange{600, 20});
  EXPECT_EQ(r.location, 95);
  EXPECT_EQ(view->string16()[94], u'\n');
  EXPECT_EQ(view->string16()[95], u'\n');
}

// ---- Painting ----------------------------------------------------------------------------------

std::string write_theme(const std::string& name, const std::string& yaml) {
  // Calls with the same name write to the same path, so a test that needs two themes side by side
  // has to give them two names.
  const std::string path = t::fixture_folder("themes") + "/" + name;
  t::write_file(path, yaml);
  return path;
}

// Gives each test a fixed set of font families and a known editor font, so that the fonts a theme
// leads to do not depend on the machine. Tests get their highlighter from bound(), which also
// fills view.
class Highlighting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Exactly these families exist during a test. That is what makes "Nowhere Sans" an unknown
    // family further down, with the editor font taking its place.
    pf::Font::set_catalogue_for_testing({"DejaVu Sans Mono", "Test Serif", "Test Mono"},
                                        "DejaVu Sans Mono");
    // The family and size that a theme falls back on when it names just one of them: a theme with
    // a size of 20px alone gives this family at 20.
    Preferences::set_editor_font(pf::Font("DejaVu Sans Mono", 13));
  }
  void TearDown() override { pf::Font::reset_for_testing(); }

  // The text is in the view before the highlighter is bound to it. No theme is applied yet, so a
  // test that expects colours has to apply one first.
  std::shared_ptr<MarkdownHighlighter> bound(const std::string& text) {
    auto h = MarkdownHighlighter::create();
    view = MarkdownEditorTextView::make();
    view->set_string(text);
    h->init_with_text_view(view, 0.05);
    return h;
  }
  // Empty until bound() or a helper like it has run, and replaced by each further call.
  std::shared_ptr<MarkdownEditorTextView> view;
};

// Keys may be the short names of HTML tags, which become syntax tree types in the style table: em
// is looked up as "emphasis" and a as "link". Other keys, such as t, stay as they are. The weight
// "heavy" is there as a value that gives no trait.
const char* kTheme = R"(
body:
  color: "#333"
  background-color: "#fff"
selection:
  background-color: "#cdf"
t:
  color: "#f00"
strong:
  font-weight: bold
em:
  font-style: italic
a:
  color: "#06c"
  text-decoration: underline
big:
  font-size: 20px
plain:
  font-weight: heavy
)";

// For texts known to be colours: the result is dereferenced without a check.
pf::Color hex(const char* text) {
  return *RoridUrov::nscolor(std::string_view(text));
}

// Painting first clears the range to plain text and then goes through the elements in order. The
// cases fix what is cut at the edges of the range and what is not.
TEST_F(Highlighting, PaintingATableOfElementsAndRanges) {
  const std::string text(400, 'x');
  auto h = bound(text);
  h->apply_styles_from_stylesheet(write_theme("paint.yml", kTheme));
  auto& storage = view->text_storage();
  auto red_at = [&](int64_t i) { return storage.attributes_at(i).foreground == hex("#f00"); };
  // Any trait counts as bold here, which is enough because "strong" is the only style with traits
  // that these cases paint.
  auto bold_at = [&](int64_t i) { return storage.attributes_at(i).font_traits != 0; };
  struct Case {
    const char* what;
    Elements elements;
    std::optional<TextRange> range;
    std::vector<std::pair<int64_t, bool>> red;  // position, red or not
  };
  // The range {100, 50} ends before 150. The start of an element is cut to the range but its end
  // is not: {90, 30} paints 100 to 119, while {120, 100} paints on to 219. The walk stops at the
  // first element that begins at or after 150, so a list has to be in order of location; the
  // element at 130 behind one at 150 stays unpainted.
  const std::vector<Case> cases{
      {"no range: all of it", {{"t", 10, 5}, {"t", 300, 10}}, std::nullopt,
       {{9, false}, {10, true}, {14, true}, {15, false}, {305, true}}},
      {"an element that begins above the range paints its part inside",
       {{"t", 90, 30}}, TextRange{100, 50}, {{95, false}, {100, true}, {119, true}, {120, false}}},
      {"an element running past the range keeps its length", {{"t", 120, 100}}, TextRange{100, 50},
       {{120, true}, {219, true}, {220, false}}},
      {"an element at the range's end ends the walk", {{"t", 150, 5}, {"t", 130, 5}},
       TextRange{100, 50}, {{150, false}, {130, false}}},
      {"an empty element is skipped", {{"t", 110, 0}, {"t", 112, 1}}, TextRange{100, 50},
       {{110, false}, {112, true}}},
      {"an element past the end of the text is cut", {{"t", 395, 10}}, std::nullopt,
       {{394, false}, {395, true}, {399, true}}},
      {"a type without a style stays plain", {{"nothing", 10, 5}}, std::nullopt, {{12, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bold on all 400 characters serves as a marker: where it is gone afterwards the text was
    // cleared, and where it remains the text was left alone.
    h->apply_highlighting({{"strong", 0, 400}}, std::nullopt);  // everything bold first
    h->apply_highlighting(c.elements, c.range);
    for (const auto& [position, red] : c.red)
      EXPECT_EQ(red_at(position), red) << position;
    // Without a range the whole text counts as the range, so both of its ends are checked for
    // clearing too.
    const TextRange r = c.range.value_or(TextRange{0, 400});
    EXPECT_FALSE(bold_at(r.location)) << "the range is cleared";
    EXPECT_FALSE(bold_at(r.end() - 1)) << "the range is cleared";
    if (c.range) {  // outside the range nothing was cleared
      EXPECT_TRUE(bold_at(r.location - 1));
      // For the range {100, 50} this is position 230, beyond 219, the last character painted by
      // the element that runs over the end.
      EXPECT_TRUE(bold_at(r.end() + 80));
    }
  }
  // A style with no traits applies none; bold and underline show as the theme says.
  h->apply_highlighting({{"plain", 0, 5}, {"strong", 10, 5}, {"link", 20, 5}}, std::nullopt);
  // The weight "heavy" gave the style no trait, so the cleared text keeps none.
  EXPECT_EQ(storage.attributes_at(2).font_traits, 0u);
  EXPECT_EQ(storage.attributes_at(12).font_traits, unsigned(ak::kBoldFontMask));
  EXPECT_EQ(storage.attributes_at(22).underline, ak::kUnderlineStyleSingle);
}

// The attributes set here include a link, a background and a font, which no style of the theme's
// elements would add. Clearing therefore has to drop everything, not just what the current theme
// can paint.
TEST_F(Highlighting, ClearingReturnsTheRangeWhollyToTheBodyStyle) {
  auto h = bound(std::string(50, 'x'));
  h->apply_styles_from_stylesheet(write_theme("clear.yml", kTheme));
  ak::TextAttributes everything;
  everything.foreground = hex("#f00");
  everything.background = hex("#0f0");
  everything.link = "https://example.com";
  everything.underline = ak::kUnderlineStyleSingle;
  everything.font = pf::Font("Test Serif", 20);
  everything.font_traits = ak::kBoldFontMask | ak::kItalicFontMask;
  view->text_storage().add_attributes(everything, TextRange{0, 50});
  h->clear_highlighting();
  // Text in the body style carries no attributes of its own; its colour comes from the view. One
  // single run also shows that no leftover splits the text.
  EXPECT_TRUE(view->text_storage().attributes_at(10).empty());
  EXPECT_EQ(view->text_storage().run_count(), 1u);
  // The clear look is the theme's body.
  EXPECT_EQ(h->default_text_color(), hex("#333"));
  EXPECT_EQ(view->text_color(), hex("#333"));
}

// A repaint also resets the typing attributes, the look of the next typed character, to the
// theme's defaults. Until a theme is applied there are no such defaults, and what the user has set
// must survive.
TEST_F(Highlighting, BeforeAnyThemeARepaintLeavesTheTypingAttributesAlone) {
  auto h = bound("# Title\n");
  ak::TextAttributes typed;
  typed.foreground = hex("#123");
  view->set_typing_attributes(typed);
  // The list is put in by hand so that the repaint has elements to work with and the test does not
  // depend on a parse.
  h->cache_element_list(Elements{{"heading1", 0, 7}});
  h->apply_visible_range_highlighting();
  EXPECT_EQ(view->typing_attributes(), typed);
  h->apply_styles_from_stylesheet(write_theme("typing.yml", kTheme));
  h->apply_visible_range_highlighting();
  EXPECT_EQ(view->typing_attributes(), *h->default_typing_attributes());
}

// ---- Theme files -------------------------------------------------------------------------------

TEST_F(Highlighting, ThemeFilesBecomeStyleEntries) {
  MarkdownHighlighterStyle theme;
  theme.load_style_file(write_theme("entries.yml", R"(
body:
  color: "#333"
  background-color: "#fff"
  caret: "#c30"
  font-family: Test Serif
  font-size: 14px
selection:
  background-color: "#cdf"
h1:
  color: "#148"
  font-weight: bold
  font-size: 20px
em:
  font-style: italic
a:
  color: "#06c"
  text-decoration: underline
strong:
  font-weight: heavy
size_number:
  font-size: 14
size_zero:
  font-size: 0px
family_only:
  font-family: Test Mono
ignored:
  font-style: Italic
  font-weight: 700
  text-decoration: line-through
hr:
  color: "#999"
link:
  color: "#abc"
colour_text: "#fff"
)"));
  const auto& styles = *theme.styles();
  const StyleEntry& body = styles.at("body");
  EXPECT_EQ(body.attributes_to_add.foreground, hex("#333"));
  EXPECT_EQ(body.attributes_to_add.background, hex("#fff"));
  EXPECT_EQ(body.caret, hex("#c30"));
  // The family is kept as the YAML value, while the size has been read from "14px" into a number.
  // The font is built from both.
  EXPECT_EQ(body.font_family, pf::Value("Test Serif"));
  EXPECT_EQ(body.font_size, 14.0);
  EXPECT_EQ(body.attributes_to_add.font, pf::Font("Test Serif", 14));

  const StyleEntry& h1 = styles.at("heading1");
  // The entry is stored under the tree's type, but remembers the name that the file used.
  EXPECT_EQ(h1.element_type, "h1");
  EXPECT_EQ(h1.font_traits_to_add, unsigned(ak::kBoldFontMask));
  // A size without a family takes the family of the editor font.
  EXPECT_EQ(h1.attributes_to_add.font, pf::Font("DejaVu Sans Mono", 20));

  const StyleEntry& em = styles.at("emphasis");
  EXPECT_EQ(em.element_type, "em");
  EXPECT_EQ(em.font_traits_to_add, unsigned(ak::kItalicFontMask));
  // Italic is kept as a trait to add to whatever font the text has, so it does not appear among
  // the attributes.
  EXPECT_TRUE(em.attributes_to_add.empty());
  EXPECT_TRUE(em.attributes_to_remove.empty());

  EXPECT_EQ(styles.at("strong").font_traits_to_add, 0u);
  // A size has to be text with its unit: a bare 14 is not taken. "0px" is read as zero, but a size
  // of zero makes no font.
  EXPECT_FALSE(styles.at("size_number").font_size);
  EXPECT_FALSE(styles.at("size_number").attributes_to_add.font);
  EXPECT_EQ(styles.at("size_zero").font_size, 0.0);
  EXPECT_FALSE(styles.at("size_zero").attributes_to_add.font);
  // A family without a size takes the 13 points of the editor font.
  EXPECT_EQ(styles.at("family_only").attributes_to_add.font, pf::Font("Test Mono", 13));
  // Values are matched exactly. "Italic" with a capital, the numeric weight 700 and "line-through"
  // each leave the style empty, and none of them counts as a problem.
  EXPECT_EQ(styles.at("ignored").font_traits_to_add, 0u);
  EXPECT_TRUE(styles.at("ignored").attributes_to_add.empty());
  EXPECT_TRUE(styles.count("horizontalRule"));
  // "a" and "link" both: the later one.
  EXPECT_EQ(styles.at("link").attributes_to_add.foreground, hex("#abc"));
  // The later entry replaces the earlier one as a whole. Had the two been merged, the underline
  // from "a" would still be here.
  EXPECT_FALSE(styles.at("link").attributes_to_add.underline);
  // A key at the top level whose value is plain text instead of a mapping makes no entry.
  EXPECT_FALSE(styles.count("colour_text"));
  EXPECT_TRUE(theme.problems().empty());

  // A second file replaces every entry.
  theme.load_style_file(write_theme("second.yml", "em:\n  font-style: italic\n"));
  EXPECT_EQ(theme.styles()->size(), 1u);
  EXPECT_FALSE(theme.style("body"));
}

TEST_F(Highlighting, AColourThatIsNoColourLeavesItsKeyOut) {
  MarkdownHighlighterStyle theme;
  theme.load_style_file(write_theme("colours.yml", R"(
image_name:
  color: no-such-image
  background-color: "#0f0"
unknown_name:
  color: :grey
boolean:
  color: true
unquoted:
  color: #fff
number:
  color: 0xff0000
)"));
  // A bad colour costs its own key and nothing more; the background beside it is still read.
  EXPECT_FALSE(theme.style("image_name")->attributes_to_add.foreground);
  EXPECT_EQ(theme.style("image_name")->attributes_to_add.background, hex("#0f0"));
  EXPECT_FALSE(theme.style("unknown_name")->attributes_to_add.foreground);
  EXPECT_FALSE(theme.style("boolean")->attributes_to_add.foreground);
  // In YAML an unquoted # after a space begins a comment, so this colour has no value at all.
  // Themes have to quote their hex colours.
  EXPECT_FALSE(theme.style("unquoted")->attributes_to_add.foreground);
  // YAML reads 0xff0000 as an integer, and its bytes are taken as red, green and blue.
  EXPECT_EQ(theme.style("number")->attributes_to_add.foreground, hex("#f00"));
  // One problem for each of the four colours left out. The number is a valid colour and adds none.
  EXPECT_EQ(theme.problems().size(), 4u);
}

// The table is emptied after the file has been read but before its content is accepted. A missing
// file therefore leaves the old theme in place, while a file with bad content leaves no theme.
TEST_F(Highlighting, FilesThatAreNoThemes) {
  MarkdownHighlighterStyle theme;
  theme.load_style_file(write_theme("ok.yml", "em:\n  font-style: italic\n"));
  // Unreadable: the table stays, the error reaches the caller.
  EXPECT_THROW(theme.load_style_file(t::fixture_home() + "/missing.yml"), ThemeFileError);
  EXPECT_TRUE(theme.style("emphasis"));
  // Not YAML, or a single value: the table is emptied.
  EXPECT_THROW(theme.load_style_file(write_theme("bad.yml", "a: [1, 2\n  b: }")), ThemeFileError);
  EXPECT_TRUE(theme.styles()->empty());
  EXPECT_THROW(theme.load_style_file(write_theme("scalar.yml", "just text\n")), ThemeFileError);
  // Empty, or several documents: no element, no error.
  EXPECT_NO_THROW(theme.load_style_file(write_theme("empty.yml", "")));
  EXPECT_TRUE(theme.styles()->empty());
  EXPECT_NO_THROW(
      theme.load_style_file(write_theme("two.yml", "em:\n  font-style: italic\n---\nb: 1\n")));
  // With several documents even the first one is not used, although it would be a valid theme by
  // itself.
  EXPECT_TRUE(theme.styles()->empty());
}

// ---- Applying a theme to the editor ------------------------------------------------------------

TEST_F(Highlighting, AThemeGivesTheEditorItsLook) {
  auto h = bound("text");
  // What the selection looks like when a theme says nothing about it; several cases below fall
  // back on this.
  const ak::TextAttributes platform_selection = [] {
    ak::TextAttributes a;
    a.background = ak::TextView::selected_text_background_color();
    return a;
  }();
  struct Case {
    const char* what;
    std::string yaml;
    std::function<void()> check;
  };
  // The order of the cases matters, because text and background colours carry over from one to the
  // next. The second case expects the #fee background that the first has set, and the third still
  // finds its #333 text.
  const std::vector<Case> cases{
      {"a full body", "body:\n  color: \"#333\"\n  background-color: \"#fee\"\n  caret: \"#c30\"\n",
       [&] {
         EXPECT_EQ(view->text_color(), hex("#333"));
         EXPECT_EQ(view->background_color(), hex("#fee"));
         EXPECT_EQ(view->insertion_point_color(), hex("#c30"));
         EXPECT_EQ(view->font(), pf::Font("DejaVu Sans Mono", 13));
       }},
      {"no body keeps the colours", "em:\n  font-style: italic\n",
       [&] {
         EXPECT_EQ(view->text_color(), hex("#333"));
         EXPECT_EQ(view->background_color(), hex("#fee"));
         EXPECT_EQ(view->selected_text_attributes(), platform_selection);
       }},
      {"only a background", "body:\n  background-color: \"#000\"\n",
       [&] {
         EXPECT_EQ(view->background_color(), hex("#000"));
         EXPECT_EQ(view->text_color(), hex("#333"));
       }},
      {"only a size", "body:\n  font-size: 16px\n",
       [&] { EXPECT_EQ(view->font(), pf::Font("DejaVu Sans Mono", 16)); }},
      {"only a family", "body:\n  font-family: Test Serif\n",
       [&] { EXPECT_EQ(view->font(), pf::Font("Test Serif", 13)); }},
      {"a size of 0px", "body:\n  font-size: 0px\n",
       [&] { EXPECT_EQ(view->font(), pf::Font("DejaVu Sans Mono", 13)); }},
      {"an unknown family", "body:\n  font-family: Nowhere Sans\n",
       [&] { EXPECT_EQ(view->font(), pf::Font("DejaVu Sans Mono", 13)); }},
      {"traits of the body do nothing",
       "body:\n  font-style: italic\n  font-weight: bold\n  text-decoration: underline\n",
       [&] {
         EXPECT_EQ(view->font(), pf::Font("DejaVu Sans Mono", 13));
         EXPECT_TRUE(view->text_storage().attributes_at(0).empty());
       }},
      {"a selection colour on the platform's background", "selection:\n  color: \"#f00\"\n",
       [&] {
         // A theme that gives just a text colour for the selection keeps the platform's
         // background, so that the selection stays visible.
         ak::TextAttributes a = platform_selection;
         a.foreground = hex("#f00");
         EXPECT_EQ(view->selected_text_attributes(), a);
       }},
      {"a selection background and underline",
       "selection:\n  background-color: \"#cdf\"\n  text-decoration: underline\n",
       [&] {
         // Once the theme names a background, nothing of the platform's selection look remains.
         ak::TextAttributes a;
         a.background = hex("#cdf");
         a.underline = ak::kUnderlineStyleSingle;
         EXPECT_EQ(view->selected_text_attributes(), a);
       }},
      {"no selection after one with colours", "em:\n  font-style: italic\n",
       [&] { EXPECT_EQ(view->selected_text_attributes(), platform_selection); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Font, caret and highlighting start afresh for each case. Colours are not reset, since the
    // cases check that a theme without a body keeps them.
    view->set_font(Preferences::editor_font());
    view->set_insertion_point_color(std::nullopt);
    h->clear_highlighting();
    h->apply_styles_from_stylesheet(write_theme("look.yml", c.yaml));
    c.check();
  }
  // Applying the same theme twice gives the same editor.
  const std::string twice = write_theme("twice.yml", kTheme);
  h->apply_styles_from_stylesheet(twice);
  // Text colour, background, font and selection look are taken after the first run. A difference
  // after the second would mean that applying a theme builds on its own earlier result.
  const auto once = std::make_tuple(view->text_color(), view->background_color(), view->font(),
                                    view->selected_text_attributes());
  h->apply_styles_from_stylesheet(twice);
  EXPECT_EQ(once, std::make_tuple(view->text_color(), view->background_color(), view->font(),
                                  view->selected_text_attributes()));
}

// The new theme has no style for links, so it could not tell which attributes the old one had put
// there. Applying a theme has to clear the old highlighting entirely.
TEST_F(Highlighting, ANewThemeLeavesNoUnderlineOfTheOldHighlighting) {
  auto h = bound("[a](b) text");
  h->apply_styles_from_stylesheet(write_theme("underline.yml", kTheme));
  h->apply_highlighting({{"link", 0, 6}}, std::nullopt);
  EXPECT_TRUE(view->text_storage().attributes_at(1).underline);
  h->apply_styles_from_stylesheet(write_theme("plain.yml", "em:\n  font-style: italic\n"));
  EXPECT_TRUE(view->text_storage().attributes_at(1).empty());
}

TEST_F(Highlighting, PaintingAndThemesNeverChangeTheTextItsNoticeOrItsUndo) {
  auto h = bound("# Title\n\nSome *text* and **more**.\n");
  // Highlighting changes attributes and not characters. A change notice from it would look like an
  // edit by the user, and an undo step would make the undo command appear to do nothing.
  int notices = 0;
  auto token = pf::NotificationCenter::default_center().add_observer(
      ak::TextView::kDidChangeNotification, {}, pf::DispatchQueue::main(),
      [&](const pf::Notification&) { ++notices; });
  h->apply_styles_from_stylesheet(write_theme("quiet.yml", kTheme));
  h->activate();
  h->request_parsing(false);
  // The worker's result has to be painted before the checks, or the background path would go
  // untested.
  EXPECT_TRUE(t::run_until([&] { return !h->is_worker_running(); }));
  h->apply_styles_from_stylesheet(Preferences::editor_theme_current_path());
  h->clear_highlighting();
  // The observer writes to a local counter, so it has to go before the test returns.
  pf::NotificationCenter::default_center().remove_observer(token);
  EXPECT_EQ(notices, 0);
  EXPECT_FALSE(view->undo_manager()->can_undo());
  EXPECT_EQ(view->string(), "# Title\n\nSome *text* and **more**.\n");
}

// ---- Scheduling --------------------------------------------------------------------------------

// A highlighter whose worker runs only when the test says so.
class Scheduling : public Highlighting {
 protected:
  // The base goes first because it sets up the fonts.
  void SetUp() override {
    Highlighting::SetUp();
    Preferences::set_defaults();
  }
  // The task runner captures the fixture, so it must not be called after the fixture is gone.
  // While the highlighter is created, bound and themed, background tasks run at once; from the
  // last step on they are queued, so the tasks that a test counts come from its own requests.
  std::shared_ptr<MarkdownHighlighter> held(const std::string& text, double wait = 0.05) {
    MarkdownHighlighter::Environment env;
    env.run_in_background = [this](MarkdownHighlighter::Task task) {
      if (hold)
        tasks.push_back(std::move(task));
      else
        task();
    };
    auto h = MarkdownHighlighter::create(env);
    view = MarkdownEditorTextView::make();
    view->set_string(text);
    h->init_with_text_view(view, wait);
    h->apply_styles_from_stylesheet(write_theme("schedule.yml", kTheme));
    hold = true;
    return h;
  }
  // Runs the held worker tasks, then lets their results reach the main queue.
  void run_worker() {
    // The queue is emptied before any task runs. A result may lead to another parse, which then
    // lands in the fresh queue and waits for the next call instead of disturbing this loop.
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& task : now)
      task();
    // Results come back through the main queue and so need the loop to turn. The time is shorter
    // than the 0.05 second typing pause.
    t::run_for(0.02);
  }
  // False while held() sets things up, then true for the rest of the test.
  bool hold = false;
  // Background work in the order of its requests, waiting for run_worker().
  std::vector<MarkdownHighlighter::Task> tasks;
};

TEST_F(Scheduling, RequestsWithoutArgumentAreSynchronous) {
  auto h = held("# Title\n\ntext *em*\n");
  h->request_parsing();
  ASSERT_TRUE(h->cached_elements());
  EXPECT_EQ(h->cached_elements()->front(), (HighlightElement{"heading1", 0, 7}));
  // With the cache empty again, a filled one after activation proves that activating parses by
  // itself.
  h->clear_elements_cache();
  h->activate();
  EXPECT_TRUE(h->cached_elements());
  // Neither the request nor the activation went through the background.
  EXPECT_TRUE(tasks.empty());
  EXPECT_TRUE(h->is_active());
}

TEST_F(Scheduling, OneBackgroundParseAtATimeAndATextChangedMeanwhileIsParsedAgain) {
  auto h = held("*a*\n");
  auto& storage = view->text_storage();
  h->request_parsing(false);
  EXPECT_TRUE(h->is_worker_running());
  ASSERT_EQ(tasks.size(), 1u);
  // A background request starts no second worker; a synchronous one parses at once, with the
  // main thread's parser.
  h->request_parsing(false);
  EXPECT_EQ(tasks.size(), 1u);
  h->request_parsing(true);
  ASSERT_TRUE(h->cached_elements());
  EXPECT_EQ(h->cached_elements()->front(), (HighlightElement{"emphasis", 0, 3}));
  // The synchronous request marks the running worker's result as possibly out of date. It is a
  // mark and not a verdict: the text is compared when the result arrives.
  EXPECT_TRUE(h->is_worker_results_invalid());
  // The text did not change: the worker's list is painted, and all is idle.
  run_worker();
  EXPECT_FALSE(h->is_worker_running());
  EXPECT_FALSE(h->is_worker_results_invalid());
  EXPECT_TRUE(tasks.empty());
  EXPECT_TRUE(storage.attributes_at(1).font_traits & ak::kItalicFontMask);

  // The text changes while the worker parses: its list is dropped, nothing is parsed whole on the
  // main thread, and the present text goes to the worker in turn.
  h->request_parsing(false);
  view->set_string("**bb** *a*\n");
  // Still the list of the synchronous request for the old text, kept for comparison at the end.
  const auto cached = h->cached_elements();
  run_worker();
  // The dropped result started a new task while it was handled on the main queue, so the worker
  // never appeared idle in between.
  EXPECT_TRUE(h->is_worker_running());
  ASSERT_EQ(tasks.size(), 1u);
  // The old list held an emphasis at {0, 3}, which would have made this character italic.
  EXPECT_TRUE(storage.attributes_at(2).empty()) << "the old list is not painted";
  run_worker();
  EXPECT_FALSE(h->is_worker_running());
  EXPECT_TRUE(tasks.empty());
  // In "**bb** *a*" position 2 is the first b and position 8 is the a.
  EXPECT_TRUE(storage.attributes_at(2).font_traits & ak::kBoldFontMask);
  EXPECT_TRUE(storage.attributes_at(8).font_traits & ak::kItalicFontMask);
  EXPECT_EQ(h->cached_elements(), cached) << "a background request never caches";
}

TEST_F(Scheduling, ABackgroundResultPaintsTheWholeText) {
  std::string text = "**bold**\n\n";
  // 200 fillers of six characters put the end 1200 characters further on, well past the 500 that
  // are parsed when nothing is visible. The character at length minus 4 is the d of "end".
  for (int i = 0; i < 200; ++i)
    text += "line\n\n";
  text += "**end**\n";
  auto h = held(text);
  h->request_parsing(false);
  run_worker();
  EXPECT_TRUE(view->text_storage().attributes_at(2).font_traits & ak::kBoldFontMask);
  EXPECT_TRUE(view->text_storage().attributes_at(view->length() - 4).font_traits &
              ak::kBoldFontMask);
}

TEST_F(Scheduling, ASynchronousRequestGivesPositionsInTheWholeText) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "paragraph " + std::to_string(i) + "\n\n";
  // Bytes and UTF-16 units agree because the text is plain ASCII. The value is 1390.
  const auto emphasis = static_cast<int64_t>(text.size());
  text += "*end*\n";
  auto h = held(text);
  // Not shown: the source is the first 500 characters; make the end visible by asking for it.
  const TextRange source = MarkdownHighlighter::source_range(view->string16(), {emphasis, 6});
  const std::string piece = view->substring(source);
  const Elements list = h->parse(piece, source.location);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), (HighlightElement{"emphasis", emphasis, 5}));
}

TEST_F(Scheduling, TypingMakesOneSynchronousRequestAfterThePause) {
  auto h = held("text\n");
  h->activate();
  // Activation has just filled the cache; emptied, it shows when the next parse takes place.
  h->clear_elements_cache();
  auto last_change = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) {
    if (i > 0) t::run_for(0.01);
    // Each insertion starts the pause anew. The steps are 10 ms apart, shorter than the 50 ms
    // pause, so the timer does not run out between them.
    view->insert_text(std::u16string_view(u"x"), TextRange{0, 0});
    last_change = std::chrono::steady_clock::now();
    EXPECT_FALSE(h->cached_elements()) << "no parse while typing goes on";
  }
  EXPECT_TRUE(h->has_pending_timer());
  ASSERT_TRUE(t::run_until([&] { return h->cached_elements().has_value(); }));
  // The clock was read after the insertion, when the timer was already running, so the bound lies
  // a little below the full 50 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - last_change, std::chrono::milliseconds(45));
  EXPECT_FALSE(h->has_pending_timer());

  // Two activations still give one timer; one deactivation ends all reaction to typing.
  h->activate();
  view->insert_text(std::u16string_view(u"y"), TextRange{0, 0});
  EXPECT_TRUE(h->has_pending_timer());
  t::run_until([&] { return !h->has_pending_timer(); });
  h->deactivate();
  // Deactivating also drops the cached list.
  EXPECT_FALSE(h->cached_elements());
  view->insert_text(std::u16string_view(u"z"), TextRange{0, 0});
  EXPECT_FALSE(h->has_pending_timer());
  // Deactivating again changes nothing.
  h->cache_element_list(Elements{});
  h->deactivate();
  // An empty list still counts as cached. It survives because the second call finds the
  // highlighter inactive and does not clear anything.
  EXPECT_TRUE(h->cached_elements());
}

TEST_F(Scheduling, APendingTimerStillFiresAfterDeactivation) {
  auto h = held("*a*\n");
  h->activate();
  view->insert_text(std::u16string_view(u"b"), TextRange{0, 0});
  ASSERT_TRUE(h->has_pending_timer());
  h->deactivate();
  // Deactivation emptied the cache, so a filled one can only come from the timer that was already
  // running.
  EXPECT_TRUE(t::run_until([&] { return h->cached_elements().has_value(); }));
}

TEST_F(Scheduling, WithoutHighlightingWhileTypingOnlyActivationParses) {
  Preferences::set_editor_syntax_highlight_while_typing(pf::Value(false));
  auto h = held("*a*\n");
  // The preference is switched back on after binding to show that the highlighter keeps the value
  // it found when it was set up.
  Preferences::set_editor_syntax_highlight_while_typing(pf::Value(true));
  EXPECT_FALSE(h->parse_and_highlight_automatically());
  h->activate();
  // Activation parses once even so; it is the reaction to typing that is off.
  EXPECT_TRUE(h->cached_elements());
  view->insert_text(std::u16string_view(u"b"), TextRange{0, 0});
  EXPECT_FALSE(h->has_pending_timer());
}

TEST_F(Scheduling, AHighlighterBoundWithoutAnIntervalWaitsOneSecond) {
  auto h = MarkdownHighlighter::create();
  h->init_with_text_view(ak::TextView::make());
  EXPECT_EQ(h->wait_interval(), 1.0);
}

TEST_F(Scheduling, ALateResultForAHighlighterThatIsGoneDoesNothing) {
  auto h = held("*a*\n");
  h->request_parsing(false);
  ASSERT_EQ(tasks.size(), 1u);
  std::weak_ptr<MarkdownHighlighter> weak = h;
  h.reset();
  // Neither the queued task nor the view keeps the highlighter alive, so closing an editor does
  // not have to wait for its worker.
  EXPECT_TRUE(weak.expired());
  run_worker();  // the result reaches the main queue and finds nobody
  SUCCEED();
}

TEST_F(Scheduling, AFailedPaintClearsBothWorkerFlags) {
  auto h = held("*a*\n");
  h->request_parsing(false);
  // The first request sets the running flag and this one the invalid flag, so both are up when the
  // paint fails. Left set, the running flag would block every later background request.
  h->request_parsing(true);
  // The handler throws as soon as painting touches an attribute, which puts the failure in the
  // middle of the paint.
  view->text_storage().set_attributes_changed_handler(
      [](TextRange) { throw std::runtime_error("the storage refused"); });
  t::LogCapture log;
  run_worker();
  EXPECT_FALSE(h->is_worker_running());
  EXPECT_FALSE(h->is_worker_results_invalid());
  EXPECT_EQ(log.count("Exception in -applyHighlighting:withRange: the storage refused"), 1u);
  // The visible repaint is guarded the same way, and resets the typing attributes all the same.
  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  window->set_content_view(view);
  window->make_key_and_order_front();
  // A view outside a window shows no characters, and a repaint of the visible range would then
  // have nothing to fail on.
  ASSERT_TRUE(t::run_until([&] { return view->visible_character_range().length > 0; }));
  ak::TextAttributes typed;
  typed.foreground = hex("#123");
  view->set_typing_attributes(typed);
  h->cache_element_list(Elements{{"t", 0, 3}});
  h->apply_visible_range_highlighting();
  window->order_out();
  // The capture counts from its creation, so this is the failure of the worker's result and one
  // more from the visible repaint.
  EXPECT_EQ(log.count("Exception in -applyHighlighting:withRange: the storage refused"), 2u);
  EXPECT_EQ(view->typing_attributes(), *h->default_typing_attributes());
  // The failed paint has to close its editing group too, or later changes to the storage would
  // stay inside it.
  EXPECT_FALSE(view->text_storage().is_editing());
}

TEST_F(Scheduling, WithoutItsScriptTheHighlighterIsInertAndTheEditorWorks) {
  MarkdownHighlighter::Environment env;
  env.make_parser = [] {
    return std::make_shared<RemarkJS::Parser>(pf::Dictionary{{"file", "js/remark/missing.js"}});
  };
  t::LogCapture log;
  auto h = MarkdownHighlighter::create(env);
  // This waits for the attempt to make the parser to end, so the message is in the log by the next
  // line.
  EXPECT_FALSE(h->has_parser());
  EXPECT_EQ(log.count("syntax highlighting is off"), 1u);
  auto v = MarkdownEditorTextView::make();
  v->set_string("*a*");
  h->init_with_text_view(v, 0.05);
  h->activate();
  h->request_parsing(false);
  // A request without a parser still has to finish, or the highlighter would count as busy for
  // good.
  EXPECT_TRUE(t::run_until([&] { return !h->is_worker_running(); }));
  EXPECT_TRUE(v->text_storage().attributes_at(1).empty());
  v->insert_text(std::u16string_view(u"b"), TextRange{3, 0});
  EXPECT_EQ(v->string(), "*a*b");
}

TEST_F(Scheduling, TheFirstUseWaitsForTheParserABoundedTime) {
  MarkdownHighlighter::Environment env;
  // The parser takes 0.4 seconds and the wait ends after 0.1, so the first use gives up well
  // before the parser exists.
  env.parser_wait_seconds = 0.1;
  env.make_parser = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return std::make_shared<RemarkJS::Parser>(
        pf::Dictionary{{"file", std::string(RemarkJS::REMARK_JS_FILE)}, {"commonmark", true}});
  };
  t::LogCapture log;
  const auto start = std::chrono::steady_clock::now();
  auto h = MarkdownHighlighter::create(env);
  // Taken before has_parser() is called, so it measures creation alone.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(390));
  EXPECT_FALSE(h->has_parser());
  EXPECT_EQ(log.count("was not ready in time"), 1u);
  // Asking again gives the same answer without a second message in the log.
  EXPECT_FALSE(h->has_parser());
  EXPECT_EQ(log.count("was not ready in time"), 1u);
  // It takes the parser when it comes.
  ASSERT_TRUE(t::run_until([&] { return h->has_parser(); }));
  // A timeout is not final: the parser that came late does real work.
  EXPECT_FALSE(h->parse("*a*").empty());
}

// Creation leaves the parser to its worker (an editor is made with the window at launch, long
// before a note is edited); the first use waits for it.
TEST_F(Scheduling, CreationDoesNotWaitForTheParser) {
  MarkdownHighlighter::Environment env;
  auto release = std::make_shared<std::promise<void>>();
  // A shared future can be copied, and so can the lambda that holds it.
  std::shared_future<void> released = release->get_future().share();
  env.make_parser = [released] {
    // Blocks the making of the parser until the test lets it go, so the order of events does not
    // depend on timing.
    released.wait();
    return std::make_shared<RemarkJS::Parser>(
        pf::Dictionary{{"file", std::string(RemarkJS::REMARK_JS_FILE)}, {"commonmark", true}});
  };
  auto h = MarkdownHighlighter::create(env);
  // Creation came back while the parser could not be made yet.
  release->set_value();
  EXPECT_TRUE(h->has_parser());
  EXPECT_FALSE(h->parse("*a*").empty());
}

}  // namespace
