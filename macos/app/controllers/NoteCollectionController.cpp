/*
 * Shows the children of a note collection in a web view and builds an HTML page from the same list
 * for sharing. Loading the view creates the layout and subscribes to three notifications, whose
 * handlers update the web view or set flags. Each appearance sets the background colour and then
 * refreshes, which hands the current children to the web view and uses up the pending flags.
 */
#include "macos/app/controllers/NoteCollectionController.h"

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/helpers/RenderOptions.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/views/NoteWebView.h"
#include "macos/app/views/layouts/NoteLayout.h"
#include "platform/appkit/View.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

NoteCollectionController::NoteCollectionController() = default;

NoteCollectionController::~NoteCollectionController() {
  for (const auto& token : {pref_observer_, refresh_observer_, theme_observer_})
    if (token) App::notification_center().unobserve(token);
}

std::shared_ptr<NoteCollection> NoteCollectionController::collection() const {
  return std::dynamic_pointer_cast<NoteCollection>(item_);
}

void NoteCollectionController::load_view() {
  needs_redraw_ = true;
  layout_ = std::make_shared<NoteLayout>();
  set_view(layout_->view().object_as<ak::View>());
  webview_ = layout_->note_container();
  webview_->setup();

  // Needs a shared_ptr to own this controller already, so it cannot run in the constructor. The
  // handlers hold only a weak pointer: a subscription does not keep the controller alive, and a
  // late notification does nothing.
  auto self = shared_from_this();
  std::weak_ptr<const void> owner = self;
  std::weak_ptr<NoteCollectionController> weak =
      std::static_pointer_cast<NoteCollectionController>(self);
  auto& center = App::notification_center();
  pref_observer_ = center.observe("PrefPreviewScrollChanged", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) c->webview_->update_preview_noscroll(Preferences::is_preview_noscroll());
  });
  refresh_observer_ = center.observe("RefreshHtmlViews", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) c->needs_redraw_ = true;
  });
  theme_observer_ = center.observe("PrefHTMLThemeChanged", {}, owner, [weak](const auto&) {
    // Only marks the change; the page is redrawn at the next refresh.
    if (auto c = weak.lock()) {
      c->needs_redraw_ = true;
      c->theme_changed_ = true;
    }
  });
}

void NoteCollectionController::view_will_appear() {
  webview_->set_page_background_color(Preferences::html_theme_background_color());
  refresh();
}

void NoteCollectionController::refresh(const RefreshOptions& options) {
  needs_redraw_ = false;
  if (!webview_) return;
  // One reason is enough for the waiting variant. After a theme change, the first refresh waits
  // and clears both flags; the next takes the plain path unless its options ask to wait.
  if (theme_changed_ || refresh_wait_ || options.wants_wait()) {
    webview_->display_data_with_wait(data_for_webview());
    theme_changed_ = false;
    refresh_wait_ = false;
  } else {
    webview_->display_data(data_for_webview());
  }
}

std::vector<Concerns::NodePtr> NoteCollectionController::data_for_webview() const {
  // An item that is unset or not a collection gives an empty list.
  auto folder = collection();
  return folder ? folder->children() : std::vector<Concerns::NodePtr>{};
}

void NoteCollectionController::clean_up() {
  for (auto* token : {&pref_observer_, &refresh_observer_, &theme_observer_}) {
    if (*token) App::notification_center().unobserve(*token);
    // Emptied tokens keep the destructor, or a second call, from unobserving again.
    token->reset();
  }
  item_ = nullptr;
}

std::optional<pf::Url> NoteCollectionController::content_to_share() {
  return empty_shareable_file(collection());
}

bool NoteCollectionController::generate_html_temp_file(const pf::Url& url) {
  RenderOptions options{RenderFormat::Embedded, true, {}};
  return write_page(url, NodePages::build_html(data_for_webview(), options));
}
