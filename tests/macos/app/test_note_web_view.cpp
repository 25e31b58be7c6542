// The preview's web view on a real engine: display requests and their order, the finish steps
// (pending line, requested anchor, background colour), failures, the page script's functions.
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/PageText.h"
#include "tests/macos/app/PreviewTest.h"
#include "tests/support/KeptCharacters.h"

namespace {

using namespace preview_test;
namespace t = radodora::testing;
using Concerns::NodePtr;

class NoteWebViewTest : public PreviewTest {
 protected:
  // A note of headings, one per line: "## Line <n>" on line n (counted from 1), after the front
  // matter when one is given.
  std::shared_ptr<Note> headings_note(const std::string& name, const std::string& front_matter) {
    std::string text = front_matter;
    const int64_t first = std::count(front_matter.begin(), front_matter.end(), '\n') + 1;
    for (int64_t line = first; line < first + 80; ++line)
      text += "## Line " + std::to_string(line) + "\n";
    return note(root, name, text);
  }
  // Whether the heading of that text is at the top of the view.
  static bool heading_at_top(pw::WebView& view, const std::string& heading) {
    const std::string script =
        "(function(){ var hs = document.querySelectorAll('h2'); for (var i = 0; i < hs.length;"
        " i++) if (hs[i].textContent.trim() === " + pw::script_string_literal(heading) + ") {"
        " var top = hs[i].getBoundingClientRect().top; return top >= 0 && top < 40; }"
        " return false; })()";
    return eval(view, script) == pf::Value(true);
  }
};

TEST_F(NoteWebViewTest, ALaterRequestWinsWhateverOrderTheBuildsEndIn) {
  auto view = make_view();
  std::string big;
  while (big.size() < 3 * 1024 * 1024)
    big += "A paragraph of the large note, with *some* markup and a [link](x.md).\n\n";
  big += "END-OF-LARGE\n";
  auto large = note(root, "Large", big);
  auto small = note(root, "Small", "SMALL-NOTE\n");
  auto other = note(root, "Other", "OTHER-NOTE\n");
  // Building and laying out the large page takes long on a machine busy with other tests.
  constexpr double kLargePageLimit = 4 * kPageLimit;

  // The large note, then at once a small one: the small one stays.
  view->display_data(large);
  EXPECT_FALSE(view->finished_loading());
  view->display_data(small);
  ASSERT_TRUE(note_page_loaded(*view, kLargePageLimit));
  t::run_for(2.0);
  EXPECT_NE(content_text(*view).find("SMALL-NOTE"), std::string::npos);
  EXPECT_TRUE(view->finished_loading());

  // A, B, A in quick succession ends on A.
  view->display_data(small);
  view->display_data(other);
  view->display_data(small);
  ASSERT_TRUE(note_page_loaded(*view));
  t::run_for(1.0);
  EXPECT_NE(content_text(*view).find("SMALL-NOTE"), std::string::npos);

  // The large page alone loads whole.
  view->display_data(large);
  ASSERT_TRUE(note_page_loaded(*view, kLargePageLimit));
  EXPECT_EQ(eval_text(*view, "String(document.getElementById('content_body').innerText"
                             ".indexOf('END-OF-LARGE') >= 0)"),
            "true");
  const int64_t paragraphs = std::count(big.begin(), big.end(), '\n') / 2;
  EXPECT_EQ(eval(*view, "document.querySelectorAll('#content_body p').length"),
            pf::Value(paragraphs + 1));
}

TEST_F(NoteWebViewTest, ThePendingLineScrollsOnceAlsoBelowFrontMatter) {
  struct Case {
    std::string name;
    std::string front_matter;
    std::string script;  // sent for note line 12
  };
  const Case cases[] = {{"Plain", "", "scroll_to_line(11)"},
                        {"WithFrontMatter", "---\ntitle: T\ntags: [a]\n---\n", "scroll_to_line(7)"}};
  auto view = make_view();
  window->make_key_and_order_front();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripts.clear();
    auto n = headings_note(c.name, c.front_matter);
    n->set_cursor_line_number(12);
    view->display_data(n);
    // Taken by the request at once.
    EXPECT_EQ(n->cursor_line_number(), std::nullopt);
    ASSERT_TRUE(note_page_loaded(*view));
    ASSERT_TRUE(t::run_until([&] { return count_scripts(c.script) == 1; }, 10));
    EXPECT_EQ(view->cursor_line_number(), std::nullopt);
    EXPECT_TRUE(t::run_until([&] { return heading_at_top(*view, "Line 12"); }, 10));

    // Shown again: nothing is scrolled to.
    view->display_data(n);
    ASSERT_TRUE(note_page_loaded(*view));
    t::run_for(0.5);
    EXPECT_EQ(count_scripts(c.script), 1u);
  }
}

// A shown page says once that it has painted its first frame, whether it shows text or nothing
// at all, and the view tells the application then; the next page of the view starts unpainted.
TEST_F(NoteWebViewTest, AShownPageSaysOnceThatItPaintedItsFirstFrame) {
  auto view = make_view();
  window->make_key_and_order_front();
  std::vector<pf::Value> told;
  auto observer = App::notification_center().observe(
      NoteWebView::kPagePainted, [&](const pf::Notification& n) { told.push_back(n.object); });
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"Text", "# Painted\n\nSome text.\n"}, {"Empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    view->display_data(note(root, c.name, c.text));
    EXPECT_FALSE(view->is_page_painted());
    ASSERT_TRUE(t::run_until([&] { return view->is_page_painted(); }, kPageLimit));
    t::run_for(1.0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].object_as<NoteWebView>(), view);
  }
  App::notification_center().unobserve(observer);
}

TEST_F(NoteWebViewTest, ARequestedAnchorWinsOverTheLineAndIsUsedOnce) {
  auto view = make_view();
  auto n = note(root, "Doc", "# Intro\n\ntext\n\n## Usage\n\nmore\n");
  n->set_cursor_line_number(3);
  App::delegate()->set_request_anchor("#usage");
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  ASSERT_TRUE(t::run_until([&] { return count_scripts("scroll_to_anchor('#usage')") == 1; }, 10));
  EXPECT_FALSE(sent_script_starting("scroll_to_line"));
  EXPECT_EQ(App::delegate()->request_anchor(), std::nullopt);
}

TEST_F(NoteWebViewTest, AnchorsReachThePageAsTheyStand) {
  auto view = make_view();
  window->make_key_and_order_front();
  std::string text = "# Top\n\n";
  for (int i = 0; i < 60; ++i)
    text += "filler " + std::to_string(i) + "\n\n";
  text += "<h2 id=\"it's-here\">It's here</h2>\n\n";
  for (int i = 0; i < 60; ++i)
    text += "more " + std::to_string(i) + "\n\n";
  auto n = note(root, "Quotes", text);
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  view->scroll_to_anchor("#it's-here");
  EXPECT_EQ(scripts.back(), "scroll_to_anchor('#it\\'s-here')");
  EXPECT_TRUE(t::run_until([&] { return heading_at_top(*view, "It's here"); }, 10));
  // Line ends and the script's own line separators stay inside the string.
  for (const std::string hostile : {"#x');document.title='pwned';('", "#x\n');document.title='pwned"
                                                                       "';('",
                                    "#x\u2028');document.title='pwned';('"}) {
    view->scroll_to_anchor(hostile);
  }
  t::run_for(0.5);
  EXPECT_EQ(eval_text(*view, "document.title"), "");
}

TEST_F(NoteWebViewTest, BasePaths) {
  auto view = make_view();
  auto folder = collection(root, "Folder #1");
  auto inner = note(folder, "Inner", "inner");
  note(folder, "Second", "second");
  auto empty = collection(root, "Empty");

  auto path_of_page = [&] {
    return eval_text(*view, "decodeURIComponent(location.pathname)");
  };
  // A folder page: the folder itself.
  view->display_data(folder->children());
  ASSERT_TRUE(note_page_loaded(*view));
  EXPECT_EQ(path_of_page(), dir + "/Folder #1/");
  // An empty list: the application's resources.
  view->display_data(empty->children());
  ASSERT_TRUE(note_page_loaded(*view));
  EXPECT_EQ(path_of_page(), pf::Bundle::main().resource_path() + "/");
  // A base item with Markdown text: the page from the text, the folder from the item.
  view->display_data(std::string("LIVE-TEXT"), inner);
  ASSERT_TRUE(note_page_loaded(*view));
  EXPECT_EQ(path_of_page(), dir + "/Folder #1/");
  EXPECT_NE(content_text(*view).find("LIVE-TEXT"), std::string::npos);
}

TEST_F(NoteWebViewTest, WaitingDisplayReturnsOnceLoaded) {
  auto view = make_view();
  auto n = note(root, "Waited", "WAITED");
  EXPECT_TRUE(view->display_data_with_wait(n));
  EXPECT_FALSE(view->is_loading());
  EXPECT_TRUE(view->finished_loading());
  EXPECT_NE(content_text(*view).find("WAITED"), std::string::npos);
}

TEST_F(NoteWebViewTest, AWaitingDisplayOfAPageThatNeverEndsReturnsAtTheLimit) {
  auto view = make_view();
  auto n = note(root, "Stuck", "STUCK ![never](never.png)");
  view->display_data(note(root, "Warm", "warm"));  // the engine's start is not what is timed
  ASSERT_TRUE(note_page_loaded(*view));
  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  pw::WebView::set_load_wait_limit_for_testing(2.0);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(view->display_data_with_wait(n));
  EXPECT_GE(clock.elapsed(), 1900);
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_TRUE(view->finished_loading());
  EXPECT_TRUE(view->is_loading());
}

TEST_F(NoteWebViewTest, AFailedLoadEndsTheWaitAndARefreshWorks) {
  auto view = make_view();
  auto n = note(root, "Fails", "FIRST");
  // The page itself never gets its answer, then fails.
  pw::PageServer::shared().hold_requests_for_testing(dir + "/");
  t::LogCapture log;
  view->display_data(n);
  ASSERT_TRUE(t::run_until([&] { return view->is_loading(); }, kPageLimit));
  t::run_for(0.5);
  EXPECT_FALSE(view->finished_loading());
  pw::PageServer::shared().release_held_requests_for_testing();
  ASSERT_TRUE(t::run_until([&] { return view->finished_loading(); }, kPageLimit));
  EXPECT_TRUE(log.contains("didFailProvisionalLoadWithError:"));
  // The next refresh is not held back.
  ASSERT_TRUE(n->set_content("SECOND"));
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  EXPECT_NE(content_text(*view).find("SECOND"), std::string::npos);
}

TEST_F(NoteWebViewTest, ALoadAbortedByTheNextRequestStaysUnfinishedUntilThatOneEnds) {
  auto view = make_view();
  auto held = collection(root, "Held");
  auto first = note(held, "First", "FIRST");
  auto second = note(root, "Second", "SECOND");
  pw::PageServer::shared().hold_requests_for_testing(dir + "/Held/");
  view->display_data(first);
  ASSERT_TRUE(t::run_until([&] { return view->is_loading(); }, kPageLimit));
  view->display_data(second);
  EXPECT_FALSE(view->finished_loading());
  ASSERT_TRUE(note_page_loaded(*view));
  pw::PageServer::shared().release_held_requests_for_testing();
  t::run_for(1.0);
  EXPECT_TRUE(view->finished_loading());
  EXPECT_NE(content_text(*view).find("SECOND"), std::string::npos);
}

TEST_F(NoteWebViewTest, AFailingFrameChangesNothing) {
  auto view = make_view();
  auto n = note(root, "Framed", "before\n\n<iframe src=\"https://127.0.0.1:9/\"></iframe>\n\nafter\n");
  t::LogCapture log;
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  t::run_for(1.0);
  EXPECT_TRUE(view->finished_loading());
  EXPECT_TRUE(view->is_showing_current_page());
  EXPECT_EQ(count_scripts("background_color()"), 1u);
}

TEST_F(NoteWebViewTest, ABuildThatFailsIsLoggedAndEndsTheWait) {
  auto view = make_view();
  auto gone = note(root, "Gone", "gone");
  gone->destroy();
  Database::save_now();
  t::LogCapture log;
  view->display_data(gone);
  EXPECT_FALSE(view->finished_loading());
  ASSERT_TRUE(t::run_until([&] { return view->finished_loading(); }, kPageLimit));
  EXPECT_TRUE(log.contains("The page could not be built"));
  EXPECT_FALSE(view->is_loading());
}

TEST_F(NoteWebViewTest, TheFinishStepsRecordTheBackgroundColour) {
  auto view = make_view();
  ASSERT_TRUE(Preferences::set_html_theme_background_color("#123456"));
  ASSERT_TRUE(Preferences::set_html_theme("Dark"));
  auto n = note(root, "Dark", "dark");
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  const std::string page_colour = eval_text(*view, "background_color()");
  ASSERT_EQ(page_colour.size(), 7u);
  EXPECT_NE(page_colour, "#ffffff");
  EXPECT_TRUE(t::run_until(
      [&] {
        return pf::UserDefaults::standard()->object_for_key("html_theme_background_color") ==
               pf::Value(page_colour);
      },
      10));
}

TEST_F(NoteWebViewTest, TheNoScrollLayoutFollowsTheCalls) {
  auto view = make_view();
  auto folder = collection(root, "Tiles");
  note(folder, "One", "one");
  view->display_data(folder->children());
  ASSERT_TRUE(note_page_loaded(*view));
  view->update_preview_noscroll(true);
  EXPECT_EQ(scripts.back(), "enable_preview_noscroll()");
  EXPECT_TRUE(t::run_until(
      [&] { return eval_text(*view, "document.body.className").find("preview_noscroll") !=
                   std::string::npos; },
      10));
  view->update_preview_noscroll(false);
  EXPECT_EQ(scripts.back(), "disable_preview_noscroll()");
  EXPECT_TRUE(t::run_until(
      [&] { return eval_text(*view, "document.body.className").find("preview_noscroll") ==
                   std::string::npos; },
      10));
}

TEST_F(NoteWebViewTest, HeadersComeBackAsRecords) {
  auto view = make_view();
  auto n = note(root, "Heads", "# One\n\ntext\n\n## Two\n\n### Three\n");
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  // Asked for once after the load and kept.
  ASSERT_TRUE(t::run_until([&] { return count_scripts("headers()") == 1; }, 10));
  t::run_for(0.5);
  const pf::Array headers = view->headers();
  EXPECT_EQ(view->headers(), headers);
  EXPECT_EQ(count_scripts("headers()"), 1u);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[1].as_dictionary().get("tag"), pf::Value("H2"));
  EXPECT_EQ(headers[1].as_dictionary().get("content"), pf::Value("Two"));
  EXPECT_EQ(headers[1].as_dictionary().get("id"), pf::Value("two"));
}

// Task items show their box instead of a bullet; plain items, also those around a nested task
// list, and ordered lists keep theirs.
TEST_F(NoteWebViewTest, TaskItemsShowTheirBoxInsteadOfABullet) {
  auto view = make_view();
  auto n = note(root, "Tasks",
                "- [ ] open\n- [x] done\n- plain\n  - [ ] nested task\n  - nested plain\n- plain\n\n"
                "1. [ ] numbered task\n2. numbered\n");
  view->display_data(n);
  ASSERT_TRUE(note_page_loaded(*view));
  const std::string markers = eval_text(
      *view,
      "Array.prototype.map.call(document.querySelectorAll('li'), function (li) {"
      " return getComputedStyle(li).listStyleType; }).join(',')");
  EXPECT_EQ(markers, "none,none,disc,none,circle,disc,none,decimal");
}

// A highlighted code block takes the display theme's colours: in Dark a dark block with every
// highlighted token readable on it and without the light glow of the highlighter's own style sheet;
// in Normal the highlighter's light block as before.
TEST_F(NoteWebViewTest, CodeBlocksFollowTheDisplayTheme) {
  auto view = make_view();
  auto n = note(root, "Code",
                "Some `inline` code.\n\n```javascript\n// a comment\nvar answer = \"forty\" + 2;\n"
                "if (answer > 1) { call(answer, /x+/g, true); }\n```\n");
  // For the block and for each highlighted token inside it: the relative luminance of the block's
  // background, the lowest contrast of a token's text on it, and whether any token has a glow.
  const std::string probe = R"js((function () {
    function rgb(text) {
      var m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
      return m ? { r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4] } : null;
    }
    function luminance(c) {
      function channel(v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
      return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    }
    var pre = document.querySelector('pre');
    if (!pre || !pre.querySelector('.token')) return 'not highlighted';
    var back = rgb(getComputedStyle(pre).backgroundColor);
    if (!back || back.a === 0) return 'no background';
    var lb = luminance(back);
    var lowest = 100, glow = false;
    var tokens = [pre.querySelector('code')].concat(Array.prototype.slice.call(pre.querySelectorAll('.token')));
    tokens.forEach(function (e) {
      var style = getComputedStyle(e);
      var lt = luminance(rgb(style.color));
      var contrast = (Math.max(lt, lb) + 0.05) / (Math.min(lt, lb) + 0.05);
      lowest = Math.min(lowest, contrast);
      if (style.textShadow !== 'none') glow = true;
      var own = rgb(style.backgroundColor);
      if (e !== pre && own && own.a > 0 && Math.abs(luminance(own) - lb) > 0.1) glow = true;
    });
    return lb.toFixed(3) + ' ' + lowest.toFixed(2) + ' ' + (glow ? 'glow' : 'plain');
  })())js";
  struct Case {
    const char* theme;
    bool dark;
  };
  for (const Case c : {Case{"Dark", true}, Case{"Normal", false}}) {
    SCOPED_TRACE(c.theme);
    ASSERT_TRUE(Preferences::set_html_theme(std::string(c.theme)));
    n->delete_rendered_cache_contents();
    view->display_data(n);
    ASSERT_TRUE(note_page_loaded(*view));
    std::string answer;
    ASSERT_TRUE(t::run_until(
        [&] {
          answer = eval_text(*view, probe);
          return answer.find(' ') != std::string::npos;
        },
        20))
        << answer;
    double background = 0, contrast = 0;
    char glow[8] = {};
    ASSERT_EQ(std::sscanf(answer.c_str(), "%lf %lf %7s", &background, &contrast, glow), 3)
        << answer;
    if (!c.dark) {
      // The highlighter's own light colours, as they were.
      EXPECT_GT(background, 0.8) << answer;
      continue;
    }
    EXPECT_LT(background, 0.05) << answer;
    EXPECT_GE(contrast, 4.5) << answer;
    EXPECT_STREQ(glow, "plain") << answer;
  }
}

// Controls and noncharacters are parse errors the HTML standard keeps: the preview shows each
// where markdown-it's own fragment, loaded in the same engine, has it (text, a table cell, an
// image's alt and title), and NUL as U+FFFD.
TEST_F(NoteWebViewTest, ThePreviewKeepsControlsAndNoncharactersAsTheFragmentHasThem) {
  std::string all;
  for (const uint32_t cp : t::kept_code_points())
    all += t::utf8_of(cp);
  all += std::string(1, '\0');
  const std::string text = "a" + all + "b\n\n![" + all + "](i.png \"" + all + "\")\n\n| h |\n|---|\n| " +
                           all + " |\n\n<b>x" + all + "<i>misnested</b>" + all + "</i>\n";
  auto view = make_view();
  view->display_data(note(root, "Kept", text));
  ASSERT_TRUE(note_page_loaded(*view));
  // The code points of each text and attribute, in order, of the first paragraph, the image, the
  // cell and the misnested markup under `root`.
  const std::string read =
      "function(root) { function points(s) { return Array.from(s).map(function(c) {"
      " return c.codePointAt(0).toString(16); }).join(' '); }"
      " var img = root.querySelector('img'), p = root.querySelector('p');"
      " return [points(p.firstChild.textContent), points(img.alt), points(img.title),"
      " points(root.querySelector('td').textContent), points(root.querySelector('b').textContent),"
      " points(root.querySelector('i').textContent)].join(' | '); }";
  const std::string page = eval_text(
      *view, "(" + read + ")(document.getElementById('content_body'))");
  const std::string fragment = MarkdownRenderer::instance()->to_html(text);
  const std::string expected = eval_text(
      *view, "(function(html) { var d = document.createElement('div'); d.innerHTML = html;"
             " return (" + read + ")(d); })(" + pw::script_string_literal(fragment) + ")");
  EXPECT_EQ(page, expected);
  EXPECT_NE(expected.find("61 1 2 8 b e 1b 1f 7f 80"), std::string::npos) << expected;
  EXPECT_NE(expected.find("fdd0 fde7 fdef fffe ffff 1fffe 8ffff ffffe 10fffe 10ffff fffd 62"),
            std::string::npos)
      << expected;
}

}  // namespace
