/*
 * Runs the sidebar's outline and turns menu actions into work on the library's nodes. load_view
 * fetches the views from the layout, and view_did_load, which relies on those pointers, connects
 * the delegate and data source, fills the outline and builds the add menu. An action arrives by
 * name in perform_action; its handler looks up the node whose identity the sender carries, then
 * hands creation to the data source, folder choice to the delegate, and expansion or selection to
 * the outline. Nodes are looked up anew for each command, so a handler has to expect that one is
 * gone.
 */
#include "macos/app/controllers/SidebarController.h"

#include <random>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/services/AnalyticsService.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/helpers/DesktopOpening.h"
#include "macos/app/views/OutlineView.h"
#include "macos/app/views/layouts/SidebarLayout.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;
using DiruziRev::sym;

namespace {

// The cast gives null for a record that is not a NoteFilesystem, just as for a null lookup result,
// so callers test for null once.
NodePtr node_for_identity(const pf::Value& identity) {
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(
      Database::find_by_unique_id(identity.text()));
}

// Accepts a null sender. True says only that an identity is there, not that its node still exists.
bool carries_value(const ak::UserInterfaceItem* sender) {
  return sender && !sender->represented_object().is_nil();
}

}  // namespace

SidebarController::SidebarController() = default;
SidebarController::~SidebarController() = default;

// Built on the first call and kept for the run, so the returned reference stays valid. With no
// bundle identifier the type is just ".sidebar".
const std::string& SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE() {
  static const std::string type = App::identifier().value_or("") + ".sidebar";
  return type;
}

const std::string& SidebarController::drag_token() {
  static const std::string token = [] {
    std::random_device device;
    std::string text;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
      const unsigned word = device();
      // Takes four bits at a time, lowest first: the word 0x1234abcd appends "dcba4321". Eight
      // words of eight digits make 64 characters.
      for (int shift = 0; shift < 32; shift += 4)
        text.push_back(kDigits[(word >> shift) & 15]);
    }
    return text;
  }();
  return token;
}

// ---- Loading ----------------------------------------------------------------------------------

void SidebarController::load_view() {
  layout_ = std::make_shared<SidebarLayout>();
  set_view(layout_->view().object_as<ak::View>());
  addmenu_button_ = layout_->get(sym("addmenu_button")).object_as<ak::PopUpButton>();
  outline_view_ = layout_->get(sym("outline_view")).object_as<OutlineView>();
  scroll_view_ = layout_->get(sym("outline_scroll_view")).object_as<ak::ScrollView>();
}

void SidebarController::view_did_load() {
  // A delegate or data source handed in through its setter before loading is kept; one is made
  // here only when none was set.
  if (!sidebar_delegate_) sidebar_delegate_ = std::make_shared<SidebarDelegate>(this);
  if (!sidebar_data_source_) sidebar_data_source_ = std::make_shared<SidebarDataSource>(this);

  apply_appearance(false);
  // shared_from_this needs the controller to be owned by a shared_ptr already, so the view must
  // not load from the constructor. The owner is passed as a weak pointer, so registering does not
  // keep the controller alive.
  std::weak_ptr<const void> owner = std::static_pointer_cast<const void>(shared_from_this());
  appearance_observer_ = App::notification_center().observe(
      "PrefAppearanceChanged", {}, owner, [this](const pf::Notification&) {
        // The new appearance is set before the reload, so the rows are asked for again with it
        // already in place.
        apply_appearance(true);
        reload_sidebar_data();
      });

  outline_view_->set_data_source(sidebar_data_source_);
  outline_view_->set_delegate(sidebar_delegate_);
  outline_view_->size_last_column_to_fit();
  // The rows must be loaded before restore_expansion_state below, which needs folders to open.
  reload_sidebar_data();

  // Row sizes are custom where the 11.0 check fails or the compact preference is on. With the
  // check passed and compact off, the outline gets the default style.
  const bool custom = !Categories::is_appkit("11.0") || Preferences::is_compact_title_sidebar();
  outline_view_->set_row_size_style(custom ? ak::TableViewRowSizeStyle::Custom
                                           : ak::TableViewRowSizeStyle::Default);
  // The remembered folders open at once (nothing animates in this layer).
  outline_view_->restore_expansion_state();

  // The add button always shows the add image, whichever item was chosen last.
  auto face = ak::MenuItem::make("");
  face->set_image(SymbolImages::symbol_image("add"));
  addmenu_button_->set_uses_item_from_menu(false);
  addmenu_button_->set_face_item(face);
  auto add_menu = ak::Menu::make();
  // The action names must match those in responds_to_action and perform_action exactly, colon
  // included. No represented object is set on these entries, so creation_item names no node for
  // them.
  add_menu->add_item_with_title(RoridUrov::_("menuNewNote"), "create_note_clicked:", "");
  add_menu->add_item_with_title(RoridUrov::_("menuNewFolder"), "create_collection_clicked:", "");
  add_menu->add_item_with_title(RoridUrov::_("menuAddFolderToLibrary"), "create_source_clicked:",
                                "");
  addmenu_button_->set_menu(add_menu);

  // Rows dragged inside the sidebar and files and folders from other programs.
  outline_view_->register_for_dragged_types(
      {LOCAL_REORDER_PASTEBOARD_TYPE(), ak::kFileURLPasteboardType});
  // The last argument tells drags within the application (true) from drags to other programs
  // (false). Outside, copying alone is offered, so a drop there cannot move a file out of the
  // library.
  outline_view_->set_dragging_source_operation_mask(
      ak::kDragOperationMove | ak::kDragOperationLink | ak::kDragOperationCopy, true);
  outline_view_->set_dragging_source_operation_mask(ak::kDragOperationCopy, false);

  outline_view_->setup_context_menu();
}

void SidebarController::view_will_appear() {
  // While the view loads it may not be in a window yet, and apply_appearance then skips the
  // window.
  if (auto* window = view()->window()) window->set_appearance(Preferences::appearance_name());
}

void SidebarController::apply_appearance(bool to_outline) {
  const std::string name = Preferences::appearance_name();
  if (auto* window = view()->window()) window->set_appearance(name);
  view()->set_appearance(name);
  if (!to_outline) return;
  outline_view_->set_appearance(name);
  scroll_view_->set_vertical_scroller_appearance(name);
}

// ---- Commands ---------------------------------------------------------------------------------

namespace {

// The node a creation command names: the one the sender carries, none when it carries nothing.
// A carried node that is gone stops the command (false).
bool creation_item(const ak::UserInterfaceItem* sender, NodePtr& item) {
  // Callers must test the result, not the pointer: null with true means that no node was named,
  // null with false that the named one is gone.
  item = nullptr;
  if (!carries_value(sender)) return true;
  item = node_for_identity(sender->represented_object());
  return item != nullptr;
}

}  // namespace

void SidebarController::create_note_clicked(ak::UserInterfaceItem* sender) {
  AnalyticsService::log_event("new_note");
  NodePtr item;
  if (!creation_item(sender, item)) return;
  sidebar_data_source_->create_note(item);
}

void SidebarController::create_collection_clicked(ak::UserInterfaceItem* sender) {
  AnalyticsService::log_event("new_folder");
  NodePtr item;
  if (!creation_item(sender, item)) return;
  sidebar_data_source_->create_note_collection(item);
}

void SidebarController::create_source_clicked(ak::UserInterfaceItem*) {
  AnalyticsService::log_event("new_source");
  // The callback may run after the sidebar is gone; the weak pointer then makes it do nothing. The
  // optional URL goes on as it came, so create_source also receives an empty one.
  std::weak_ptr<SidebarDataSource> data_source = sidebar_data_source_;
  sidebar_delegate_->choose_source([data_source](std::optional<pf::Url> url) {
    if (auto source = data_source.lock()) source->create_source(url);
  });
}

void SidebarController::show_in_finder_clicked(ak::UserInterfaceItem* sender) {
  if (!carries_value(sender)) return;
  NodePtr item = node_for_identity(sender->represented_object());
  if (!item) return;
  // A node without an absolute path ends the command quietly.
  if (auto path = item->absolute_path()) show_in_file_manager(*path);
}

void SidebarController::show_in_file_manager(const std::string& path) {
  DesktopOpening::show_in_file_manager(path);
}

void SidebarController::show_aliased(ak::UserInterfaceItem* sender) {
  if (!carries_value(sender)) return;
  NodePtr item = node_for_identity(sender->represented_object());
  if (!item) return;
  expand_select_item(item);
  // Called even when expand_select_item found no row, so the main controller still hears of the
  // item.
  sidebar_item_selected(item);
}

void SidebarController::show_hide_source_clicked(ak::UserInterfaceItem* sender) {
  if (!carries_value(sender)) return;
  // A carried note fails this cast and ends the command, since only a collection can be opened or
  // closed.
  auto collection =
      std::dynamic_pointer_cast<NoteCollection>(node_for_identity(sender->represented_object()));
  if (!collection) return;
  if (collection->is_expanded()) {
    outline_view_->collapse_item(collection);
    // The title names what the next click will do, so a folder just collapsed reads "Show".
    sender->set_title("Show");
  } else {
    outline_view_->expand_item(collection);
    sender->set_title("Hide");
  }
}

// ---- Queries ----------------------------------------------------------------------------------

NodePtr SidebarController::item_from_sender(const ak::UserInterfaceItem* sender) const {
  // A carried identity is final here: if its node is gone the result is null, and the clicked row
  // is not tried.
  if (carries_value(sender)) return node_for_identity(sender->represented_object());
  const int64_t row = outline_view_->clicked_row();
  if (row == -1) return nullptr;
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(outline_view_->item_at_row(row));
}

NodePtr SidebarController::command_item(const ak::UserInterfaceItem* sender) const {
  // A node the sender carries decides alone: when it is gone the command has no item (it must
  // never fall to whatever happens to be selected).
  if (carries_value(sender)) return node_for_identity(sender->represented_object());
  // Only the clicked row can answer at this point. The test above is not left to item_from_sender,
  // because its null does not tell a vanished node from a missing click, and the selection would
  // then step in.
  if (auto item = item_from_sender(sender)) return item;
  return sidebar_delegate_->selected_item();
}

bool SidebarController::is_item_container_readonly(const std::optional<NodePtr>& item) const {
  // Leaving the argument out means the selection, while an optional that holds a null node passes
  // that null on to the data source.
  NodePtr node = item ? *item : sidebar_delegate_->selected_item();
  auto folder = sidebar_data_source_->collection_for_item(node);
  // Without a folder the answer is false, so creation is not refused.
  if (!folder) return false;
  return folder->is_container_readonly();
}

bool SidebarController::is_anything_selected() const {
  return outline_view_->selected_row() != -1;
}

bool SidebarController::is_note_selected() const {
  auto item = sidebar_delegate_->selected_item();
  // The delegate's item counts only while the outline has a selected row.
  return is_anything_selected() && item && item->is_note();
}

// ---- Services ---------------------------------------------------------------------------------

void SidebarController::sidebar_item_selected(const NodePtr& item) {
  if (parent_controller_) parent_controller_->sidebar_item_selected(item);
}

void SidebarController::expand_select_item(const NodePtr& item) {
  // The row is read after the parents are opened, since opening a folder shifts the rows below it.
  const int64_t row = outline_view_->row_for_item_expand_parents(item);
  if (row == -1) return;
  outline_view_->select_row_indexes({row}, false);
  outline_view_->scroll_row_to_visible(row);
}

void SidebarController::reload_sidebar_data() {
  outline_view_->reload_data();
}

// ---- Responder --------------------------------------------------------------------------------

bool SidebarController::responds_to_action(const std::string& action) const {
  // A new command needs its name both here and in perform_action, which ignores names it does not
  // know.
  return action == "create_note_clicked:" || action == "create_collection_clicked:" ||
         action == "create_source_clicked:" || action == "show_in_finder_clicked:" ||
         action == "show_aliased:" || action == "show_hide_source_clicked:";
}

void SidebarController::perform_action(const std::string& action, ak::UserInterfaceItem& sender) {
  if (action == "create_note_clicked:")
    create_note_clicked(&sender);
  else if (action == "create_collection_clicked:")
    create_collection_clicked(&sender);
  else if (action == "create_source_clicked:")
    create_source_clicked(&sender);
  else if (action == "show_in_finder_clicked:")
    show_in_finder_clicked(&sender);
  else if (action == "show_aliased:")
    show_aliased(&sender);
  else if (action == "show_hide_source_clicked:")
    show_hide_source_clicked(&sender);
}

bool SidebarController::validate_user_interface_item(ak::UserInterfaceItem&) {
  // Items are not disabled here; the handlers that need a node check for it when they run.
  return true;
}
