#pragma once
// What the preview's tests share: a library with one source (the library model's fixture), a
// window to show views in, the page-script texts the views send, and waits for pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/views/NoteWebView.h"
#include "platform/appkit/Window.h"
#include "platform/web/PageServer.h"
#include "platform/web/WebView.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"
#include "tests/support/Support.h"

namespace preview_test {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace pw = platform::web;

// The engine starts slowly on a busy machine.
inline constexpr double kPageLimit = 90;

class PreviewTest : public library_test::OneSourceTest {
 protected:
  void SetUp() override {
    OneSourceTest::SetUp();
    NoteWebView::record_scripts_for_testing(&scripts);
    window = ak::Window::make(ak::Rect(0, 0, 800, 600));
  }
  void TearDown() override {
    NoteWebView::record_scripts_for_testing(nullptr);
    pw::WebView::set_load_wait_limit_for_testing(std::nullopt);
    pw::PageServer::shared().release_held_requests_for_testing();
    window.reset();
    OneSourceTest::TearDown();
  }

  // A web view filling the window, set up with the parent.
  std::shared_ptr<NoteWebView> make_view(
      std::weak_ptr<NoteWebView::ParentController> parent = {}) {
    auto view = NoteWebView::create_instance(window->content_view()->bounds());
    view->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
    window->content_view()->add_subview(view);
    view->setup(std::move(parent));
    return view;
  }

  static bool page_loaded(const pw::WebView& view, double limit = kPageLimit) {
    return radodora::testing::run_until([&] { return !view.is_loading(); }, limit);
  }
  static bool note_page_loaded(const NoteWebView& view, double limit = kPageLimit) {
    return radodora::testing::run_until(
        [&] { return view.finished_loading() && !view.is_loading(); }, limit);
  }

  static pf::Value eval(pw::WebView& view, const std::string& script) {
    auto value = view.evaluate_and_wait(script, 20);
    EXPECT_TRUE(value.has_value()) << script;
    return value.value_or(pf::Value());
  }
  static std::string eval_text(pw::WebView& view, const std::string& script) {
    const pf::Value v = eval(view, script);
    return v.is_string() ? v.as_string() : v.inspect();
  }
  // The text of the page's content.
  static std::string content_text(pw::WebView& view) {
    return eval_text(view, "document.getElementById('content_body').innerText");
  }

  size_t count_scripts(const std::string& text) const {
    return static_cast<size_t>(std::count(scripts.begin(), scripts.end(), text));
  }
  bool sent_script_starting(const std::string& prefix) const {
    return std::any_of(scripts.begin(), scripts.end(),
                       [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }

  std::shared_ptr<ak::Window> window;
  std::vector<std::string> scripts;
};

}  // namespace preview_test
