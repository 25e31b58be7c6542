#pragma once
// Menu trees built like view trees. A menu layout's root is a menu; `add` appends items to the
// current menu: a title becomes an item (and, with a block, the title of a new submenu that is
// the current target while the block runs), a menu becomes the submenu of a new item bearing its
// title, a ready item is appended as it is. While an item's block runs, the item is the layout's
// current menu item (`menu_item`), so that the item words of `NSMenuHelpers` (`title`, `tag`,
// `state`, ...) reach it. `NSMenuHelpers` is the helper of menu targets and also has the
// standard application menus and items (`app_menu`, `file_menu`, `quit_item`, ...).

#include "libs/diruzirev/TreeLayout.h"

namespace platform::appkit {
class Menu;
class MenuItem;
}  // namespace platform::appkit

namespace DiruziRev {

class MenuLayout : public TreeLayout {
 public:
  explicit MenuLayout(const pf::Dictionary& options = {}) : TreeLayout(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The root menu, building the layout on first use.
  Element menu() { return view(); }
  // Appends the child item to the current target menu; the options are never read.
  pf::Value add_child(const Element& child, const pf::Dictionary& options = {});
  pf::Value remove_child(const Element& child);
  // As the tree layout's, with a text first argument made into a new menu with that title.
  Element root(const pf::Value& element, const pf::Value& id = {}, const Body& body = {});
  virtual Element create(const pf::Value& element, const pf::Value& id = {}, const Body& body = {});
  // A new item: the action under "action"; the key equivalent under "keyEquivalent" when that
  // key is present (even as nil), else under "key", nil giving none; the modifier mask likewise
  // under "keyEquivalentModifierMask", else "mask", set only when not nil.
  virtual Element item(const pf::Value& title, const pf::Dictionary& options = {});
  // Appends an item for `first` (a title, a menu or an item) to the current menu; answers the
  // submenu when there is one, else the item. An options record in the id's place is the
  // options. With an id, the answer is named and styled after the block has run.
  Element add(const pf::Value& first, const pf::Value& id = {}, const pf::Dictionary& options = {},
              const Body& body = {});
  Element add(const pf::Value& first, const pf::Value& id, const Body& body) {
    return add(first, id, pf::Dictionary{}, body);
  }

  // The item whose submenu the running block fills (nil outside such a block).
  const pf::Value& menu_item() const { return menu_item_; }

 protected:
  // A new untitled menu of the class the layout class registered (else a plain menu).
  Element default_root() override;
  // The item recorded on this object, or null.
  std::shared_ptr<ak::MenuItem> recorded_item() const;

 private:
  pf::Value menu_item_;
};

class NSMenuHelpers : public MenuLayout {
 public:
  explicit NSMenuHelpers(const pf::Dictionary& options = {}) : MenuLayout(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- Item words: the current menu and the recorded item; each answers its argument. Without
  // a recorded item, the menu's title is still set and the item is skipped. ----
  pf::Value title(const pf::Value& value);
  pf::Value attributed_title(const pf::Value& value);
  pf::Value state(const pf::Value& value);
  pf::Value tag(const pf::Value& value);
  pf::Value key_equivalent_modifier_mask(const pf::Value& value);

  // ---- The standard menus and items ----
  // The bundle's "CFBundleName", read at every call; empty when absent.
  static std::string app_name();
  // (title, options): an options record first is the options, its "title" the title; the
  // defaults are merged under the caller's options.
  static std::pair<pf::Value, pf::Dictionary> menu_title_and_options(
      const pf::Value& first, const pf::Value& options, const pf::Value& default_title = {},
      const pf::Dictionary& defaults = {});
  // `app_menu`, `file_menu`, `window_menu`, `help_menu`: a new menu holding its rows, less
  // those whose words are listed under "exclude".
  Element standard_menu(std::string_view which, const pf::Value& first = {},
                        const pf::Value& options = {});
  // Each item word of the standard menus (`about_item`, `quit_item`, `save_as_item`, ...).
  Element standard_item(std::string_view which, const pf::Value& first = {},
                        const pf::Value& options = {});
  static Element separator_item();
  // The names of the item words.
  static std::vector<std::string> item_words();
};

}  // namespace DiruziRev
