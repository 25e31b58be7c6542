// The off-screen page: its width from the paper, its window (off the screen, never shown, gone
// with the view), the page of a note or a folder at the right base, and its bounded wait.
#include <QElapsedTimer>
#include <QWidget>

#include "macos/app/services/GeneratePDFViewService.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Bundle.h"
#include "tests/macos/app/PreviewTest.h"

namespace {

using namespace preview_test;
namespace t = radodora::testing;

class OffscreenPageTest : public PreviewTest {};

TEST_F(OffscreenPageTest, PageWidthFromThePaperWidth) {
  struct Case {
    pf::Size paper;
    pf::Size page;
  };
  const Case cases[] = {
      {{595.28, 841.89}, {800, 841.89}},  // A4 portrait
      {{612, 792}, {800, 792}},           // US Letter
      {{500, 700}, {500, 700}},           // 500 itself stays
      {{500.01, 700}, {800, 700}},
      {{799.99, 700}, {800, 700}},
      {{800, 600}, {800, 600}},           // 800 itself stays
      {{841.89, 595.28}, {841.89, 595.28}},  // A4 landscape
      {{300, 400}, {300, 400}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GeneratePDFViewService::page_size(c.paper), c.page)
        << c.paper.width << " x " << c.paper.height;
}

TEST_F(OffscreenPageTest, ANotesPageInAWindowOffTheScreenThatGoesWithTheView) {
  auto sub = collection(root, "Sub");
  auto n = note(sub, "Printed", "PRINTED ![p](pic.png)");
  GeneratePDFViewService service(n, pf::Size{595.28, 841.89});
  std::weak_ptr<ak::Window> window_left;
  {
    auto view = service.execute();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->is_loading());
    ak::Window* w = view->window();
    ASSERT_NE(w, nullptr);
    window_left = std::static_pointer_cast<ak::Window>(w->shared_from_this());
    // Windows stand on whole points.
    EXPECT_EQ(w->frame(), ak::Rect(-1000, -1000, 800, 842));
    EXPECT_FALSE(w->is_visible());
    EXPECT_EQ(view->frame(), ak::Rect(0, 0, 800, 842));
    EXPECT_EQ(service.content_size(), (pf::Size{800, 841.89}));
    EXPECT_NE(content_text(*view).find("PRINTED"), std::string::npos);
    EXPECT_EQ(eval_text(*view, "decodeURIComponent(location.pathname)"), dir + "/Sub/");
    // The off-screen view calls nothing on the page and has no bridge.
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(eval_text(*view, "typeof qt"), "undefined");
  }
  EXPECT_TRUE(window_left.expired());
}

TEST_F(OffscreenPageTest, AnEmptyFolderHasTheResourcesAsBaseAndEachRunIsNew) {
  auto empty = collection(root, "Empty");
  GeneratePDFViewService service(empty, pf::Size{400, 300});
  auto first = service.execute();
  auto second = service.execute();
  EXPECT_NE(first, second);
  EXPECT_NE(first->window(), second->window());
  EXPECT_EQ(eval_text(*first, "decodeURIComponent(location.pathname)"),
            pf::Bundle::main().resource_path() + "/");
  EXPECT_EQ(eval(*first, "document.querySelectorAll('.note_title').length"), pf::Value(0));
}

TEST_F(OffscreenPageTest, ANeverEndingLoadEndsTheWaitAtTheLimit) {
  auto n = note(root, "Stuck", "![never](never.png)");
  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  pw::WebView::set_load_wait_limit_for_testing(1.5);
  GeneratePDFViewService service(n, pf::Size{612, 792});
  QElapsedTimer clock;
  clock.start();
  auto view = service.execute();
  EXPECT_GE(clock.elapsed(), 1400);
  EXPECT_LT(clock.elapsed(), 20000);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->is_loading());
}

// The typeset page waits while a face of the page is loading, and only then: the font set's own
// status, seen to stay "loading" on a busy machine with every face loaded, holds nothing (such a
// page waited out its limit and the export failed).
TEST_F(OffscreenPageTest, TheTypesetPageWaitsForAFaceLoadingNotForTheFontSetsStatus) {
  using Math = NoteLegacyWebView::MathOutcome;
  pf::UserDefaults::standard()->set_object(pf::Value(true), "mathjax");
  auto n = note(root, "Formulas", "Inline $x^2$ and\n\n$$\\frac{a}{b}$$\n");
  GeneratePDFViewService service(n, pf::Size{595.28, 841.89});
  auto view = service.execute();
  ASSERT_TRUE(view);
  ASSERT_TRUE(service.is_ready());
  auto math = [&] {
    std::optional<Math> outcome;
    view->when_math_typeset(1.5, [&](Math m) { outcome = m; });
    EXPECT_TRUE(t::run_until([&] { return outcome.has_value(); }, 10));
    return outcome.value_or(Math::Failed);
  };
  EXPECT_EQ(math(), Math::Typeset);
  eval(*view,
       "Object.defineProperty(document.fonts, 'status', { get: function () { return 'loading'; } });"
       " 1");
  EXPECT_EQ(eval_text(*view, "document.fonts.status"), "loading");
  EXPECT_EQ(math(), Math::Typeset);
  pw::PageServer::shared().hold_requests_for_testing("/slow.woff");
  eval(*view,
       "window.slow = new FontFace('Slow', 'url(slow.woff)'); document.fonts.add(slow);"
       " slow.load(); 1");
  EXPECT_EQ(eval_text(*view, "slow.status"), "loading");
  EXPECT_EQ(math(), Math::TimedOut);
}

}  // namespace
