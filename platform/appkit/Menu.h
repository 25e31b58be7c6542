#pragma once
// Menus and menu items as plain objects: a menu holds items in order; an item has a title, an
// action (a name such as "newNote:") and maybe a target, a key equivalent, an image, a tool tip,
// a represented value, a tag, a state and a submenu; a separator is an item of its own kind.
//
// Opening a menu (`pop_up`) first lets the menu's delegate update it (`menu_needs_update`), then
// validates every item: an item with an action is enabled when its target, or the responder the
// action would reach along the chain from the view the menu opens in, takes the action and
// validates the item (see Responder.h); an item without an action is enabled only when it has a
// submenu with something in it. A submenu is updated and validated the same way when it opens. When
// the user chooses an item, its action is sent after the menu has closed, with the item as sender.
// Widgets for the menu exist only while it is open; titles and tool tips are shown as plain text.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/AttributedString.h"

class QAction;
class QMenu;

namespace platform::appkit {

class Image;
class Menu;
class View;

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // The menu is about to open: the delegate may change its items.
  virtual void menu_needs_update(Menu& /*menu*/) {}
};

class MenuItem : public PlatformObject, public UserInterfaceItem {
 public:
  MenuItem();
  static std::shared_ptr<MenuItem> make(const std::string& title, const std::string& action = {},
                                        const std::string& key_equivalent = {});
  static std::shared_ptr<MenuItem> separator_item();
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  bool is_separator_item() const { return separator_; }
  std::string title() const override { return title_; }
  void set_title(const std::string& title) override {
    title_ = title;
    attributed_title_.reset();
  }
  // The attributed title, when one was given; the item shows its characters, which `title`
  // answers.
  const std::optional<pf::AttributedString>& attributed_title() const { return attributed_title_; }
  void set_attributed_title(pf::AttributedString title) {
    title_ = title.string();
    attributed_title_ = std::move(title);
  }
  const std::string& action() const override { return action_; }
  void set_action(std::string action) { action_ = std::move(action); }
  // The explicit target (held weakly); none: the responder chain.
  Responder* target() const;
  void set_target(const std::shared_ptr<Responder>& target) { target_ = target; }
  const std::string& key_equivalent() const { return key_equivalent_; }
  void set_key_equivalent(std::string key) { key_equivalent_ = std::move(key); }
  // The platform's modifier flags (Command 1 << 20 by default).
  unsigned key_equivalent_modifier_mask() const { return modifier_mask_; }
  void set_key_equivalent_modifier_mask(unsigned mask) { modifier_mask_ = mask; }
  // The keys this desktop sends for the key equivalent, in Qt's portable text ("Ctrl+Shift+N",
  // "Meta+Ctrl+Up"); empty when there is none. Command is Ctrl, Option Alt, Control Meta, Shift
  // Shift; an upper-case letter adds Shift. Line feed and carriage return are Return, the tab
  // character Tab, the arrow signs and the arrow function keys their arrow keys, and backspace
  // and the delete character the Delete key (Ctrl+Backspace deletes a word in this desktop's
  // text fields, so a command must not take it).
  std::string key_sequence() const;
  static std::string key_sequence_for(const std::string& key_equivalent, unsigned mask);
  const std::shared_ptr<Image>& image() const { return image_; }
  void set_image(std::shared_ptr<Image> image) { image_ = std::move(image); }
  const std::string& tool_tip() const { return tool_tip_; }
  void set_tool_tip(std::string text) { tool_tip_ = std::move(text); }
  pf::Value represented_object() const override { return represented_; }
  void set_represented_object(pf::Value value) { represented_ = std::move(value); }
  int64_t tag() const override { return tag_; }
  void set_tag(int64_t tag) { tag_ = tag; }
  int state() const override { return state_; }
  void set_state(int state) override { state_ = state; }
  bool is_enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  bool has_submenu() const { return submenu_ != nullptr; }
  // The submenu's supermenu becomes this item's menu.
  void set_submenu(const std::shared_ptr<Menu>& submenu);
  // The menu that holds the item, or null.
  Menu* menu() const { return menu_; }

  // ---- Indentation ----
  // How many steps the title is indented (0 to 15; values outside are brought inside).
  int64_t indentation_level() const { return indentation_level_; }
  void set_indentation_level(int64_t level);

 private:
  friend class Menu;
  int64_t indentation_level_ = 0;
  bool separator_ = false;
  std::string title_;
  std::optional<pf::AttributedString> attributed_title_;
  std::string action_;
  std::weak_ptr<Responder> target_;
  bool has_target_ = false;
  std::string key_equivalent_;
  unsigned modifier_mask_ = 1u << 20;
  std::shared_ptr<Image> image_;
  std::string tool_tip_;
  pf::Value represented_;
  int64_t tag_ = 0;
  int state_ = 0;
  bool enabled_ = true;
  bool hidden_ = false;
  std::shared_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
};

class Menu : public PlatformObject {
 public:
  Menu();
  ~Menu() override;
  static std::shared_ptr<Menu> make(const std::string& title = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }
  const std::vector<std::shared_ptr<MenuItem>>& item_array() const { return items_; }
  int64_t number_of_items() const { return static_cast<int64_t>(items_.size()); }
  // Appends (taking the item from another menu first).
  void add_item(const std::shared_ptr<MenuItem>& item);
  // A new item with the title, action and key equivalent, appended; answers it.
  std::shared_ptr<MenuItem> add_item_with_title(const std::string& title,
                                                const std::string& action = {},
                                                const std::string& key_equivalent = {});
  void insert_item(const std::shared_ptr<MenuItem>& item, int64_t index);
  void remove_item(const std::shared_ptr<MenuItem>& item);
  void remove_all_items();
  std::shared_ptr<MenuItem> item_at_index(int64_t index) const;
  std::shared_ptr<MenuItem> item_with_title(const std::string& title) const;
  int64_t index_of_item(const MenuItem* item) const;
  // The menu whose item has this one as submenu, or null.
  Menu* supermenu() const { return supermenu_; }
  bool shows_state_column() const { return shows_state_column_; }
  void set_shows_state_column(bool shows) { shows_state_column_ = shows; }
  bool autoenables_items() const { return autoenables_; }
  void set_autoenables_items(bool autoenables) { autoenables_ = autoenables; }
  // Held weakly.
  MenuDelegate* delegate() const;
  void set_delegate(const std::shared_ptr<MenuDelegate>& delegate) { delegate_ = delegate; }

  // The delegate's update, then validation of the items for actions sent from the view.
  void update(const View* from);

  // Opens the menu at a point of the view (its top-left corner there; null view: the screen),
  // updated and validated, and waits until it closes; then sends the chosen item's action with
  // the item as sender, along the chain from the view. Answers the chosen item, or null.
  std::shared_ptr<MenuItem> pop_up(const Point& at, View* in_view);

  // Tests choose the item instead of a person: the runner is given the menu, updated and
  // validated, and answers an item of it or of a submenu (which is updated first), or null.
  using Runner = std::function<std::shared_ptr<MenuItem>(Menu&)>;
  static void set_runner_for_testing(Runner runner);
  // Sends the item's action as `pop_up` does after a choice (enabled items only); answers whether
  // a responder got it.
  static bool send_action_of(MenuItem& item, const View* from);

  // The widget of an open menu (for tests that drive a real one), or null.
  QMenu* open_widget() const { return open_widget_; }

  // ---- Pull-down menus ----
  // A pull-down button's menu: its first item is the button's own, and each update hides it, so
  // the open menu never lists it.
  bool first_item_is_title() const { return first_item_is_title_; }
  void set_first_item_is_title(bool is_title) { first_item_is_title_ = is_title; }

 private:
  friend class MenuItem;
  bool first_item_is_title_ = false;
  std::string title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  Menu* supermenu_ = nullptr;
  bool shows_state_column_ = true;
  bool autoenables_ = true;
  std::weak_ptr<MenuDelegate> delegate_;
  QMenu* open_widget_ = nullptr;
};

// Shows the item's enabling and check mark on the toolkit's action that draws it (a check mark
// once shown follows the item's state from then on).
void show_item_state(QAction& action, const MenuItem& item);

}  // namespace platform::appkit
