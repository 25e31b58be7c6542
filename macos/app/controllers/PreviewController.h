#pragma once
// The preview pane: shows one child at a time (a note's page, a folder's page or the blank view),
// finds or makes the child for an item, titles the toolbar and sets its edit button, and swaps
// the child's view in. Children stay after another item replaced them and are shown again when
// their item comes back, at most kMaxChildren of them: making one more cleans up and drops the
// child shown longest ago (never the one shown, nor the blank view). Removing an item from the
// library drops the children of everything inside it and of the aliases that stand for a note
// inside it. A kept child's page holds no page process while it is not shown: its web view
// discards it a moment after it was put away, and it comes back when the child is shown again
// (WebView.h).
//
// The pane refreshes the shown child when the display settings change, drops the shown item's
// rendered page on request, and answers the toolbar's heading list (with nesting levels) and
// anchors and the content to share through the shown child.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/controllers/PreviewChild.h"

class Note;
class NoteCollection;
class PreviewLayout;

class PreviewController : public platform::appkit::ViewController {
 public:
  static constexpr size_t kMaxChildren = 20;

  PreviewController();
  ~PreviewController() override;

  const std::shared_ptr<PreviewChild>& current_controller() const { return current_; }
  // The content area that owns the pane.
  const std::weak_ptr<platform::appkit::ViewController>& parent_controller() const {
    return parent_;
  }
  void set_parent_controller(std::weak_ptr<platform::appkit::ViewController> parent) {
    parent_ = std::move(parent);
  }

  // A note, a folder, or nothing (the blank view).
  void show_item(const Concerns::NodePtr& item, const RefreshOptions& options = {});
  void remove_item(const Concerns::NodePtr& node);
  // The shown note's headings with their "level"; empty unless a note is shown.
  platform::foundation::Array headers();
  void scroll_view_to_anchor(const std::string& anchor);
  std::optional<platform::foundation::Url> content_to_share();
  bool is_currently_viewing_note() const;

  void show_empty_content(const RefreshOptions& options = {});
  void show_note(const std::shared_ptr<Note>& note, const RefreshOptions& options = {});
  void show_collection(const std::shared_ptr<NoteCollection>& folder,
                       const RefreshOptions& options = {});
  std::shared_ptr<PreviewChild> get_item_view_controller(const Concerns::NodePtr& item);
  void transition_to(const std::shared_ptr<PreviewChild>& child);

  // The levels of a heading list (in place), as the toolbar's menu indents them.
  static void assign_levels(platform::foundation::Array& headers, bool spark_file);

 protected:
  void load_view() override;
  void view_did_load() override;

 private:
  void show(const Concerns::NodePtr& item, const RefreshOptions& options,
            const platform::foundation::Value& title, const std::string& edit_state,
            const platform::foundation::Value& note);
  void drop_least_recent_child();
  std::string transition_effect(const PreviewChild& child) const;
  void refresh_current();

  std::shared_ptr<PreviewLayout> layout_;
  std::shared_ptr<PreviewChild> current_;
  std::weak_ptr<platform::appkit::ViewController> parent_;
  std::vector<std::weak_ptr<PreviewChild>> shown_order_;  // least recently shown first
  Kamuvet::NotificationCenter::Token theme_observer_;
  Kamuvet::NotificationCenter::Token refresh_observer_;
  Kamuvet::NotificationCenter::Token refresh_current_observer_;
};
