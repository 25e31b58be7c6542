#pragma once
// A child of the preview pane: the page of a note, of a folder, or the blank view. The pane sets
// `item` (nothing for the blank view) before the child's view loads, and `refresh_wait` before
// every show; a child refreshes itself when its view is about to appear. What a child does not
// offer answers nothing.

#include <memory>
#include <optional>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

// The options of a refresh: its one key.
struct RefreshOptions {
  std::optional<bool> refresh_wait;
  bool wants_wait() const { return refresh_wait.value_or(false); }
};

class PreviewChild : public platform::appkit::ViewController {
 public:
  const Concerns::NodePtr& item() const { return item_; }
  void set_item(Concerns::NodePtr item) { item_ = std::move(item); }
  bool refresh_wait() const { return refresh_wait_; }
  void set_refresh_wait(bool wait) { refresh_wait_ = wait; }

  virtual void refresh(const RefreshOptions& options = {}) = 0;
  virtual bool is_refresh_needed() const = 0;
  // `refresh` when needed; answers whether it refreshed.
  bool refresh_if_needed(const RefreshOptions& options = {}) {
    if (!is_refresh_needed()) return false;
    refresh(options);
    return true;
  }

  // Stops observing and lets go of the item (the pane calls it before dropping the child).
  virtual void clean_up() {}
  // The file URL of the item's shareable HTML file, made empty; nothing when there is none.
  virtual std::optional<platform::foundation::Url> content_to_share() { return std::nullopt; }
  // Writes the item's self-contained page to the file; answers whether it was written.
  virtual bool generate_html_temp_file(const platform::foundation::Url&) { return false; }

 protected:
  // The node's shareable file made empty (an atomic replace); its file URL, nothing without one.
  static std::optional<platform::foundation::Url> empty_shareable_file(
      const Concerns::NodePtr& node);
  // Writes the page, as built, to the file the URL names (an atomic replace); answers whether it
  // was written.
  static bool write_page(const platform::foundation::Url& url, const std::string& page);

  Concerns::NodePtr item_;
  bool refresh_wait_ = false;
};
