#include "macos/app/views/NoteLegacyWebView.h"

#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace pw = platform::web;
using Concerns::NodePtr;

NoteLegacyWebView::NoteLegacyWebView() {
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

void NoteLegacyWebView::display_data_sync(const NoteWebView::Data& data,
                                          const NodePtr& base_item) {
  finished_loading_ = false;
  failure_description_.clear();
  load_html(create_html(data), NoteWebView::base_path(data, base_item));
}

std::string NoteLegacyWebView::create_html(const NoteWebView::Data& data) {
  return NoteWebView::build_page(data);
}

void NoteLegacyWebView::load_html(const std::string& page,
                                  const std::optional<std::string>& base_path) {
  pw::WebView::load_html(page, base_path);
}
