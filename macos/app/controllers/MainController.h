#pragma once
// The main window's controller, as far as the sidebar needs it: it owns the one sidebar
// controller and shows the sidebar's view as its left pane, takes every selection the sidebar
// reports (stores it as the current selection and names it in the window title), reloads the
// sidebar when a library folder changes on disk, and runs the item commands that the sidebar's
// context menu and the menu bar send (through the application delegate) on the command item.
// The content area and the history come with the main window's own work.

#include <memory>
#include <optional>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/NotificationBus.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/ViewController.h"

class SidebarController;

class MainController : public platform::appkit::ViewController {
 public:
  MainController();
  ~MainController() override;

  const std::shared_ptr<SidebarController>& sidebar_controller() const { return sidebar_controller_; }

  // A selection the sidebar reports.
  void sidebar_item_selected(const Concerns::NodePtr& item);
  // The item last reported, if it still exists.
  Concerns::NodePtr selected_item() const;

  // ---- Item commands (the sender's command item) ----
  void use_as_spark_file_clicked(platform::appkit::UserInterfaceItem* sender);
  // Asks first when alias notes elsewhere point into the item, or a folder still holds entries.
  void move_to_trash_clicked(platform::appkit::UserInterfaceItem* sender);

 protected:
  void load_view() override;
  void view_did_load() override;

 private:
  std::shared_ptr<SidebarController> sidebar_controller_;
  std::optional<std::string> selected_identity_;
  std::optional<Kamuvet::NotificationCenter::Token> folder_observer_;
};
