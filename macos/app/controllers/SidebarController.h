#pragma once
// The sidebar's view controller, the left pane of the main window: it builds the sidebar from
// SidebarLayout, makes the outline's delegate and data source, configures the outline and the
// add menu, follows the light or dark appearance, and is the sidebar's single point of contact:
// selections go up to the main controller through `sidebar_item_selected`, programmatic
// selection comes in through `expand_select_item`, the creation commands end here, and menu
// validation and item commands ask it which item a command is for.
//
// A command's item comes from its sender: the node identity a context-menu item or an alias
// entry carries (looked up when the command runs, so a reload while the menu was open cannot
// send the command to another node, and a node deleted meanwhile gives none), else the
// outline's clicked row. `command_item` adds the selection as the last resort, for validation
// and for the item commands alike.

#include <memory>
#include <optional>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/NotificationBus.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/ViewController.h"

namespace platform::appkit {
class PopUpButton;
class ScrollView;
}  // namespace platform::appkit

class MainController;
class NoteCollection;
class OutlineView;
class SidebarDataSource;
class SidebarDelegate;
class SidebarLayout;

class SidebarController : public platform::appkit::ViewController {
 public:
  SidebarController();
  ~SidebarController() override;

  // The pasteboard type of rows dragged inside the sidebar: the bundle identifier and ".sidebar".
  static const std::string& LOCAL_REORDER_PASTEBOARD_TYPE();
  // A random text made once per run: rows dragged in this run carry it, so that a drag from
  // another instance of the application is told apart and drops nothing.
  static const std::string& drag_token();

  const std::shared_ptr<OutlineView>& outline_view() const { return outline_view_; }
  const std::shared_ptr<platform::appkit::PopUpButton>& addmenu_button() const {
    return addmenu_button_;
  }
  MainController* parent_controller() const { return parent_controller_; }
  // Set by the owner before the view loads.
  void set_parent_controller(MainController* parent) { parent_controller_ = parent; }
  const std::shared_ptr<SidebarDelegate>& sidebar_delegate() const { return sidebar_delegate_; }
  void set_sidebar_delegate(std::shared_ptr<SidebarDelegate> d) { sidebar_delegate_ = std::move(d); }
  const std::shared_ptr<SidebarDataSource>& sidebar_data_source() const {
    return sidebar_data_source_;
  }
  void set_sidebar_data_source(std::shared_ptr<SidebarDataSource> s) {
    sidebar_data_source_ = std::move(s);
  }
  const std::shared_ptr<platform::appkit::ScrollView>& scroll_view() const { return scroll_view_; }

  // ---- Commands (each takes its sender) ----
  void create_note_clicked(platform::appkit::UserInterfaceItem* sender);
  void create_collection_clicked(platform::appkit::UserInterfaceItem* sender);
  void create_source_clicked(platform::appkit::UserInterfaceItem* sender);
  void show_in_finder_clicked(platform::appkit::UserInterfaceItem* sender);
  // Shows the item in the desktop's file manager ("Show in File Manager"); when nothing there
  // answers, an alert says so and names the item's path.
  static void show_in_file_manager(const std::string& path);
  void show_aliased(platform::appkit::UserInterfaceItem* sender);
  void show_hide_source_clicked(platform::appkit::UserInterfaceItem* sender);

  // ---- Queries ----
  // The node the sender carries (by identity), else the outline's clicked row's; never the
  // selection.
  Concerns::NodePtr item_from_sender(const platform::appkit::UserInterfaceItem* sender) const;
  // What commands and their validation work on: the node the sender carries (none when it is
  // gone), else the clicked row's, else the selected item.
  Concerns::NodePtr command_item(const platform::appkit::UserInterfaceItem* sender) const;
  // Whether new notes and folders are refused at the item's place (no item: the selection's).
  bool is_item_container_readonly(const std::optional<Concerns::NodePtr>& item = std::nullopt) const;
  bool is_anything_selected() const;
  bool is_note_selected() const;

  // ---- Services ----
  void sidebar_item_selected(const Concerns::NodePtr& item);
  // Reveals and selects the node alone and scrolls it into view; nothing for a node without row.
  void expand_select_item(const Concerns::NodePtr& item);
  void reload_sidebar_data();

  // ---- Responder ----
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action, platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;

 protected:
  void load_view() override;
  void view_did_load() override;
  // The window the sidebar now shows in takes the sidebar's appearance.
  void view_will_appear() override;

 private:
  void apply_appearance(bool to_outline);

  std::shared_ptr<OutlineView> outline_view_;
  std::shared_ptr<platform::appkit::PopUpButton> addmenu_button_;
  MainController* parent_controller_ = nullptr;
  std::shared_ptr<SidebarDelegate> sidebar_delegate_;
  std::shared_ptr<SidebarDataSource> sidebar_data_source_;
  std::shared_ptr<SidebarLayout> layout_;
  std::shared_ptr<platform::appkit::ScrollView> scroll_view_;
  std::optional<Kamuvet::NotificationCenter::Token> appearance_observer_;
};
