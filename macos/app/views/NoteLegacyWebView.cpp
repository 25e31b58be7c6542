#include "macos/app/views/NoteLegacyWebView.h"

#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace pw = platform::web;
using Concerns::NodePtr;

NoteLegacyWebView::NoteLegacyWebView() {
  // Its window is never on screen, yet its typesetter must run at full speed.
  set_shown_off_screen(true);
  set_load_handler([this](const pw::LoadEvent& event) {
    if (!event.is_current) return;
    switch (event.kind) {
      case pw::LoadEvent::Kind::Started:
        finished_loading_ = false;
        failure_description_.clear();
        break;
      case pw::LoadEvent::Kind::Finished:
        finished_loading_ = true;
        break;
      case pw::LoadEvent::Kind::Failed:
        if (event.was_stopped) break;
        failure_description_ = event.description.empty()
                                   ? "error " + std::to_string(event.error_code)
                                   : event.description;
        pf::Log::nslog("didFailLoadWithError:");
        pf::Log::nslog("   Description: " + event.description);
        pf::Log::nslog("   Reason: " + event.reason);
        pf::Log::nslog("   Full Error: Error Domain=" + event.reason +
                       " Code=" + std::to_string(event.error_code) + " \"" + event.description +
                       "\" UserInfo={NSErrorFailingURLStringKey=" + event.url + "}");
        break;
    }
  });
}

std::shared_ptr<NoteLegacyWebView> NoteLegacyWebView::make(const platform::appkit::Rect& frame) {
  auto view = std::make_shared<NoteLegacyWebView>();
  view->set_frame(frame);
  return view;
}

pf::ClassInfo& NoteLegacyWebView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NoteLegacyWebView", &pw::WebView::klass());
  return c;
}

void NoteLegacyWebView::display_data_sync(const NoteWebView::Data& data, const NodePtr& base_item) {
  finished_loading_ = false;
  failure_description_.clear();
  ++requests_;
  load_html(create_html(data), NoteWebView::base_path(data, base_item));
}

void NoteLegacyWebView::display_data_in_background(
    const NoteWebView::Data& data, std::function<void(std::optional<std::string>)> started) {
  finished_loading_ = false;
  failure_description_.clear();
  const uint64_t number = ++requests_;
  const auto base = NoteWebView::base_path(data);
  std::weak_ptr<NoteLegacyWebView> weak =
      std::static_pointer_cast<NoteLegacyWebView>(shared_from_this());
  NoteWebView::build_in_background(
      data,
      [](const NoteWebView::Data& found) {
        return NoteWebView::BuiltPage{create_html(found), {}};
      },
      [weak, number, base, started = std::move(started)](std::optional<NoteWebView::BuiltPage> page,
                                                         std::string error) {
        auto self = weak.lock();
        if (!self || self->requests_ != number) return;
        if (!page) {
          pf::Logger("com.tolvenhart.radodora", "Preview")
              .error("The off-screen page could not be built: ", error);
          self->failure_description_ = error.empty() ? "the page could not be built" : error;
          return started(self->failure_description_);
        }
        self->load_html(page->html, base);
        started(std::nullopt);
      });
}

std::string NoteLegacyWebView::create_html(const NoteWebView::Data& data) {
  // Printed or archived, the page is read outside the application.
  return HtmlTemplate::standalone_page(NoteWebView::build_page(data));
}

void NoteLegacyWebView::load_html(const std::string& page,
                                  const std::optional<std::string>& base_path) {
  pw::WebView::load_html(page, base_path);
}

void NoteLegacyWebView::when_math_typeset(double limit_seconds,
                                          std::function<void(MathOutcome)> done) {
  poll_until(
      // A page without the page script (a broken install) can still be judged by its head.
      "typeof math_state === 'function' ? math_state() : "
      "(document.querySelector(\"script[src*='/js/mathjax/MathJax.js']\") ? 'failed' : 'none')",
      [](const pf::Value& state) { return state.is_string() && state.as_string() != "pending"; },
      limit_seconds,
      [done = std::move(done)](const PolledAnswer& polled) {
        if (!polled.accepted) return done(MathOutcome::TimedOut);
        const std::string& state = polled.value->as_string();
        if (state == "none") return done(MathOutcome::None);
        if (state == "done") return done(MathOutcome::Typeset);
        done(MathOutcome::Failed);
      });
}
