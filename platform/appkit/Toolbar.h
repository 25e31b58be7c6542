#pragma once
// A window toolbar on QToolBar: a row of items, each with an identifier, a label, a tag, an
// enabled flag and the control it shows. The toolbar never makes items itself: its delegate hands
// out the item for an identifier and names the default and allowed identifiers. The toolbar shows
// its items' controls, with their labels under them in the icon-and-label and label-only display
// modes (the default mode shows the controls alone here), and cannot be moved or rearranged by the
// user.
//
// Its compact look is the one of a window whose toolbar style is unified compact (the window sets
// it): a lower strip whose controls are small (the small system font, at most
// kCompactControlHeight high) and no labels in any display mode.
//
// Two identifiers are the toolbar's own and never reach the delegate: the flexible space, which
// takes the room left over, and the sidebar-tracking separator, a spacer that keeps the items
// before it above a sidebar (a view the window shows at its left) as that sidebar's width changes.
//
// Items are held by whoever made them: removing an item leaves it (and its control, with its
// title and enabled state) as it was, so an item inserted again comes back unchanged.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/View.h"

class QObject;
class QToolBar;
class QWidget;

namespace platform::appkit {

inline constexpr const char* kToolbarFlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";
inline constexpr const char* kToolbarSidebarTrackingSeparatorItemIdentifier =
    "NSToolbarSidebarTrackingSeparatorItemIdentifier";

enum class ToolbarDisplayMode : int { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };

class Toolbar;

class ToolbarItem : public PlatformObject {
 public:
  explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}
  static std::shared_ptr<ToolbarItem> make(const std::string& identifier) {
    return std::make_shared<ToolbarItem>(identifier);
  }
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::string& item_identifier() const { return identifier_; }
  const std::string& label() const { return label_; }
  void set_label(std::string label);
  int64_t tag() const { return tag_; }
  void set_tag(int64_t tag) { tag_ = tag; }
  // An item's enabled flag is its control's: a disabled item's control takes no clicks.
  bool is_enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  const std::shared_ptr<View>& view() const { return view_; }
  void set_view(std::shared_ptr<View> view);
  // A navigational item belongs to the window's history controls (kept for its readers).
  bool is_navigational() const { return navigational_; }
  void set_navigational(bool navigational) { navigational_ = navigational; }
  // Whether the item is one of the toolbar's own spaces.
  bool is_space() const;

 private:
  std::string identifier_;
  std::string label_;
  int64_t tag_ = 0;
  bool enabled_ = true;
  bool navigational_ = false;
  std::shared_ptr<View> view_;
};

class ToolbarDelegate {
 public:
  virtual ~ToolbarDelegate() = default;
  // The item for the identifier, or null; `will_be_inserted` tells whether it is about to be shown.
  virtual std::shared_ptr<ToolbarItem> toolbar_item_for_identifier(Toolbar& toolbar,
                                                                   const std::string& identifier,
                                                                   bool will_be_inserted) = 0;
  virtual std::vector<std::string> toolbar_default_item_identifiers(Toolbar& toolbar) = 0;
  virtual std::vector<std::string> toolbar_allowed_item_identifiers(Toolbar& toolbar) = 0;
};

class Toolbar : public View {
 public:
  Toolbar();
  ~Toolbar() override;
  static std::shared_ptr<Toolbar> make(const std::string& identifier);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::string& identifier() const { return identifier_; }
  // Held weakly.
  ToolbarDelegate* delegate() const { return delegate_.lock().get(); }
  void set_delegate(const std::shared_ptr<ToolbarDelegate>& delegate) { delegate_ = delegate; }
  ToolbarDisplayMode display_mode() const { return display_mode_; }
  void set_display_mode(ToolbarDisplayMode mode);
  // Whether the items' labels show under their controls now.
  bool shows_labels() const;
  // The compact look; changing it lays the shown items out again. A control taken out of the
  // toolbar is given back as it was before the toolbar made it small.
  bool is_compact() const { return compact_; }
  void set_compact(bool compact);
  static constexpr int kCompactControlHeight = 20;
  bool allows_user_customization() const { return false; }
  bool is_visible() const { return visible_; }
  void set_visible(bool visible);

  // Asks the delegate for its default identifiers and their items, once; an identifier the
  // delegate gives no item for is left out.
  void load_default_items();
  const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return items_; }
  // The identifiers of the items shown, in order.
  std::vector<std::string> item_identifiers() const;
  // Inserts the item the delegate gives for the identifier at the index (clamped to the list);
  // nothing when the delegate gives none.
  void insert_item_with_item_identifier(const std::string& identifier, int64_t index);
  // Removes the item at the index; nothing for an index outside the list.
  void remove_item_at_index(int64_t index);

  // The view whose right edge the sidebar-tracking separator follows (held weakly; none: the
  // separator takes no room).
  void set_tracked_sidebar(const std::shared_ptr<View>& sidebar);
  // The separator's width now (0 without a separator or a sidebar).
  double tracking_separator_width() const;
  // Recomputes the separator's width (called when the sidebar or the window is resized).
  void update_tracking_separator();

  QToolBar* tool_bar() const { return bar_; }
  // The toolbar's natural height.
  double height() const;

 private:
  std::shared_ptr<ToolbarItem> own_item(const std::string& identifier) const;
  void show_item(const std::shared_ptr<ToolbarItem>& item, size_t index);
  void hide_item(size_t index);
  // Every shown item taken out and shown again in its place, in the current look.
  void lay_out_items_again();

  QToolBar* bar_;
  std::string identifier_;
  std::weak_ptr<ToolbarDelegate> delegate_;
  ToolbarDisplayMode display_mode_ = ToolbarDisplayMode::Default;
  bool compact_ = false;
  bool visible_ = true;
  bool loaded_ = false;
  std::vector<std::shared_ptr<ToolbarItem>> items_;
  std::vector<QWidget*> holders_;  // one per item, owned by the bar
  std::weak_ptr<View> sidebar_;
  QObject* sidebar_watch_ = nullptr;  // owned by the bar
};

}  // namespace platform::appkit
