/*
 * Builds an item's page, loads it in a view that is never on screen and tells when its mathematics
 * is typeset. Starting a load clears the recorded state, and the load handler then notes how the
 * current load ended. Typesetting is a separate question, answered by polling the page, either
 * through a callback or by running the event loop until the answer comes.
 */
#include "macos/app/views/NoteLegacyWebView.h"

#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "platform/foundation/EventWait.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace pw = platform::web;
using Concerns::NodePtr;

NoteLegacyWebView::NoteLegacyWebView() {
  // Its window is never on screen, yet its typesetter must run at full speed.
  set_shown_off_screen(true);
  set_load_handler([this](const pw::LoadEvent& event) {
    // Events of a load that is no longer current are dropped, so a late one cannot overwrite the
    // state of the newer page.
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
        // An empty description would read as no failure, so the code stands in for it, as in
        // "error 5". The finished flag stays false after a failure.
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
  // Cleared before the load begins, so a caller never sees the previous page's result while
  // waiting for the Started event.
  finished_loading_ = false;
  failure_description_.clear();
  load_html(create_html(data), NoteWebView::base_path(data, base_item));
}

std::string NoteLegacyWebView::create_html(const NoteWebView::Data& data) const {
  std::string page = NoteWebView::build_page(data);
  // On paper nothing scrolls and nothing can be clicked.
  return for_paper_ ? HtmlTemplate::standalone_page(std::move(page)) : page;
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
        // Must come first: the value is read as a string below, which only an accepted answer is
        // known to be.
        if (!polled.accepted) return done(MathOutcome::TimedOut);
        const std::string& state = polled.value->as_string();
        if (state == "none") return done(MathOutcome::None);
        if (state == "done") return done(MathOutcome::Typeset);
        done(MathOutcome::Failed);
      });
}

NoteLegacyWebView::MathOutcome NoteLegacyWebView::wait_for_math_typeset(double limit_seconds) {
  auto wait = std::make_shared<pf::EventWait>();
  // Both objects are shared with the callback, so an answer that comes after the wait has ended
  // still writes to live memory. TimedOut is the result if none comes.
  auto outcome = std::make_shared<MathOutcome>(MathOutcome::TimedOut);
  when_math_typeset(limit_seconds, [wait, outcome](MathOutcome math) {
    *outcome = math;
    wait->end();
  });
  // The poll ends by its limit; a little more is allowed for the last answer.
  wait->run(limit_seconds + 5);
  return *outcome;
}
