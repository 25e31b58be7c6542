#include "macos/app/controllers/NoteController.h"

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/helpers/RenderOptions.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/helpers/NotePageLines.h"
#include "macos/app/views/layouts/NoteLayout.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Preview");
  return log;
}

}  // namespace

NoteController::NoteController() = default;

NoteController::~NoteController() {
  for (const auto& token : observers_)
    App::notification_center().unobserve(token);
}

std::shared_ptr<Note> NoteController::note() const {
  return std::dynamic_pointer_cast<Note>(item_);
}

void NoteController::load_view() {
  needs_redraw_ = true;
  layout_ = std::make_shared<NoteLayout>();
  set_view(layout_->view().object_as<ak::View>());
  webview_ = layout_->note_container();
  auto self = std::dynamic_pointer_cast<NoteController>(shared_from_this());
  webview_->setup(std::weak_ptr<NoteWebView::ParentController>(self));

  std::weak_ptr<const void> owner = self;
  std::weak_ptr<NoteController> weak = self;
  auto& center = App::notification_center();
  observers_.push_back(center.observe("PrefHTMLThemeChanged", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) {
      c->needs_redraw_ = true;
      c->theme_changed_ = true;
    }
  }));
  observers_.push_back(center.observe("RefreshHtmlViews", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) c->needs_redraw_ = true;
  }));
  // The note's text changed: saved here (a task box, the editor) or by another program.
  if (auto n = note()) {
    for (const char* name : {"ContentChanged", "ContentChangedOnDisk"}) {
      observers_.push_back(center.observe(name, pf::Value(n), owner, [weak](const auto&) {
        if (auto c = weak.lock()) c->content_changed();
      }));
    }
    // Live preview: the page follows the editor's unsaved text as it changes.
    if (Preferences::is_feature_live_preview()) {
      observers_.push_back(center.observe("RefreshLivePreview", pf::Value(n), owner,
                                          [weak](const pf::Notification& notification) {
                                            if (auto c = weak.lock())
                                              c->show_live_preview(notification.user_info);
                                          }));
    }
  }
}

void NoteController::show_live_preview(const pf::Value& editor) {
  auto edit = editor.object_as<EditNoteController>();
  auto n = note();
  if (!edit || !n || !webview_) return;
  // Built from the text as it stands; relative links and images resolve against the note's folder.
  webview_->display_data(NoteWebView::Data(edit->content()), Concerns::NodePtr(n));
}

void NoteController::content_changed() {
  // A box ticked on the shown page: the page already shows the new text.
  if (ticking_) return;
  needs_redraw_ = true;
  if (is_appeared()) refresh_if_needed();
}

void NoteController::view_will_appear() {
  webview_->set_page_background_color(Preferences::html_theme_background_color());
  if (refresh_if_needed()) return;
  // No new page: an anchor asked for meanwhile is scrolled to on the page that stands.
  if (auto* delegate = App::delegate(); delegate && delegate->request_anchor()) {
    scroll_to_anchor(*delegate->request_anchor());
    delegate->set_request_anchor(std::nullopt);
  }
}

void NoteController::refresh(const RefreshOptions& options) {
  if (!webview_) return;
  webview_->set_page_background_color(Preferences::html_theme_background_color());
  needs_redraw_ = false;
  auto n = note();
  if (!n) return;
  if (theme_changed_ || refresh_wait_ || options.wants_wait()) {
    webview_->display_data_with_wait(n);
    theme_changed_ = false;
    refresh_wait_ = false;
  } else {
    webview_->display_data(n);
  }
}

bool NoteController::is_refresh_needed() const {
  if (!webview_) return false;
  // Marked since the page under way was asked for (a refresh clears the mark before it asks):
  // that page may hold the text from before the change (Edit pressed before it had loaded, then
  // Save), so a new one is asked for at once; the view loads only its latest request's page.
  if (needs_redraw_) return true;
  // The cache is looked at only while no page is under way: the build under way may be writing it.
  if (!webview_->finished_loading()) return false;
  auto n = note();
  return n && (!n->is_rendered_cache_exists() || n->is_rendered_cache_old().value_or(true));
}

void NoteController::clean_up() {
  for (const auto& token : observers_)
    App::notification_center().unobserve(token);
  observers_.clear();
  if (webview_) webview_->close();
  item_ = nullptr;
}

std::optional<pf::Url> NoteController::content_to_share() {
  return empty_shareable_file(note());
}

bool NoteController::generate_html_temp_file(const pf::Url& url) {
  auto n = note();
  if (!n) return false;
  RenderOptions options{RenderFormat::Embedded, true, {}};
  return write_page(url, NodePages::build_html(Concerns::NodePtr(n), options));
}

pf::Array NoteController::headers() {
  return webview_ ? webview_->headers() : pf::Array{};
}

void NoteController::scroll_to_anchor(const std::string& anchor) {
  if (webview_) webview_->scroll_to_anchor(anchor);
}

bool NoteController::checkbox_clicked(int64_t line_index) {
  auto n = note();
  if (!n || !webview_ || line_index < 0) return false;
  const auto& shown = webview_->page_source();
  if (!shown || shown->note_id != n->object_id_string()) return false;
  const std::string text = n->content(true);
  if (!n->is_content_editable()) return false;
  if (text != shown->text) {
    // Changed since the page was built: the page is built again from what the file holds now.
    logger().info("A task box was not toggled: the note changed since its page was shown");
    needs_redraw_ = true;
    refresh();
    return false;
  }
  const auto lines = NotePageLines::split_lines(text);
  if (static_cast<size_t>(line_index) >= lines.size()) return false;
  const auto toggled = NotePageLines::toggled_task_line(lines[static_cast<size_t>(line_index)]);
  if (!toggled) return false;
  std::string changed;
  changed.reserve(text.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == static_cast<size_t>(line_index))
      changed += *toggled;
    else
      changed.append(lines[i]);
  }
  // The page shows the box as the reader set it: the file is written and the page stays, so
  // the reader keeps the place and nothing flickers.
  ticking_ = true;
  const bool written = n->set_content(changed);
  ticking_ = false;
  if (written) webview_->page_text_changed(changed);
  return written;
}
