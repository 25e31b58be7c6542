#pragma once
// The preview child of one note: its page in a NoteWebView, rebuilt when it is about to appear
// and something changed (the display theme, the rendering settings, the note's text, a stale
// rendered page), the shared file of the note, its headings and anchors, and the task boxes of
// its page.
//
// A task box is toggled on the note's own text only when the file still holds the text the page
// was built from: the file is read again first, and when it differs (another program changed it
// and nothing noticed yet) nothing is written and the page is built again from the new text.
// A box toggled and written stays as the page shows it: the page is not built again (it stands
// for the written text from then on).
//
// With the live-preview feature on (it is off in this build), every change of the note's text in
// the editor is shown at once: the page is built from the editor's unsaved text.

#include <memory>
#include <optional>
#include <string>

#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/controllers/PreviewChild.h"
#include "macos/app/views/NoteWebView.h"

class Note;
class NoteLayout;

class NoteController : public PreviewChild, public NoteWebView::ParentController {
 public:
  NoteController();
  ~NoteController() override;

  std::shared_ptr<Note> note() const;
  const std::shared_ptr<NoteWebView>& webview() const { return webview_; }

  void refresh(const RefreshOptions& options = {}) override;
  bool is_refresh_needed() const override;
  void clean_up() override;
  std::optional<platform::foundation::Url> content_to_share() override;
  bool generate_html_temp_file(const platform::foundation::Url& url) override;

  platform::foundation::Array headers();
  void scroll_to_anchor(const std::string& anchor);
  bool checkbox_clicked(int64_t line_index) override;

 protected:
  void load_view() override;
  void view_will_appear() override;

 private:
  void content_changed();
  // The page of the editor's text, when the value holds the editor controller.
  void show_live_preview(const platform::foundation::Value& editor);

  std::shared_ptr<NoteLayout> layout_;
  std::shared_ptr<NoteWebView> webview_;
  std::vector<Kamuvet::NotificationCenter::Token> observers_;
  bool needs_redraw_ = false;
  bool theme_changed_ = false;
  bool ticking_ = false;  // while a task box's change is written
};
