/*
 * Builds menus and menu items on top of the tree layout. Text is turned into a menu before
 * TreeLayout sees it, and `add` settles on an item and perhaps a submenu, appends the item, then
 * runs the block with the submenu as context. While the block runs, menu_item_ holds the outer
 * item, and the item words read it back through recorded_item(). The standard menus come from two
 * constant tables, one of item words and one of rows per menu, fed through the same create,
 * context, add and item calls.
 */
#include "libs/diruzirev/MenuLayout.h"

#include "libs/diruzirev/Calculator.h"
#include "platform/appkit/Bindings.h"
#include "platform/appkit/Menu.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Bundle.h"

namespace DiruziRev {

namespace {

using pf::Value;

// A null pointer becomes nil, so callers can test the answer like any other value.
Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

// The operation is named only for the error text; a target of the wrong kind fails as if the
// method did not exist on it.
std::shared_ptr<ak::Menu> menu_or_throw(const Value& v, const char* operation) {
  if (auto menu = v.object_as<ak::Menu>()) return menu;
  throw pf::NoMethodError::with_message(
      operation, "undefined method `" + std::string(operation) + "' for " + inspect(v));
}

// The wrong value here is an argument, not the receiver, hence invalid_argument instead of a
// missing-method error.
std::shared_ptr<ak::MenuItem> item_or_throw(const Value& v, const char* operation) {
  if (auto item = v.object_as<ak::MenuItem>()) return item;
  throw std::invalid_argument(std::string(operation) + ": " + inspect(v) + " is not a menu item");
}

// The truthy test precedes to_s, so nil gives an empty title and not a printed form of nil.
std::string text_of(const Value& v) {
  if (v.is_string()) return v.as_string();
  if (!v.truthy()) return "";
  return to_s(v);
}

Value new_menu(const Value& title) {
  return Value(std::static_pointer_cast<pf::Object>(ak::Menu::make(text_of(title))));
}

// The value under the long key when it is present (even as nil), else under the short key.
Value long_or_short(const pf::Dictionary& options, const char* long_key, const char* short_key) {
  // Presence decides, not truth: with {keyEquivalent: nil, key: "n"} the answer is nil and the
  // item gets no key.
  if (options.contains(long_key)) return entry(options, long_key);
  return entry(options, short_key);
}

}  // namespace

pf::ClassInfo& MenuLayout::klass() {
  // The static reference defines the class on the first call only, and evaluating the argument
  // makes TreeLayout's class exist first.
  static pf::ClassInfo& c = layout_class<MenuLayout>("DiruziRev::MenuLayout", TreeLayout::klass());
  return c;
}

pf::ClassInfo& NSMenuHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSMenuHelpers>("DiruziRev::NSMenuHelpers", MenuLayout::klass());
  return c;
}

Element MenuLayout::default_root() {
  // Sending `new` to the class object, in place of ak::Menu::make, lets a class registered for
  // this layout build its own instance.
  return registered_class_or(ak::Menu::klass()).send("new");
}

Value MenuLayout::add_child(const Element& child, const pf::Dictionary&) {
  // The child is checked before the target, so a bad child is the error reported when both are
  // wrong.
  auto item = item_or_throw(child, "addItem:");
  menu_or_throw(target(), "addItem:")->add_item(item);
  return Value();
}

Value MenuLayout::remove_child(const Element& child) {
  // The removal is asked of the current target menu, whichever menu the item was added to.
  auto item = item_or_throw(child, "removeItem:");
  menu_or_throw(target(), "removeItem:")->remove_item(item);
  return Value();
}

Element MenuLayout::root(const Value& element, const Value& id, const Body& body) {
  // Only text is converted; a ready menu passes through untouched and keeps its identity.
  if (element.is_string()) return TreeLayout::root(new_menu(element), id, body);
  return TreeLayout::root(element, id, body);
}

Element MenuLayout::create(const Value& element, const Value& id, const Body& body) {
  // `add` depends on this conversion when it creates a submenu from a title, and on the
  // pass-through below when it later names an existing element.
  if (element.is_string()) return TreeLayout::create(new_menu(element), id, body);
  return TreeLayout::create(element, id, body);
}

Element MenuLayout::item(const Value& title, const pf::Dictionary& options) {
  const Value action = options.contains("action") ? entry(options, "action") : Value();
  const Value key = long_or_short(options, "keyEquivalent", "key");
  const Value mask = long_or_short(options, "keyEquivalentModifierMask", "mask");
  // A nil action becomes an empty action name, and a nil key becomes an empty key equivalent.
  auto made = ak::MenuItem::make(text_of(title), action.is_nil() ? "" : to_s(action),
                                 key.truthy() ? to_s(key) : "");
  // A mask of 0 is not nil and is therefore set, while an absent mask leaves whatever the new item
  // starts with.
  if (!mask.is_nil())
    made->set_key_equivalent_modifier_mask(
        static_cast<unsigned>(ak::bind::integer(mask, "setKeyEquivalentModifierMask:")));
  return boxed(made);
}

Element MenuLayout::add(const Value& first, const Value& given_id, const pf::Dictionary& given,
                        const Body& body) {
  target();
  Value id = given_id;
  pf::Dictionary options = given;
  // A record in the id's place replaces the options argument entirely, with no merging, and leaves
  // no id, so the naming step at the end is skipped.
  if (id.is_dictionary()) {
    options = id.as_dictionary();
    id = Value();
  }
  Value item_value;
  Value submenu;
  Value result;
  // A ready item keeps its own settings: the options are not read, and since no submenu is
  // recorded a block does not run.
  if (first.object_as<ak::MenuItem>()) {
    item_value = first;
    result = first;
  } else if (auto menu = first.object_as<ak::Menu>()) {
    // The new item borrows the menu's title, but the answer is the menu, so an id given to `add`
    // names the menu and not the item.
    item_value = item(Value(menu->title()), options);
    item_or_throw(item_value, "setSubmenu:")->set_submenu(menu);
    submenu = first;
    result = first;
  } else {
    item_value = item(first, options);
    if (body) {
      // Created without id or block, because the item must be attached first and the naming waits
      // until the block has run.
      submenu = create(Value(text_of(first)));
      item_or_throw(item_value, "setSubmenu:")->set_submenu(menu_or_throw(submenu, "setSubmenu:"));
      result = submenu;
    } else {
      result = item_value;
    }
  }
  // Sent by name through apply rather than called directly. The item joins its menu before the
  // block fills the submenu.
  apply("add_child", {item_value});
  if (submenu.truthy() && body) {
    // The outer item is current again after the block, however the block ends.
    struct Back {
      // `field` refers to the member while `saved` is a copy taken before the overwrite below.
      // With item B added inside item A's block, menu_item_ goes nil, A, B, A, nil.
      Value& field;
      Value saved;
      ~Back() { field = std::move(saved); }
    } back{menu_item_, menu_item_};
    // Set before the context opens, so the first word in the block already finds the item.
    menu_item_ = item_value;
    context(submenu, body);
  }
  // `result` is an element by now, not text, so create makes no second menu here.
  if (id.truthy()) create(result, id);
  return result;
}

std::shared_ptr<ak::MenuItem> MenuLayout::recorded_item() const {
  // Gives null when nothing is recorded, which the item words test before touching the item.
  return menu_item_.object_as<ak::MenuItem>();
}

// ---- Item words ---------------------------------------------------------------------------------

Value NSMenuHelpers::title(const Value& value) {
  // A target that is not a menu throws before the item is changed. Submenu and outer item get the
  // same text.
  menu_or_throw(target(), "setTitle:")->set_title(text_of(value));
  if (auto item = recorded_item()) item->set_title(text_of(value));
  return value;
}

Value NSMenuHelpers::attributed_title(const Value& value) {
  auto attributed = value.object_as<pf::AttributedStringObject>();
  // A menu title holds plain characters only, so the styling goes to the item alone; plain text is
  // wrapped as an attributed string for it.
  const std::string characters =
      attributed ? attributed->attributed_string().string() : text_of(value);
  menu_or_throw(target(), "setTitle:")->set_title(characters);
  if (auto item = recorded_item())
    item->set_attributed_title(attributed ? attributed->attributed_string()
                                          : pf::AttributedString(characters));
  return value;
}

Value NSMenuHelpers::state(const Value& value) {
  // The conversion runs even when no item is recorded, so the argument is examined either way.
  const auto state = static_cast<int>(ak::bind::integer(value, "setState:"));
  if (auto item = recorded_item()) item->set_state(state);
  return value;
}

Value NSMenuHelpers::tag(const Value& value) {
  const int64_t tag = ak::bind::integer(value, "setTag:");
  if (auto item = recorded_item()) item->set_tag(tag);
  return value;
}

Value NSMenuHelpers::key_equivalent_modifier_mask(const Value& value) {
  const auto mask =
      static_cast<unsigned>(ak::bind::integer(value, "setKeyEquivalentModifierMask:"));
  if (auto item = recorded_item()) item->set_key_equivalent_modifier_mask(mask);
  return value;
}

// ---- Standard menus ---------------------------------------------------------------------------

namespace {

// One row per item word. A null key or action, or a mask of -1, is left out of the defaults handed
// to item().
struct ItemWord {
  const char* word;
  const char* title;  // with the application name before ("^") or after ("$") when so marked
  // As in AppKit, an upper-case letter implies Shift: "S" for save_as_item differs from "s" for
  // save_item.
  const char* key;
  int64_t mask;  // -1: none
  const char* action;
};

// Command and Option, as the platform's modifier bits.
constexpr int64_t kCommandOption = (int64_t{1} << 20) | (int64_t{1} << 19);

// Only hide_others_item carries a mask, 1048576 + 524288 = 1572864, which sets it apart from
// hide_item on the same key. save_as_item has a word but stands in no standard menu.
constexpr ItemWord kItemWords[] = {
    {"about_item", "About ^", nullptr, -1, "orderFrontStandardAboutPanel:"},
    {"preferences_item", "Preferences", ",", -1, "openPreferences:"},
    {"services_item", "Services", nullptr, -1, nullptr},
    {"hide_item", "Hide ^", "h", -1, "hide:"},
    {"hide_others_item", "Hide Others", "h", kCommandOption, "hideOtherApplications:"},
    {"show_all_item", "Show All", nullptr, -1, "unhideAllApplications:"},
    {"quit_item", "Quit ^", "q", -1, "terminate:"},
    {"new_item", "New", "n", -1, "newDocument:"},
    {"open_item", "Open\u2026", "o", -1, "openDocument:"},
    {"close_item", "Close", "w", -1, "performClose:"},
    {"save_item", "Save\u2026", "s", -1, "saveDocument:"},
    {"save_as_item", "Save as\u2026", "S", -1, "saveDocumentAs:"},
    {"revert_to_save_item", "Revert to Saved", nullptr, -1, "revertDocumentToSaved:"},
    {"page_setup_item", "Page Setup\u2026", "P", -1, "runPageLayout:"},
    {"print_item", "Print\u2026", "p", -1, "printDocument:"},
    {"minimize_item", "Minimize", "m", -1, "performMiniaturize:"},
    {"zoom_item", "Zoom", nullptr, -1, "performZoom:"},
    {"bring_all_to_front_item", "Bring All To Front", nullptr, -1, "arrangeInFront:"},
    {"help_item", "$ Help", "?", -1, "showHelp:"},
};

// A row of a standard menu: an item word, or a separator (no word) left out only when every
// keyword of its group is excluded.
struct Row {
  const char* word;
  // An empty list means the row cannot be excluded.
  std::vector<const char*> excluded_by;
};

const std::vector<Row>& rows_of(std::string_view menu) {
  // One keyword can govern several rows: "hide" drops both hide items, and "about" drops the item
  // and its separator.
  static const std::vector<Row> app{{"about_item", {"about"}},       {nullptr, {"about"}},
                                    {"preferences_item", {"prefs"}}, {nullptr, {"prefs"}},
                                    {"services_item", {"services"}}, {nullptr, {"services"}},
                                    {"hide_item", {"hide"}},         {"hide_others_item", {"hide"}},
                                    {"show_all_item", {"show"}},     {"quit_item", {"quit"}}};
  // A separator listing several keywords closes a group, so it stays while one item of the group
  // is left.
  static const std::vector<Row> file{{"new_item", {"new"}},
                                     {"open_item", {"open"}},
                                     {nullptr, {"new", "open"}},
                                     {"close_item", {"close"}},
                                     {"save_item", {"save"}},
                                     {"revert_to_save_item", {"revert"}},
                                     {nullptr, {"close", "save", "revert"}},
                                     {"page_setup_item", {"page_setup"}},
                                     {"print_item", {"print"}}};
  static const std::vector<Row> window{{"minimize_item", {"minimize"}},
                                       {"zoom_item", {"zoom"}},
                                       {nullptr, {"minimize", "zoom"}},
                                       {"bring_all_to_front_item", {"bring_all_to_front"}}};
  static const std::vector<Row> help{{"help_item", {}}};
  if (menu == "app_menu") return app;
  if (menu == "file_menu") return file;
  if (menu == "window_menu") return window;
  if (menu == "help_menu") return help;
  throw pf::NoMethodError(menu, "DiruziRev::NSMenuHelpers");
}

std::vector<std::string> exclusions(const pf::Dictionary& options) {
  const Value& given = entry(options, "exclude");
  std::vector<std::string> out;
  if (given.is_array()) {
    // Elements that are neither symbols nor text are skipped; a single word outside an array
    // counts as a list of one.
    for (const Value& v : given.as_array())
      if (v.is_symbol() || v.is_string()) out.push_back(to_s(v));
  } else if (given.is_symbol() || given.is_string()) {
    out.push_back(to_s(given));
  }
  return out;
}

}  // namespace

std::string NSMenuHelpers::app_name() {
  const Value name = pf::Bundle::main().info_dictionary().get("CFBundleName");
  return name.is_nil() ? std::string() : text_of(name);
}

std::pair<Value, pf::Dictionary> NSMenuHelpers::menu_title_and_options(
    const Value& first, const Value& options, const Value& default_title,
    const pf::Dictionary& defaults) {
  Value title = first;
  pf::Dictionary given = options.is_dictionary() ? options.as_dictionary() : pf::Dictionary{};
  if (first.is_dictionary()) {
    given = first.as_dictionary();
    // The record keeps its "title" entry, so that also ends up in the merged options.
    title = entry(given, "title");
  }
  if (!title.truthy()) title = default_title;
  // The defaults go in first and the caller's entries overwrite them, even with nil: a default key
  // "q" with {key: nil} given leaves the item without a key.
  pf::Dictionary merged = defaults;
  for (const auto& [key, value] : given)
    merged.set(key, value);
  return {title, merged};
}

Element NSMenuHelpers::standard_menu(std::string_view which, const Value& first,
                                     const Value& options) {
  // Looked up first, so an unknown menu name throws before a menu is created.
  const std::vector<Row>& rows = rows_of(which);
  Value default_title;
  if (which == "app_menu") default_title = Value(app_name());
  if (which == "file_menu") default_title = Value("File");
  if (which == "window_menu") default_title = Value("Window");
  if (which == "help_menu") default_title = Value("Help");
  auto [title, merged] = menu_title_and_options(first, options, default_title);
  const std::vector<std::string> excluded =
      which == "help_menu" ? std::vector<std::string>{} : exclusions(merged);
  auto is_excluded = [&excluded](const char* word) {
    return std::find(excluded.begin(), excluded.end(), word) != excluded.end();
  };
  Element menu = create(title);
  // Inside this context the new menu is the target, so `add` fills it and not the menu that was
  // current around the call.
  context(menu, [&] {
    for (const Row& row : rows) {
      // all_of is true for an empty list, so without the emptiness test the help item would be
      // dropped. Excluding "new" keeps the separator for {"new", "open"}; excluding both removes
      // it.
      const bool all_excluded =
          !row.excluded_by.empty() &&
          std::all_of(row.excluded_by.begin(), row.excluded_by.end(), is_excluded);
      if (all_excluded) continue;
      add(row.word ? standard_item(row.word) : separator_item());
    }
  });
  return menu;
}

Element NSMenuHelpers::standard_item(std::string_view which, const Value& first,
                                     const Value& options) {
  for (const ItemWord& w : kItemWords) {
    if (which != w.word) continue;
    std::string title = w.title;
    // With an application named Demo, "Quit ^" becomes "Quit Demo" and "$ Help" becomes "Demo
    // Help".
    if (auto at = title.find('^'); at != std::string::npos) title.replace(at, 1, app_name());
    if (auto at = title.find('$'); at != std::string::npos) title.replace(at, 1, app_name());
    pf::Dictionary defaults;
    if (w.key) defaults.set("key", Value(w.key));
    if (w.mask >= 0) defaults.set("mask", Value(w.mask));
    if (w.action) defaults.set("action", Value(w.action));
    // The table's title is only the default, so a title from the caller wins. A caller's
    // "keyEquivalent" also beats the default "key", since item() looks at the long name first.
    auto [t, merged] = menu_title_and_options(first, options, Value(title), defaults);
    return item(t, merged);
  }
  throw pf::NoMethodError(which, "DiruziRev::NSMenuHelpers");
}

Element NSMenuHelpers::separator_item() {
  return boxed(ak::MenuItem::separator_item());
}

std::vector<std::string> NSMenuHelpers::item_words() {
  // Registration defines one operation per name from this list, so a new table row becomes
  // callable without further code.
  std::vector<std::string> out;
  for (const ItemWord& w : kItemWords)
    out.push_back(w.word);
  return out;
}

}  // namespace DiruziRev
