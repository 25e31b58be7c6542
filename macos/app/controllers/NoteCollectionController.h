#pragma once
// The preview child of a folder: a page of the folder's children, rebuilt every time it is about
// to appear, following the display theme and the no-scroll setting, and the folder's shareable
// HTML file. Its web view has no parent controller: task boxes on a folder page change nothing.

#include <memory>
#include <optional>
#include <vector>

#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/controllers/PreviewChild.h"

class NoteCollection;
class NoteLayout;
class NoteWebView;

class NoteCollectionController : public PreviewChild {
 public:
  NoteCollectionController();
  ~NoteCollectionController() override;

  std::shared_ptr<NoteCollection> collection() const;
  const std::shared_ptr<NoteWebView>& webview() const { return webview_; }

  void refresh(const RefreshOptions& options = {}) override;
  bool is_refresh_needed() const override { return needs_redraw_; }
  // The folder's children in library order.
  std::vector<Concerns::NodePtr> data_for_webview() const;
  void clean_up() override;
  std::optional<platform::foundation::Url> content_to_share() override;
  bool generate_html_temp_file(const platform::foundation::Url& url) override;

  bool is_theme_changed() const { return theme_changed_; }

 protected:
  void load_view() override;
  void view_will_appear() override;

 private:
  std::shared_ptr<NoteLayout> layout_;
  std::shared_ptr<NoteWebView> webview_;
  Kamuvet::NotificationCenter::Token pref_observer_;
  Kamuvet::NotificationCenter::Token refresh_observer_;
  Kamuvet::NotificationCenter::Token theme_observer_;
  bool needs_redraw_ = false;
  bool theme_changed_ = false;
};
