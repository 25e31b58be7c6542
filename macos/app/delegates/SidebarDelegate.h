#pragma once
// The delegate of the sidebar's outline: which rows are group rows (one per library source),
// the cell and row views of every row (name, editability, text colour, icon, the alias pop-up
// button and the red mark of items whose file or original is missing), which rows may be
// selected and what a selection sets off, the remembered expansion of folders, renaming in place,
// moving items to the Trash, the stamps of the context menu, and the selection operations other
// parts use.
//
// Every cell and every context-menu item carries the identity string of its node, never a row
// number: a command or an edit that ends after the outline was reloaded still reaches the node it
// was made for, or nothing when that node is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/OutlineView.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Url.h"

class SidebarController;

class SidebarDelegate : public platform::appkit::OutlineViewDelegate,
                        public platform::appkit::TextFieldDelegate,
                        public platform::appkit::MenuDelegate,
                        public platform::appkit::Responder,
                        public std::enable_shared_from_this<SidebarDelegate> {
 public:
  // The dark red of icons whose file or original is missing.
  static platform::foundation::Color ERROR_TINT();
  // Whether the node may go to the Trash (or, for a source's root, leave the library).
  static bool is_trashable(const Concerns::NodePtr& node);

  explicit SidebarDelegate(SidebarController* parent_controller);
  SidebarController* parent_controller() const { return parent_controller_; }

  // ---- Rows ----
  bool is_group_item(platform::appkit::OutlineView& outline,
                     const platform::appkit::OutlineItem& item) override;
  std::shared_ptr<platform::appkit::View> view_for_item(
      platform::appkit::OutlineView& outline, platform::appkit::TableColumn* column,
      const platform::appkit::OutlineItem& item) override;
  std::shared_ptr<platform::appkit::TableRowView> row_view_for_item(
      platform::appkit::OutlineView& outline, const platform::appkit::OutlineItem& item) override;
  // The cell of a node, built and filled (as the outline gets it).
  std::shared_ptr<platform::appkit::View> cell_for_node(const Concerns::NodePtr& node);
  // How many cell views this delegate has made.
  int64_t cell_views_made() const { return cell_views_made_; }

  // ---- Selection and expansion ----
  bool should_select_item(platform::appkit::OutlineView& outline,
                          const platform::appkit::OutlineItem& item) override;
  void selection_did_change(platform::appkit::OutlineView& outline) override;
  void item_did_expand(platform::appkit::OutlineView& outline,
                       const platform::appkit::OutlineItem& item) override;
  void item_did_collapse(platform::appkit::OutlineView& outline,
                         const platform::appkit::OutlineItem& item) override;
  int64_t selected_row() const;
  Concerns::NodePtr selected_item() const;
  // Selects the node's row alone; nothing when it has none (it never expands folders).
  void select_item(const Concerns::NodePtr& item);

  // ---- Renaming, the Trash, the menu ----
  void control_text_did_end_editing(platform::appkit::TextField& field) override;
  void move_to_trash(const Concerns::NodePtr& item);
  void menu_needs_update(platform::appkit::Menu& menu) override;

  // ---- Open With ----
  // Rebuilds the "Open With" submenu for the node (none: emptied): the default application, a
  // separator, then every other application in name order, leaving out those named as the
  // default is. Each entry carries its application and the node's file and targets this
  // delegate.
  void rebuild_open_with(platform::appkit::Menu& submenu, const Concerns::NodePtr& node);
  // Opens the entry's file with the entry's application; an alert says why when it cannot.
  void open_with(platform::appkit::UserInterfaceItem& sender);
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;

  // ---- Sources ----
  // Asks for a folder with the folder panel ("Select a folder", application-modal); `chosen`
  // gets the folder, or none when the user cancels.
  void choose_source(std::function<void(std::optional<platform::foundation::Url>)> chosen);
  // A source whose folder cannot be reached (its row is refused): a sheet on the main window
  // offers "Select..." (a new folder takes the source's place), "Cancel" and "Remove" (the source
  // leaves the library; its folder, wherever it is, stays as it is).
  void handle_invalid_source(const Concerns::NodePtr& item);
  // Replaces the source of the root collection by one made from a folder the user picks, at the
  // same place among the sources. A folder that meets another source is refused with its alert
  // and the old source stays; so does a cancelled panel.
  void refresh_source(const Concerns::NodePtr& item);

 private:
  std::shared_ptr<platform::appkit::View> header_cell(const Concerns::NodePtr& root);
  std::shared_ptr<platform::appkit::View> data_cell(const Concerns::NodePtr& node);
  void rename_node(const Concerns::NodePtr& node, platform::appkit::TextField& field);

  SidebarController* parent_controller_;
  int64_t cell_views_made_ = 0;
};
