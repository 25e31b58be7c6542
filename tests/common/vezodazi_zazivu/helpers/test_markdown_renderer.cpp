#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/vezodazi_zazivu/helpers/MarkdownItJS.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using namespace rendering_testing;

namespace {

const std::string_view kScriptFiles[] = {
    MarkdownRenderer::MARKDOWN_IT_FILE,
    MarkdownRenderer::MARKDOWN_IT_DEFLIST_FILE,
    MarkdownRenderer::MARKDOWN_IT_FOOTNOTE_FILE,
    MarkdownRenderer::MARKDOWN_IT_ABBR_FILE,
    MarkdownRenderer::MARKDOWN_IT_SUB_FILE,
    MarkdownRenderer::MARKDOWN_IT_SUP_FILE,
    MarkdownRenderer::MARKDOWN_IT_INS_FILE,
    MarkdownRenderer::MARKDOWN_IT_MARK_FILE,
    MarkdownRenderer::MARKDOWN_IT_CHECKBOX_FILE,
    MarkdownRenderer::MARKDOWN_IT_MATHJAX_FILE,
    MarkdownRenderer::MARKDOWN_IT_LINENUMBERS_FILE,
    MarkdownRenderer::MARKDOWN_IT_ANCHOR_FILE,
    MarkdownRenderer::LINKIFY_PATTERNS_FILE,
    MarkdownRenderer::TYPOGRAPHER_PATTERNS_FILE,
    MarkdownRenderer::PLUGIN_RULES_FILE,
    MarkdownRenderer::LINK_NORMALIZE_FILE,
};

void copy_scripts(const ScopedResources& res, std::string_view except = {}) {
  for (auto file : kScriptFiles)
    if (file != except) res.copy_staged(std::string(file));
}

}  // namespace

TEST(MarkdownRenderer, EveryScriptFileIsStagedAndDefinesItsGlobal) {
  MarkdownRenderer renderer;
  auto& ctx = *renderer.markdownit().context();
  for (const char* global :
       {"markdownit", "markdownitDeflist", "markdownitFootnote", "markdownitAbbr", "markdownitSub",
        "markdownitSup", "markdownitIns", "markdownitMark", "markdownitCheckbox",
        "markdownitMathjax", "markdownitInjectLinenumbers", "markdownitAnchor"}) {
    SCOPED_TRACE(global);
    EXPECT_TRUE(ctx.global(global).is_function());
  }
}

TEST(MarkdownRenderer, NilAndEmptyTextGiveAnEmptyFragment) {
  MarkdownRenderer renderer;
  EXPECT_EQ(renderer.to_html(std::nullopt), "");
  EXPECT_EQ(renderer.to_html(""), "");
}

TEST(MarkdownRenderer, MathSettingTakesEffectAtTheNextConversion) {
  MarkdownRenderer renderer;
  set_mathjax(false);
  EXPECT_EQ(renderer.to_html("$x$"), "<p class=\"source-line\" data-source-line=\"0\">$x$</p>\n");
  set_mathjax(true);
  EXPECT_EQ(renderer.to_html("$x$"),
            "<p class=\"source-line\" data-source-line=\"0\">\\(x\\)</p>\n");
  // Any stored yes/no form counts, as the settings store reads it.
  pf::UserDefaults::standard()->set_object(pf::Value("YES"), "mathjax");
  EXPECT_NE(renderer.to_html("$x$").find("\\(x\\)"), std::string::npos);
  pf::UserDefaults::standard()->set_object(pf::Value(0), "mathjax");
  EXPECT_NE(renderer.to_html("$x$").find("$x$"), std::string::npos);
  // The rules are switched only when the setting changed, but rules switched through the engine's
  // bridge are put back at the next conversion.
  EXPECT_NE(renderer.to_html("$x$").find("$x$"), std::string::npos);
  renderer.markdownit().enable(pf::Value(pf::Array{pf::Value("math"), pf::Value("texMath")}), false);
  EXPECT_EQ(renderer.to_html("$x$"), "<p class=\"source-line\" data-source-line=\"0\">$x$</p>\n");
}

TEST(MarkdownRenderer, WrapperOnRequest) {
  MarkdownRenderer renderer;
  const std::string fragment = renderer.to_html("*a*");
  EXPECT_EQ(renderer.to_html("*a*", pf::Dictionary{{"include_wrapper", pf::Value(true)}}),
            "<html><head></head><body>" + fragment + "</body></html>");
  EXPECT_EQ(renderer.to_html("*a*", pf::Dictionary{{"include_wrapper", pf::Value(true)},
                                                   {"html_head", pf::Value("<title>t</title>")}}),
            "<html><head><title>t</title></head><body>" + fragment + "</body></html>");
  EXPECT_EQ(renderer.to_html("*a*", pf::Dictionary{{"include_wrapper", pf::Value(false)},
                                                   {"html_head", pf::Value("<title>t</title>")}}),
            fragment);
}

TEST(MarkdownRenderer, GridCommandsReachTheEngineAsMarkup) {
  MarkdownRenderer renderer;
  const std::string html = renderer.to_html("<!-- row 6 -->\nstill raw\n\n*rendered*\n");
  EXPECT_EQ(html,
            "</div></div><div class=\"row\"><div class=\"col-sm-6\">\nstill raw\n"
            "<p class=\"source-line\" data-source-line=\"3\"><em>rendered</em></p>\n");
  // Look-alikes stay comments.
  EXPECT_EQ(renderer.to_html("<!-- ROW -->\n"), "<!-- ROW -->\n");
}

// A text handed over converts as the same text lent: grid commands, math, non-ASCII text, task
// boxes, the wrapper, nothing at all. (The task boxes' ids count on from one conversion to the
// next, so each way has a renderer of its own, given the same texts in the same order.)
TEST(MarkdownRenderer, AHandedOverTextConvertsAsTheSameTextLent) {
  MarkdownRenderer lending;
  MarkdownRenderer handing;
  const std::string texts[] = {
      "",
      "<!-- row 6 -->\nstill raw\n\n*rendered*\n<!-- col 4 -->\n",
      "# Caf\xc3\xa9 \xe2\x82\xac\n\n- [ ] box\n- [x] done\n\n$x$ and "
      "\xf0\x9f\x98\x80[^1]\n\n[^1]: note\n",
  };
  const pf::Dictionary wrapper{{"include_wrapper", pf::Value(true)},
                               {"html_head", pf::Value("<title>t</title>")}};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(handing.to_html_taking(text), lending.to_html(text));
    EXPECT_EQ(handing.to_html_taking(text, wrapper), lending.to_html(text, wrapper));
  }
}

TEST(MarkdownRenderer, SharedInstanceIsBuiltOnceAndReplacedOnlyOnRequest) {
  auto first = MarkdownRenderer::instance();
  EXPECT_EQ(MarkdownRenderer::instance(), first);
  // Options after the first build are ignored.
  auto again = MarkdownRenderer::instance(pf::Dictionary{{"disable_linenumbers", pf::Value(true)}});
  EXPECT_EQ(again, first);
  EXPECT_NE(again->to_html("p").find("data-source-line"), std::string::npos);

  auto fresh = MarkdownRenderer::instance(
      pf::Dictionary{{"new_instance", pf::Value(true)}, {"disable_linenumbers", pf::Value(true)}});
  EXPECT_NE(fresh, first);
  EXPECT_EQ(MarkdownRenderer::instance(), fresh);
  EXPECT_EQ(fresh->to_html("p"), "<p>p</p>\n");
  // The renderer handed out before stays usable.
  EXPECT_NE(first->to_html("p").find("data-source-line"), std::string::npos);
}

TEST(MarkdownRenderer, WithoutLineNumbersTheirFileIsNeverRead) {
  ScopedResources res;
  copy_scripts(res, MarkdownRenderer::MARKDOWN_IT_LINENUMBERS_FILE);
  EXPECT_THROW(MarkdownRenderer(), platform::js::ScriptFileError);
  MarkdownRenderer renderer(pf::Dictionary{{"disable_linenumbers", pf::Value(true)}});
  EXPECT_EQ(renderer.to_html("# T"), "<h1 id=\"t\">T</h1>\n");
}

TEST(MarkdownRenderer, AFailedBuildIsTriedAgainByTheNextCaller) {
  // An earlier test of the same process may have left a renderer shared.
  MarkdownRenderer::forget_shared_instance_for_testing();
  ScopedResources res;
  copy_scripts(res, MarkdownRenderer::MARKDOWN_IT_ANCHOR_FILE);
  EXPECT_THROW(MarkdownRenderer::instance(), platform::js::ScriptFileError);
  EXPECT_THROW(MarkdownRenderer::instance(), platform::js::ScriptFileError);
  res.copy_staged(std::string(MarkdownRenderer::MARKDOWN_IT_ANCHOR_FILE));
  auto renderer = MarkdownRenderer::instance();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->to_html("# T"),
            "<h1 id=\"t\" class=\"source-line\" data-source-line=\"0\">T</h1>\n");
}

TEST(MarkdownRenderer, ScriptErrorsAreLoggedAndConversionGoesOn) {
  MarkdownRenderer renderer;
  radodora::testing::LogCapture log;
  // A rule name markdown-it does not know makes it throw.
  renderer.markdownit().enable(pf::Value("noSuchRule"), false);
  EXPECT_TRUE(
      log.contains("MarkdownIt: Error: MarkdownIt. Failed to enable unknown rule(s): noSuchRule"));
  EXPECT_EQ(renderer.to_html("ok"), "<p class=\"source-line\" data-source-line=\"0\">ok</p>\n");
}

// linkify's fuzzy link patterns, its check for a schema and its pre-test, as the renderer rewrites
// them, find exactly what the originals find: on hand-written texts and random ones, in the engine
// itself.
TEST(MarkdownRenderer, RewrittenLinkPatternsFindWhatTheOriginalsFind) {
  MarkdownRenderer renderer;
  auto& ctx = *renderer.markdownit().context();
  ctx.evaluate_script(read_file(radodora::testing::source_dir() +
                                "/tests/common/vezodazi_zazivu/helpers/fixtures/linkify/"
                                "compare_patterns.js"));
  const pf::Value report = ctx.evaluate_script("compareLinkifyPatterns(4000, 11)").to_value();
  EXPECT_GT(report["checked"].as_integer(), 8000);
  EXPECT_GT(report["matched"].as_integer(), 500);
  EXPECT_TRUE(report["wrapped"].as_bool());
  EXPECT_GT(report["schemas"].as_integer(), 500);
  EXPECT_GT(report["pretests"].as_integer(), 500);
  EXPECT_EQ(report["differences"], pf::Value(pf::Array{})) << report["differences"].inspect();
  // The renderer's own instance uses the rewritten search, also after its domains change.
  EXPECT_TRUE(ctx.evaluate_script("!!md.linkify.re.link_no_ip_fuzzy.original").to_bool());
  // Text without surrogates takes the form with single-class label and path steps.
  EXPECT_TRUE(
      ctx.evaluate_script("md.linkify.re.link_no_ip_fuzzy.surrogateFreeSource !== null").to_bool());
  EXPECT_TRUE(
      ctx.evaluate_script("md.linkify.re.link_fuzzy.surrogateFreeSource !== null").to_bool());
  EXPECT_TRUE(ctx.evaluate_script("md.linkify.re.http.surrogateFreeSource !== null").to_bool());
  EXPECT_TRUE(ctx.evaluate_script("!!md.linkify.re.schema_test.original && "
                                  "!!md.linkify.re.pretest.original")
                  .to_bool());
  EXPECT_TRUE(
      ctx.evaluate_script("md.linkify.tlds('onion', true); !!md.linkify.re.link_fuzzy.original && "
                          "!!md.linkify.re.pretest.original")
          .to_bool());
  EXPECT_NE(renderer.to_html("see www.example.onion/x").find("href=\"http://www.example.onion/x\""),
            std::string::npos);
  // A schema added later is found by the check made anew for it.
  EXPECT_TRUE(
      ctx.evaluate_script("md.linkify.add('git:', 'http:'); !!md.linkify.re.schema_test.original")
          .to_bool());
  EXPECT_NE(renderer.to_html("see (git://example.com/x)").find("href=\"git://example.com/x\""),
            std::string::npos);
}

TEST(MarkdownRenderer, RewrittenPluginRulesGiveThePluginsTextAndKeepTheWordsBeforeABox) {
  MarkdownRenderer renderer;
  auto& ctx = *renderer.markdownit().context();
  // The plugins' own rules beside ours, on texts with footnotes and task boxes of every kind, fixed
  // and random, rendered in the same order by all (the box ids count on from render to render).
  // The checkbox plugin drops the words before a box in the same text; ours keeps them. So ours
  // is held against the plugins' rules run after a rule of the test's own that first cuts such a
  // text in two at its box (the plugin then finds the box at the start of the second text), and
  // against the plugins' rules alone wherever no text has words before its box.
  const pf::Value report = ctx.evaluate_script(R"JS((function () {
  var options = { divWrap: true, divClass: "checkbox abc-checkbox abc-checkbox-success" };
  var box = /\[(X|\s|\_|\-)\]\s(.*)/i;
  var cuts = 0;
  function cutBeforeBoxes(state) {
    state.tokens.forEach(function (block) {
      if (block.type !== "inline") return;
      var children = [];
      block.children.forEach(function (child) {
        var m = child.type === "text" ? child.content.match(box) : null;
        if (m && m.index > 0) {
          var before = new state.Token("text", "", 0);
          before.content = child.content.slice(0, m.index);
          child.content = child.content.slice(m.index);
          children.push(before);
          cuts++;
        }
        children.push(child);
      });
      block.children = children;
    });
  }
  function make(cut) {
    var md = markdownit({ html: true, typographer: true, linkify: true });
    md.use(markdownitFootnote);
    md.use(markdownitCheckbox, options);
    if (cut) md.core.ruler.before("checkbox", "cut_before_boxes", cutBeforeBoxes);
    return md;
  }
  var plain = make(false), cut = make(true), ours = make(false);
  radodoraPluginRules.install(ours, options);
  var texts = [
    "", "a[^1] b[^1] c[^2]\n\n[^1]: one\n[^2]: two\n", "x^[inline *note*] y^[another]",
    "[^a]: first\n\n    second paragraph\n\nref[^a]", "r[^b]\n\n[^b]: - a list\n  - item\n",
    "r[^c]\n\n[^c]:\n    code block\n", "missing[^none] ref", "[^d]\n\n[^d]: def\n\n[^d]: again",
    "- [ ] open\n- [x] done\n- [X] caps\n- [_] under\n- [-] dash\n- [y] no",
    "[ ] one\n[ ] two in one paragraph", "*[ ] emphasis* and [x] later", "> - [ ] quoted task",
    "| [ ] cell |\n|---|\n| [x] body |", "text [ ]no space [x]\n", "1. [ ] numbered^[note]",
    "Buy milk [x] done", "see [ ] here and more", "- Buy milk [x] done\n- [ ] start",
    "a [x] b [ ] c", "first\nthen [ ] box", "**bold** [ ] after", "x [ ] y[^1]\n\n[^1]: n [x] m",
  ];
  var alphabet = ["[^1]", "[^1]: d\n", "^[i]", "[ ] ", "[x] ", "- ", "\n", "\n\n", "a", " ",
                  "*", "    ", "[^2]: e\n\n    f\n", "> "];
  var seed = 28;
  function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; }
  for (var i = 0; i < 3000; i++) {
    var t = "";
    for (var n = next() % 20; n > 0; n--) t += alphabet[next() % alphabet.length];
    texts.push(t);
  }
  var differences = [], unlike = [], sameAsPlugin = 0, kept = 0;
  texts.forEach(function (t) {
    var before = cuts;
    var a = plain.render(t), c = cut.render(t), b = ours.render(t);
    if (b !== c && differences.length < 20) differences.push({ text: t, cut: c, rewritten: b });
    if (cuts === before) {
      sameAsPlugin++;
      if (a !== b && unlike.length < 20) unlike.push({ text: t, original: a, rewritten: b });
    } else if (b.length > a.length) {
      kept++;
    }
  });
  return { checked: texts.length, differences: differences, unlike: unlike,
           sameAsPlugin: sameAsPlugin, kept: kept };
})())JS")
                               .to_value();
  EXPECT_GT(report["checked"].as_integer(), 3000);
  EXPECT_EQ(report["differences"], pf::Value(pf::Array{})) << report["differences"].inspect();
  EXPECT_EQ(report["unlike"], pf::Value(pf::Array{})) << report["unlike"].inspect();
  // Both kinds of text are well represented.
  EXPECT_GT(report["sameAsPlugin"].as_integer(), 1000);
  EXPECT_GT(report["kept"].as_integer(), 500);
  // The renderer's own instance runs the rewritten rules.
  EXPECT_NE(renderer.to_html("- [x] done[^1]\n\n[^1]: note").find("checked=\"true\""),
            std::string::npos);
}

// Words before a task box stay where they stood, the box and its label after them; a text that
// begins with its box is made as the plugin makes it.
TEST(MarkdownRenderer, TheWordsBeforeATaskBoxStayBeforeIt) {
  const auto box = [](int id, bool checked, const std::string& label) {
    const std::string name = "checkbox" + std::to_string(id);
    return "<div class=\"checkbox abc-checkbox abc-checkbox-success\"><input type=\"checkbox\" "
           "id=\"" +
           name + "\"" + (checked ? " checked=\"true\"" : "") + "><label for=\"" + name + "\">" +
           label + "</label></div>";
  };
  const auto para = [](int line, const std::string& inner) {
    return "<p class=\"source-line\" data-source-line=\"" + std::to_string(line) + "\">" + inner +
           "</p>\n";
  };
  const auto item = [](int line, const std::string& inner) {
    return "<li class=\"source-line\" data-source-line=\"" + std::to_string(line) + "\">" + inner +
           "</li>\n";
  };
  struct Case {
    std::string text, html;
  };
  const std::vector<Case> cases = {
      {"[x] done", para(0, box(0, true, "done"))},
      {"[ ] open task", para(0, box(0, false, "open task"))},
      {"Buy milk [x] done", para(0, "Buy milk " + box(0, true, "done"))},
      {"see [ ] here and more", para(0, "see " + box(0, false, "here and more"))},
      {"*Buy* milk [X] done", para(0, "<em>Buy</em> milk " + box(0, true, "done"))},
      {"first line\nBuy milk [ ] done", para(0, "first line\nBuy milk " + box(0, false, "done"))},
      {"a [x] b [ ] c", para(0, "a " + box(0, true, "b [ ] c"))},
      {"No [ ]box here", para(0, "No [ ]box here")},
      {"- [ ] start\n- Buy milk [x] done\n", "<ul>\n" + item(0, box(0, false, "start")) +
                                                 item(1, "Buy milk " + box(1, true, "done")) +
                                                 "</ul>\n"},
      {"1. see [ ] here\n", "<ol>\n" + item(0, "see " + box(0, false, "here")) + "</ol>\n"},
      {"> quoted [-] dash\n",
       "<blockquote>\n" + para(0, "quoted " + box(0, false, "dash")) + "</blockquote>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A renderer of its own, so that its boxes count from 0.
    MarkdownRenderer renderer;
    EXPECT_EQ(renderer.to_html(c.text), c.html);
  }
}

TEST(MarkdownRenderer, RewrittenTypographerRuleGivesTheOriginalsText) {
  MarkdownRenderer renderer;
  auto& ctx = *renderer.markdownit().context();
  // markdown-it's own instance beside one with the rewritten rule, on texts that hold every
  // replacement, their edges and autolinks, fixed and random.
  const pf::Value report = ctx.evaluate_script(R"JS((function () {
  var plain = markdownit({ html: true, typographer: true, linkify: true });
  var ours = markdownit({ html: true, typographer: true, linkify: true });
  radodoraTypographer.install(ours);
  var texts = [
    "", "a -- b", "a --- b", "a---b", "--", "---", "----", "a--b", "a -- -- b", "x+-y", "+-+-",
    "wait...", "wait..", "?....", "!.....", "?!?!", "???", "????", "!!!!!!", "?!?!?!?", "?!.?!?!",
    ",,", "a,,,b", "(c) (C) (tm) (TM) (r) (p) (P)", "(c)-- (tm)...", "www.example.com/a--b...",
    "<https://e.com/--x...>", "[a -- b](x.md) -- c", "`a -- b` -- c", "line one --\n-- line two",
    "**a**--*b*", "?? !! ?!?!?!?! ...?", "a\u2026?!?!", "x ?\u2026 y",
  ];
  var alphabet = ["?", "!", ".", ",", "-", "+", " ", "a", "\n", "(c)", "\u2026", "*", "_", "`"];
  var seed = 7;
  function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; }
  for (var i = 0; i < 3000; i++) {
    var t = "";
    for (var n = next() % 24; n > 0; n--) t += alphabet[next() % alphabet.length];
    texts.push(t);
  }
  var differences = [];
  texts.forEach(function (t) {
    var a = plain.render(t), b = ours.render(t);
    if (a !== b && differences.length < 20) differences.push({ text: t, original: a, rewritten: b });
  });
  return { checked: texts.length, differences: differences,
           same: radodoraTypographer.replaceRare("?!?!?! a -- b... +-") };
})())JS")
                               .to_value();
  EXPECT_GT(report["checked"].as_integer(), 3000);
  EXPECT_EQ(report["differences"], pf::Value(pf::Array{})) << report["differences"].inspect();
  EXPECT_EQ(report["same"], pf::Value("!!! a \u2013 b\u2026 \u00B1"));
  // The renderer's own instance runs the rewritten rule.
  EXPECT_NE(renderer.to_html("Really?!?!?! Yes -- no...").find("Really!!! Yes \u2013 no\u2026"),
            std::string::npos);
}

TEST(MarkdownRenderer, PlainLinkAddressesAreNormalisedAsMarkdownItNormalisesThem) {
  MarkdownRenderer renderer;
  auto& ctx = *renderer.markdownit().context();
  // The renderer's instance against markdown-it's own functions, on addresses at the edges of what
  // is answered at once (schemes, hosts, label and host lengths, punycode labels, every special
  // character, escapes, text beyond ASCII), fixed and random; and how many were answered at once.
  const pf::Value report = ctx.evaluate_script(R"JS((function () {
  var plain = markdownit({ html: true, typographer: true, linkify: true });
  function repeat(s, n) { var out = ""; while (n-- > 0) out += s; return out; }
  var label63 = repeat("a", 63), label64 = repeat("b", 64);
  // Hosts of 255 and 256 characters, every label within its 63.
  var host255 = repeat(label63 + ".", 3) + label63, host256 = repeat(label63 + ".", 3) +
                label63.slice(1) + ".c";
  var urls = [
    "", "a.md", "notes/other-1.md", "../up.md#part", "?q=1", "#top", "/abs/path", "//host/x",
    "///x", "http://example.org", "http://example.org/", "HTTPS://Example.ORG/A?b=C#d",
    "ftp://files.example.com/pub/", "https://a.b.c/d;e?f=g&h=i+j$k,l-m_n.o!p~q*r'(s)#t",
    "http://" + label63 + ".com/", "http://" + label64 + ".com/", "http://" + host255,
    "http://" + host256, "http://" + host255 + "/x", "http://" + host256 + "/x",
    "http://xn--bcher-kva.example/", "http://XN--BCHER-KVA.example/", "http://a.xn--p1ai/",
    "http://example.org/xn--path", "http://user@example.org/", "http://a@b@c/", "mailto:a@b.c",
    "http://example.org:8080/", "http://example.org:/x", "http://[::1]/", "http://[::1]:80/x",
    "http://exa mple.org/", " http://example.org/ ", "http://example.org/a b", "http://ex%41mple.org/",
    "http://example.org/%41%zz%", "http://example.org/%2", "http://\u00e9xample.org/",
    "http://example.org/caf\u00e9", "http://example.org/\ud83d\ude00", "http://example.org/\ud83d",
    "http://example.org/<>\"{}|\\^`", "http://a..b/", "http://.a./", "http://_a+b-c.d/",
    "http://example.org\u3002com/", "javascript:alert(1)", "javascript://x", "JavaScript:x",
    "a:b", "a:b/c", "file:///etc/passwd", "data:text/plain,x", "http:", "http:/", "http://",
    "http:///", "www.example.com", "www.example.com/a", "http://example.org/a@b", "x@y",
    "http://example.org/a:b", "a'b(c)", "a;b=c&d", "a\nb", "a\tb", "\u0000", "http://ex\u0000/",
  ];
  var alphabet = ["http://", "https://", "HTTP://", "ftp://", "//", "mailto:", "javascript:",
                  "xn--", "example", "org", ".", "/", "?", "#", ":", "@", "%", "%41", "%zz", "[",
                  "]", "-", "_", "+", "~", "!", "*", "'", "(", ")", ";", ",", "=", "&", "$", " ",
                  "\t", "<", ">", "\"", "{", "}", "|", "\\", "^", "`", "\u00e9", "\u3002",
                  "\ud83d\ude00", "8080", label63, "a", "Z", "0"];
  var seed = 91;
  function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; }
  for (var i = 0; i < 20000; i++) {
    var t = next() % 3 === 0 ? alphabet[next() % 5] : "";
    for (var n = next() % 12; n > 0; n--) t += alphabet[next() % alphabet.length];
    urls.push(t);
  }
  var differences = [], plainCount = 0;
  urls.forEach(function (u) {
    if (radodoraLinkNormalize.isPlain(u)) plainCount++;
    var a = plain.normalizeLink(u), b = md.normalizeLink(u);
    var c = plain.normalizeLinkText(u), d = md.normalizeLinkText(u);
    if ((a !== b || c !== d) && differences.length < 20)
      differences.push({ url: u, link: [a, b], text: [c, d] });
  });
  return { checked: urls.length, plain: plainCount, differences: differences,
           installed: md.normalizeLink !== plain.normalizeLink &&
                      md.normalizeLinkText !== plain.normalizeLinkText };
})())JS")
                               .to_value();
  EXPECT_GT(report["checked"].as_integer(), 20000);
  EXPECT_EQ(report["differences"], pf::Value(pf::Array{})) << report["differences"].inspect();
  EXPECT_TRUE(report["installed"].truthy());
  // Enough of them are answered at once for the comparison to hold the quick answer to account.
  EXPECT_GT(report["plain"].as_integer(), 1500);
  // Links through the renderer keep markdown-it's forms, quick or not.
  const std::string page = renderer.to_html(
      "[a](https://example.org/x?y=1#z) [b](caf\u00e9.md) https://xn--bcher-kva.example/ "
      "www.example.com/a_b [c](a%20b%zz.md)");
  for (const char* part :
       {"href=\"https://example.org/x?y=1#z\"", "href=\"caf%C3%A9.md\"",
        "href=\"https://xn--bcher-kva.example/\">https://b\u00fccher.example/</a>",
        "href=\"http://www.example.com/a_b\">www.example.com/a_b</a>", "href=\"a%20b%25zz.md\""})
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
}

namespace {

// A text past the size whose conversion leaves a collection pending, and its fragment's start.
std::string long_text() {
  std::string text;
  for (int i = 0; text.size() < MarkdownRenderer::kLargeText + 1000; ++i)
    text += "Paragraph " + std::to_string(i) + " with *emphasis* and a [link](a.md).\n\n";
  return text;
}

}  // namespace

TEST(MarkdownRenderer, ALongTextsCollectionRunsAfterTheConversionNotInIt) {
  MarkdownRenderer renderer;
  const std::string text = long_text();
  std::string first;
  {
    // Holding the engine keeps the collection's own run from starting: what is pending here was
    // left by the conversion, which came back without collecting.
    auto engine = renderer.markdownit().context()->lock();
    first = renderer.to_html(text);
    EXPECT_TRUE(renderer.is_collection_pending());
  }
  EXPECT_EQ(first.rfind("<p class=\"source-line\" data-source-line=\"0\">Paragraph 0 with ", 0),
            0u);
  // Once the renderer is idle the collection runs by itself.
  ASSERT_TRUE(radodora::testing::run_until([&] { return !renderer.is_collection_pending(); }, 30));
  // The engine converts the same after it, and a long text handed over leaves a collection
  // pending as one lent does.
  {
    auto engine = renderer.markdownit().context()->lock();
    EXPECT_EQ(renderer.to_html_taking(text), first);
    EXPECT_TRUE(renderer.is_collection_pending());
  }
  renderer.collect_pending_garbage();
  EXPECT_FALSE(renderer.is_collection_pending());
  EXPECT_EQ(renderer.to_html(text), first);
}

// A long text is parsed once and its tokens rendered a range at a time: the page is the one
// markdown-it's render of the whole gives, whatever falls on the ranges' edges (tight lists, whose
// rules look at their neighbours, footnotes gathered at the end, headings' unique anchors, task
// boxes counted on); a range that throws gives an empty page, as a render that throws does.
TEST(MarkdownRenderer, ALongTextRenderedARangeAtATimeGivesTheWholeRendersPage) {
  const pf::Value cases = pf::Json::parse(radodora::testing::read_file(
      radodora::testing::source_dir() +
      "/tests/common/vezodazi_zazivu/helpers/fixtures/markdown/cases.json"));
  std::string every;
  for (const auto& c : cases.as_array())
    if (c["text"].is_string()) every += c["text"].as_string() + "\n\n";
  every += "- tight\n- list\n  - nested\n\nA footnote[^z] and *x*\n\n[^z]: at the end\n\n---\n\n";
  std::string text;
  while (text.size() < MarkdownItJS::Parser::kLongText + every.size())
    text += every;

  // Two renderers made alike, so that their task boxes count from the same number.
  MarkdownRenderer whole_renderer, ranged_renderer;
  std::string whole;
  {
    auto& md = whole_renderer.markdownit();
    auto engine = md.lock();
    md.context()->set_global("longText", md.context()->take_string(std::string(text)));
    whole = md.run("md.render(longText)").to_long_string();
  }
  const std::string ranged = ranged_renderer.markdownit().render_taking(std::string(text));
  ASSERT_GT(whole.size(), text.size());
  EXPECT_TRUE(whole == ranged) << "the pages differ from byte "
                               << std::mismatch(whole.begin(), whole.end(), ranged.begin(),
                                                ranged.end()).first - whole.begin();
  // Many ranges.
  EXPECT_GT(whole_renderer.markdownit().run("md.parse(longText, {}).length").to_number(),
            20 * MarkdownItJS::Parser::kRangeTokens);

  radodora::testing::LogCapture log;
  auto& md = ranged_renderer.markdownit();
  md.run("var keptRule = md.renderer.rules.hr;"
         " md.renderer.rules.hr = function () { throw new Error('range failed'); };");
  EXPECT_EQ(md.render_taking(std::string(text)), "");
  EXPECT_EQ(log.count("MarkdownIt: Error: range failed"), 1u);
  md.run("md.renderer.rules.hr = keptRule;");
  EXPECT_EQ(md.render_taking(std::string(text)).rfind(ranged.substr(0, 200), 0), 0u);
}

TEST(MarkdownRenderer, OnlyTextsFromTheLimitOnLeaveACollectionPending) {
  MarkdownRenderer renderer;
  std::string text(MarkdownRenderer::kLargeText - 1, 'a');
  renderer.to_html(text);
  EXPECT_FALSE(renderer.is_collection_pending());
  text += 'a';
  renderer.to_html(text);
  // Run at once rather than waited for: the idle timer may have run it already.
  renderer.collect_pending_garbage();
  EXPECT_FALSE(renderer.is_collection_pending());
}

TEST(MarkdownRenderer, ConversionsOnSeveralThreadsMeetPendingCollections) {
  MarkdownRenderer renderer;
  const std::string text = long_text();
  const std::string expected = renderer.to_html(text);
  const std::string small_expected = renderer.to_html("# Title\n\ntext");
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3; ++i) {
        results[t] = t % 2 == 0 ? renderer.to_html(text) : renderer.to_html("# Title\n\ntext");
        if (t == 1) renderer.collect_pending_garbage();
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (size_t t = 0; t < results.size(); ++t)
    EXPECT_EQ(results[t], t % 2 == 0 ? expected : small_expected) << t;
  ASSERT_TRUE(radodora::testing::run_until([&] { return !renderer.is_collection_pending(); }, 30));
}

TEST(MarkdownRenderer, ARendererLetGoWithACollectionPendingTakesItsEngineAlong) {
  std::weak_ptr<platform::js::Context> engine;
  {
    MarkdownRenderer renderer;
    engine = renderer.markdownit().context();
    renderer.to_html(long_text());
    EXPECT_TRUE(renderer.is_collection_pending());
  }
  // The idle timer's run finds nothing to do; the engine is gone with the renderer.
  EXPECT_TRUE(engine.expired());
  radodora::testing::run_for(2 * MarkdownRenderer::kCollectionDelay + 0.1);
  EXPECT_TRUE(engine.expired());
}
