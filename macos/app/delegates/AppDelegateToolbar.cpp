// The application delegate's toolbar part: the main window's toolbar (library toggle, Back and
// Forward, the title, Edit/Save and Cancel, Headers and Share), whose items are built once and
// handed out by identifier; the edit-button states that insert and remove the Edit and Cancel
// items as the content area's editing flow goes on; the window's title and subtitle; and the menus
// filled when they open (Back, Forward, Headers and the View menu's theme submenus).
#include <algorithm>
#include <memory>

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/EditButtonState.h"
#include "macos/app/views/MainWindow.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/SegmentedControl.h"
#include "platform/appkit/Toolbar.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// The toolbar and the menus hold their delegates weakly; this stands for the application delegate
// there and lives as long as it does.
class AppDelegate::ToolbarBridge : public ak::ToolbarDelegate, public ak::MenuDelegate {
 public:
  explicit ToolbarBridge(AppDelegate& delegate) : delegate_(delegate) {}
  std::shared_ptr<ak::ToolbarItem> toolbar_item_for_identifier(ak::Toolbar&,
                                                               const std::string& identifier,
                                                               bool will_be_inserted) override {
    return delegate_.toolbar_item_for_identifier(identifier, will_be_inserted);
  }
  std::vector<std::string> toolbar_default_item_identifiers(ak::Toolbar&) override {
    return delegate_.toolbar_default_item_identifiers();
  }
  std::vector<std::string> toolbar_allowed_item_identifiers(ak::Toolbar&) override {
    return delegate_.toolbar_allowed_item_identifiers();
  }
  void menu_needs_update(ak::Menu& menu) override { delegate_.menu_needs_update(menu); }

 private:
  AppDelegate& delegate_;
};

namespace {

constexpr int kTexturedRoundedBezelStyle = 11;
constexpr double kTitleFontSize = 13;
constexpr int kHistoryMenuLimit = 20;

std::shared_ptr<ak::ToolbarItem> make_item(const std::string& identifier, const std::string& label,
                                           const std::shared_ptr<ak::View>& view, int64_t tag) {
  auto item = ak::ToolbarItem::make(identifier);
  item->set_label(label);
  item->set_enabled(true);
  item->set_view(view);
  item->set_tag(tag);
  return item;
}

std::shared_ptr<ak::Button> image_button(const std::string& image_name) {
  auto button = ak::Button::make();
  button->set_title("");
  button->set_image(SymbolImages::named_image(image_name));
  button->set_bezel_style(kTexturedRoundedBezelStyle);
  return button;
}

std::shared_ptr<ak::Button> title_button(const std::string& title) {
  auto button = ak::Button::make();
  button->set_title(title);
  button->set_bezel_style(kTexturedRoundedBezelStyle);
  return button;
}

std::optional<pf::Color> title_color() {
  return RoridUrov::nscolor(Preferences::is_dark_theme() ? "#ddd" : "#333");
}

// A node's date as the window's subtitle shows it: its `updated_at`, the time the index last
// saved a change of the node, in the medium date and time styles. "" for a node never saved.
std::string node_date(const Concerns::NoteFilesystem& node) {
  const pf::Value updated = node.value("updated_at");
  if (!updated.is_date()) return {};
  return RoridUrov::string_with_style(updated.as_date(), pf::DateFormatterStyle::Medium,
                                      pf::DateFormatterStyle::Medium);
}

// The position of the first item with the tag; -1 for none.
int64_t index_of_tag(const ak::Toolbar& toolbar, int64_t tag) {
  const auto& items = toolbar.items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->tag() == tag) return static_cast<int64_t>(i);
  return -1;
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

void AppDelegate::build_toolbar() {
  if (!toolbar_bridge_) toolbar_bridge_ = std::make_shared<ToolbarBridge>(*this);
  // The View menu's theme submenus are filled when they open.
  if (editor_themes_menu_) editor_themes_menu_->set_delegate(toolbar_bridge_);
  if (display_themes_menu_) display_themes_menu_->set_delegate(toolbar_bridge_);
  if (!main_window_) return;
  tool_bar_ = ak::Toolbar::make("main_toolbar");
  tool_bar_->set_delegate(toolbar_bridge_);
  tool_bar_->set_display_mode(ak::ToolbarDisplayMode::IconOnly);
  tool_bar_->set_visible(true);
  main_window_->set_toolbar(tool_bar_);
  // The separator keeps the items before it above the library as its divider moves.
  if (main_controller_ && main_controller_->sidebar_controller())
    tool_bar_->set_tracked_sidebar(main_controller_->sidebar_controller()->view());
  // Observed as long as this delegate lives (its bridge goes with it).
  App::notification_center().observe(
      "PrefAppearanceChanged", pf::Value(), std::weak_ptr<const void>(toolbar_bridge_),
      [this](const pf::Notification&) {
        if (toolbar_fields_.toolbar_label)
          toolbar_fields_.toolbar_label->set_text_color(title_color());
      });
  // Nothing visited yet: neither way is open.
  update_toolbar_back_forward_btn(false, false);
}

void AppDelegate::create_toolbar_items() {
  // Built once: a second build would leave the toolbar showing items nobody updates.
  if (toolbar_fields_.toolbar_item_file_title) return;
  if (!toolbar_bridge_) toolbar_bridge_ = std::make_shared<ToolbarBridge>(*this);
  auto& f = toolbar_fields_;
  // Targets are held weakly and looked at when a control is used.
  std::weak_ptr<MainController> main = main_controller_;
  std::weak_ptr<ContentSplitController> content =
      main_controller_ ? main_controller_->content_controller() : nullptr;

  // 1. The library toggle.
  f.toolbar_sidebar_btn = image_button("NSSidebarTemplate");
  f.toolbar_sidebar_btn->set_action([main] {
    if (auto m = main.lock()) m->toggle_sidebar();
  });
  f.toolbar_sidebar_btn->size_to_fit();
  f.toolbar_item_sidebar_btn =
      make_item("sidebar_button", "Sidebar", f.toolbar_sidebar_btn, TAG_COLLAPSE_SIDEBAR_BUTTON);

  // 2. Back and Forward: two momentary segments, each with the history menu of its way.
  auto segments = ak::SegmentedControl::make();
  f.toolbar_back_forward_btn = segments;
  segments->set_segment_style(ak::SegmentedControl::Style::Separated);
  segments->set_segment_count(2);
  segments->set_tracking_mode(ak::SegmentedControl::Tracking::Momentary);
  segments->set_image(SymbolImages::named_image("NSGoLeftTemplate"), 0);
  segments->set_image(SymbolImages::named_image("NSGoRightTemplate"), 1);
  segments->set_width(24, 0);
  segments->set_width(24, 1);
  std::weak_ptr<ak::SegmentedControl> weak_segments = segments;
  segments->set_action([this, weak_segments] {
    if (auto s = weak_segments.lock())
      back_forward_clicked(static_cast<int>(s->selected_segment()));
  });
  f.back_menu = ak::Menu::make();
  f.back_menu->set_delegate(toolbar_bridge_);
  f.forward_menu = ak::Menu::make();
  f.forward_menu->set_delegate(toolbar_bridge_);
  segments->set_menu(f.back_menu, 0);
  segments->set_menu(f.forward_menu, 1);
  f.toolbar_item_back_forward_btn =
      make_item("back_forward_button", "Back", segments, TAG_BACK_FORWARD_BUTTON);
  f.toolbar_item_back_forward_btn->set_navigational(true);

  // 3. The title: the window shows the title itself, so the label stays empty.
  f.toolbar_item_file_title = ak::ToolbarItem::make("file_title");
  f.toolbar_item_file_title->set_enabled(true);
  f.toolbar_label = ak::TextField::make();
  f.toolbar_label->set_editable(false);
  f.toolbar_label->set_selectable(false);
  f.toolbar_label->set_bezeled(false);
  f.toolbar_label->set_draws_background(false);
  f.toolbar_label->set_system_font(kTitleFontSize);
  f.toolbar_label->set_text_color(title_color());
  f.toolbar_label->set_alignment(ak::TextAlignment::Left);
  f.toolbar_label->set_string_value("");
  f.toolbar_item_file_title->set_view(f.toolbar_label);
  f.toolbar_item_file_title->set_tag(TAG_TITLE);

  // 4. Edit / Save.
  f.toolbar_item_edit_btn = ak::ToolbarItem::make("edit_button");
  f.toolbar_item_edit_btn->set_label("Edit");
  f.toolbar_item_edit_btn->set_enabled(true);
  f.toolbar_edit_save_btn = title_button("Edit");
  f.toolbar_edit_save_btn->set_action([content] {
    if (auto c = content.lock()) c->edit_or_save_menu();
  });
  f.toolbar_item_edit_btn->set_view(f.toolbar_edit_save_btn);
  f.toolbar_item_edit_btn->set_tag(TAG_EDIT_BUTTON);

  // 5. Cancel: built with the others, shown only while editing. Its label is the edit item's.
  f.toolbar_item_cancel_btn = ak::ToolbarItem::make("cancel_button");
  f.toolbar_item_cancel_btn->set_label("Edit");
  f.toolbar_item_cancel_btn->set_enabled(true);
  f.toolbar_cancel_btn = title_button("Cancel");
  f.toolbar_cancel_btn->set_action([content] {
    if (auto c = content.lock()) c->cancel_editing_asking();
  });
  f.toolbar_item_cancel_btn->set_view(f.toolbar_cancel_btn);
  f.toolbar_item_cancel_btn->set_tag(TAG_CANCEL_BUTTON);

  // 6. Share: acts as the mouse button goes down, and opens the picker under itself.
  f.toolbar_share_btn = image_button("NSShareTemplate");
  f.toolbar_share_btn->set_sends_action_on_mouse_down(true);
  std::weak_ptr<ak::Button> weak_share = f.toolbar_share_btn;
  f.toolbar_share_btn->set_action([main, weak_share] {
    auto m = main.lock();
    auto button = weak_share.lock();
    if (m && button) m->share_to_service_clicked(*button);
  });
  f.toolbar_share_btn->size_to_fit();
  f.toolbar_item_share_btn =
      make_item("share_button", "Share", f.toolbar_share_btn, TAG_SHARE_BUTTON);

  // 7. Headers: a pull-down that always shows the headers image, without an arrow.
  f.toolbar_header_btn = ak::PopUpButton::make(ak::Rect(), true);
  f.toolbar_header_btn->set_preferred_edge(ak::RectEdge::MaxY);
  f.toolbar_header_btn->set_bezel_style(static_cast<ak::BezelStyle>(kTexturedRoundedBezelStyle));
  auto face = ak::MenuItem::make("");
  face->set_image(SymbolImages::symbol_image("headers"));
  f.toolbar_header_btn->set_uses_item_from_menu(false);
  f.toolbar_header_btn->set_face_item(face);
  f.toolbar_header_btn->set_arrow_position(ak::PopUpArrowPosition::NoArrow);
  f.header_menu = ak::Menu::make();
  f.header_menu->set_delegate(toolbar_bridge_);
  f.toolbar_header_btn->set_menu(f.header_menu);
  f.toolbar_item_header_btn =
      make_item("header_button", "Headers", f.toolbar_header_btn, TAG_HEADERS_BUTTON);

  // 8. Live preview, only with that feature on.
  if (!Preferences::is_feature_live_preview()) return;
  f.toolbar_live_preview_btn = image_button("NSSidebarTemplate");
  f.toolbar_live_preview_btn->set_action([content] {
    if (auto c = content.lock()) c->toggle_live_preview_clicked();
  });
  f.toolbar_live_preview_btn->size_to_fit();
  f.toolbar_item_live_preview_btn = make_item("live_preview_button", "Live Preview",
                                              f.toolbar_live_preview_btn, TAG_LIVE_PREVIEW_BUTTON);
}

// ---- The toolbar's delegate
// ----------------------------------------------------------------------

std::shared_ptr<ak::ToolbarItem> AppDelegate::toolbar_item_for_identifier(
    const std::string& identifier, bool) {
  if (!toolbar_fields_.toolbar_item_file_title) create_toolbar_items();
  const auto& f = toolbar_fields_;
  if (identifier == "sidebar_button") return f.toolbar_item_sidebar_btn;
  if (identifier == "back_forward_button") return f.toolbar_item_back_forward_btn;
  if (identifier == "file_title") return f.toolbar_item_file_title;
  if (identifier == "edit_button") return f.toolbar_item_edit_btn;
  if (identifier == "cancel_button") return f.toolbar_item_cancel_btn;
  if (identifier == "share_button") return f.toolbar_item_share_btn;
  if (identifier == "header_button") return f.toolbar_item_header_btn;
  if (identifier == "live_preview_button") return f.toolbar_item_live_preview_btn;
  return nullptr;
}

std::vector<std::string> AppDelegate::toolbar_default_item_identifiers() const {
  std::vector<std::string> ids{"sidebar_button"};
  if (Categories::is_appkit("11.0"))
    ids.push_back(ak::kToolbarSidebarTrackingSeparatorItemIdentifier);
  ids.insert(ids.end(), {"back_forward_button", ak::kToolbarFlexibleSpaceItemIdentifier,
                         "file_title", "edit_button"});
  if (Preferences::is_feature_live_preview()) ids.push_back("live_preview_button");
  ids.insert(ids.end(), {"header_button", "share_button"});
  return ids;
}

std::vector<std::string> AppDelegate::toolbar_allowed_item_identifiers() const {
  std::vector<std::string> ids = toolbar_default_item_identifiers();
  ids.insert(std::find(ids.begin(), ids.end(), "edit_button") + 1, "cancel_button");
  return ids;
}

// ---- The window's title ------------------------------------------------------------------------

std::string AppDelegate::window_title() const {
  return main_window_ ? main_window_->title() : window_title_;
}

std::string AppDelegate::represented_filename() const {
  return main_window_ ? main_window_->represented_filename() : represented_filename_;
}

std::string AppDelegate::window_subtitle() const {
  return main_window_ ? main_window_->subtitle() : window_subtitle_;
}

void AppDelegate::update_toolbar_title(const pf::Value& text_or_node) {
  if (!toolbar_fields_.toolbar_item_file_title) create_toolbar_items();
  if (const auto text = text_or_node.text()) {
    // A text (nothing shown): the window keeps its file and its subtitle.
    window_title_ = *text;
    if (main_window_) main_window_->set_title(*text);
    return;
  }
  const auto node = text_or_node.object_as<Concerns::NoteFilesystem>();
  if (!node) return;
  if (const auto path = node->absolute_path()) {
    represented_filename_ = *path;
    window_title_ = node->filename();
    if (main_window_) main_window_->set_title_with_represented_filename(*path);
  }
  show_subtitle(node_date(*node));
}

void AppDelegate::show_subtitle(const std::string& text) {
  window_subtitle_ = text;
  if (main_window_) main_window_->set_subtitle(text);
}

// ---- Back and Forward
// ----------------------------------------------------------------------------

void AppDelegate::back_forward_clicked(int segment) {
  if (!main_controller_) return;
  if (segment == 0)
    main_controller_->history_back_clicked(nullptr);
  else if (segment == 1)
    main_controller_->history_forward_clicked(nullptr);
}

void AppDelegate::update_toolbar_back_forward_btn(bool back, bool forward) {
  const auto& segments = toolbar_fields_.toolbar_back_forward_btn;
  if (!segments) return;
  segments->set_enabled(back, 0);
  segments->set_enabled(forward, 1);
}

void AppDelegate::update_toolbar_share_btn(bool enabled) {
  if (!toolbar_fields_.toolbar_item_file_title) create_toolbar_items();
  if (toolbar_fields_.toolbar_item_share_btn)
    toolbar_fields_.toolbar_item_share_btn->set_enabled(enabled);
}

// ---- The edit-button states
// -----------------------------------------------------------------------

void AppDelegate::update_toolbar_edit_btn(const std::string& state_name, const pf::Value& note) {
  if (!toolbar_fields_.toolbar_item_file_title) create_toolbar_items();
  if (!tool_bar_) return;
  const auto state = parse_edit_button_state(state_name);
  if (!state) {
    pf::Log::nslog("update_toolbar_edit_btn: invalid state: " + state_name);
    return;
  }
  auto& f = toolbar_fields_;
  auto& toolbar = *tool_bar_;
  // Found once, before anything changes.
  const int64_t title_index = index_of_tag(toolbar, TAG_TITLE);
  int64_t edit_index = index_of_tag(toolbar, TAG_EDIT_BUTTON);
  const int64_t cancel_index = index_of_tag(toolbar, TAG_CANCEL_BUTTON);
  const bool live_preview = Preferences::is_feature_live_preview();
  const bool modern = Categories::is_appkit("11.0");
  const auto node = note.object_as<Concerns::NoteFilesystem>();
  auto tell_touch_bar = [&] {
    if (window_controller_) window_controller_->update_touchbar_edit_button(state_name);
  };

  switch (*state) {
    case EditButtonState::ShowDocument:
      f.toolbar_edit_save_btn->set_title("Edit");
      f.toolbar_item_edit_btn->set_enabled(true);
      if (cancel_index >= 0) toolbar.remove_item_at_index(cancel_index);
      if (edit_index < 0) toolbar.insert_item_with_item_identifier("edit_button", title_index + 1);
      f.toolbar_header_btn->set_enabled(true);
      if (live_preview && f.toolbar_item_live_preview_btn)
        f.toolbar_item_live_preview_btn->set_enabled(false);
      tell_touch_bar();
      if (node && modern) show_subtitle(node_date(*node));
      break;
    case EditButtonState::DocumentClean:
      f.toolbar_item_edit_btn->set_enabled(false);
      if (node && modern) show_subtitle(node_date(*node));
      break;
    case EditButtonState::DocumentDirty:
      f.toolbar_item_edit_btn->set_enabled(true);
      if (modern) show_subtitle("Edited");
      break;
    case EditButtonState::StartEditing:
      f.toolbar_edit_save_btn->set_title("Save");
      // The first change enables it.
      f.toolbar_item_edit_btn->set_enabled(false);
      if (edit_index < 0) {
        toolbar.insert_item_with_item_identifier("edit_button", title_index + 1);
        edit_index = title_index + 1;
      }
      // Before Edit: title, Cancel, Edit.
      if (cancel_index < 0) toolbar.insert_item_with_item_identifier("cancel_button", edit_index);
      // Without the live preview the headings cannot be reached while editing.
      f.toolbar_header_btn->set_enabled(live_preview);
      if (live_preview && f.toolbar_item_live_preview_btn)
        f.toolbar_item_live_preview_btn->set_enabled(true);
      tell_touch_bar();
      break;
    case EditButtonState::StopEditing:
      // The preview's next state sets the toolbar.
      break;
    case EditButtonState::Disable:
      // Cancel always stands before Edit, so removing Edit first leaves Cancel's index valid.
      if (edit_index >= 0) toolbar.remove_item_at_index(edit_index);
      if (cancel_index >= 0) toolbar.remove_item_at_index(cancel_index);
      f.toolbar_header_btn->set_enabled(false);
      tell_touch_bar();
      break;
  }
}

// ---- Menus filled as they open
// --------------------------------------------------------------------

namespace {

void add_history_items(ak::Menu& menu, const std::vector<ak::HistoryItemRef>& entries,
                       const std::string& action, const std::shared_ptr<MainController>& main) {
  for (const auto& entry : entries) {
    // A place removed from the library since the visit is left out.
    if (!Database::find_by_unique_id(entry->original_url_string())) continue;
    // Under the title it had when it was visited. The toolbar stands outside the views of the
    // content, whose chain leads to the main controller: the item names it.
    auto item = menu.add_item_with_title(entry->title, action, "");
    item->set_target(main);
    item->set_represented_object(pf::Value(std::make_shared<ak::HistoryEntryObject>(entry)));
  }
}

void add_theme_items(ak::Menu& menu, const Preferences::ThemeNames& names,
                     const std::string& action) {
  // The lines the menu should hold ("" for the separator); when it holds them already, its items
  // stay (the menu bar validates the open items while a sheet decides).
  std::vector<std::string> lines(names.shipped);
  if (!names.custom.empty()) {
    lines.push_back("");
    lines.insert(lines.end(), names.custom.begin(), names.custom.end());
  }
  const auto& items = menu.item_array();
  const bool same =
      items.size() == lines.size() &&
      std::equal(items.begin(), items.end(), lines.begin(),
                 [&](const auto& item, const auto& line) {
                   return line.empty() ? item->is_separator_item()
                                       : !item->is_separator_item() && item->action() == action &&
                                             item->represented_object().text() == line;
                 });
  if (same) return;
  menu.remove_all_items();
  auto add = [&](const std::string& name) {
    // The name itself travels with the item, exactly as stored.
    auto item = menu.add_item_with_title(name, action, "");
    item->set_represented_object(pf::Value(name));
  };
  for (const auto& name : names.shipped)
    add(name);
  if (names.custom.empty()) return;
  menu.add_item(ak::MenuItem::separator_item());
  for (const auto& name : names.custom)
    add(name);
}

}  // namespace

void AppDelegate::menu_needs_update(ak::Menu& menu) {
  const auto& f = toolbar_fields_;
  if (f.back_menu && &menu == f.back_menu.get()) {
    menu.remove_all_items();
    if (!main_controller_) return;
    // Given oldest first: the entry just before the current one comes first.
    auto entries = main_controller_->web_history().back_list_with_limit(kHistoryMenuLimit);
    std::reverse(entries.begin(), entries.end());
    add_history_items(menu, entries, "history_back_clicked:", main_controller_);
  } else if (f.forward_menu && &menu == f.forward_menu.get()) {
    menu.remove_all_items();
    if (!main_controller_) return;
    add_history_items(menu,
                      main_controller_->web_history().forward_list_with_limit(kHistoryMenuLimit),
                      "history_forward_clicked:", main_controller_);
  } else if (f.header_menu && &menu == f.header_menu.get()) {
    menu.remove_all_items();
    // The pull-down's own item, never listed.
    menu.add_item_with_title("", "goto_header_clicked:", "");
    if (!main_controller_ || !main_controller_->content_controller()) return;
    const auto& content = main_controller_->content_controller();
    for (const auto& record : content->headers()) {
      if (!record.is_dictionary()) continue;
      const auto& header = record.as_dictionary();
      auto item = menu.add_item_with_title(header.get("content").text().value_or(""),
                                           "goto_header_clicked:", "");
      item->set_target(content);
      const pf::Value& level = header.get("level");
      item->set_indentation_level(level.is_number() ? static_cast<int64_t>(level.as_number()) : 0);
      item->set_represented_object(pf::Value("#" + header.get("id").text().value_or("")));
    }
  } else if (&menu == editor_themes_menu_.get() || menu.title() == "Editor Themes") {
    add_theme_items(menu, Preferences::editor_theme_names_available(), "editorThemeMenu:");
  } else if (&menu == display_themes_menu_.get() || menu.title() == "Display Themes") {
    add_theme_items(menu, Preferences::html_theme_names_available(), "htmlThemeMenu:");
  }
}
