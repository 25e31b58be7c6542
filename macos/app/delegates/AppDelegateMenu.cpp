// The application delegate's menu part: the commands that end at the delegate and the validation
// of the items that send them. Items that carry a sidebar node (the context menu's) are judged
// by that node, else by the sidebar's clicked row, else by its selection: the command item, the
// same one the command itself then works on.
#include <memory>

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/SidebarDelegate.h"

namespace ak = platform::appkit;
using Concerns::NodePtr;

namespace {

SidebarController* sidebar_of(const AppDelegate& delegate) {
  MainController* main = delegate.main_controller();
  return main ? main->sidebar_controller().get() : nullptr;
}

}  // namespace

void AppDelegate::new_note(ak::UserInterfaceItem& sender) {
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_note_clicked(&sender);
}

void AppDelegate::new_collection(ak::UserInterfaceItem& sender) {
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_collection_clicked(&sender);
}

void AppDelegate::new_source(ak::UserInterfaceItem& sender) {
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_source_clicked(&sender);
}

void AppDelegate::use_as_spark_file(ak::UserInterfaceItem& sender) {
  if (auto* main = main_controller()) main->use_as_spark_file_clicked(&sender);
}

void AppDelegate::move_to_trash(ak::UserInterfaceItem& sender) {
  if (auto* main = main_controller()) main->move_to_trash_clicked(&sender);
}

void AppDelegate::export_item(const std::string& action, ak::UserInterfaceItem& sender) {
  MainController* main = main_controller();
  if (!main) return;
  if (action == "exportMarkdown:")
    main->export_markdown_clicked(&sender);
  else if (action == "exportHTML:")
    main->export_html_clicked(&sender, "embedded");
  else if (action == "exportHTMLPlain:")
    main->export_html_clicked(&sender, "no_style");
  else if (action == "exportWebArchive:")
    main->export_webarchive_clicked(&sender);
  else if (action == "exportPDF:")
    main->export_pdf_clicked(&sender);
}

void AppDelegate::close_window(ak::UserInterfaceItem& sender) {
  MainController* main = main_controller();
  if (!main) return;
  auto& content = *main->content_controller();
  if (content.is_currently_editing()) {
    content.close_window();
    return;
  }
  // An opened outside file leaves the sidebar.
  NodePtr node = main->sidebar_controller()->command_item(&sender);
  if (node && node->is_open_file()) move_to_trash(sender);
}

namespace {

ContentSplitController* content_of(const AppDelegate& delegate) {
  MainController* main = delegate.main_controller();
  return main ? main->content_controller().get() : nullptr;
}

}  // namespace

bool AppDelegate::responds_to_action(const std::string& action) const {
  return action == "newNote:" || action == "newCollection:" || action == "newSource:" ||
         action == "useAsSparkFile:" || action == "moveToTrash:" || action == "newSpark:" ||
         action == "editOrSave:" || action == "cancelEditing:" || action == "saveDocument:" ||
         action == "printDocument:" || action == "closeWindow:" || action == "exportMarkdown:" ||
         action == "exportHTML:" || action == "exportHTMLPlain:" || action == "exportWebArchive:" ||
         action == "exportPDF:" || action == "openDocument:";
}

void AppDelegate::perform_action(const std::string& action, ak::UserInterfaceItem& sender) {
  if (action == "newNote:")
    new_note(sender);
  else if (action == "newCollection:")
    new_collection(sender);
  else if (action == "newSource:")
    new_source(sender);
  else if (action == "useAsSparkFile:")
    use_as_spark_file(sender);
  else if (action == "moveToTrash:")
    move_to_trash(sender);
  else if (action == "closeWindow:")
    close_window(sender);
  else if (action == "openDocument:") {
    if (auto* main = main_controller()) main->open_file_clicked(&sender);
  } else if (action == "newSpark:") {
    if (auto* main = main_controller()) main->create_spark_clicked(&sender);
  } else if (action.starts_with("export")) {
    export_item(action, sender);
  } else if (auto* content = content_of(*this)) {
    if (action == "editOrSave:")
      content->edit_or_save_menu(&sender);
    else if (action == "cancelEditing:")
      content->cancel_editing_menu(&sender);
    else if (action == "saveDocument:")
      content->save_menu(&sender);
    else if (action == "printDocument:")
      content->print_document(&sender);
  }
}

bool AppDelegate::validate_user_interface_item(ak::UserInterfaceItem& item) {
  if (operate_modally()) return false;
  const std::string& action = item.action();
  if (action == "printDocument:") {
    auto* content = content_of(*this);
    return content && content->is_currently_viewing();
  }
  const bool exports = action == "exportPDF:" || action == "exportHTML:" ||
                       action == "exportHTMLPlain:" || action == "exportWebArchive:" ||
                       action == "exportMarkdown:";
  const bool needs_item = exports || action == "newNote:" || action == "newCollection:" ||
                          action == "moveToTrash:" || action == "useAsSparkFile:";
  if (!needs_item) return true;
  SidebarController* sidebar = sidebar_of(*this);
  NodePtr node = sidebar ? sidebar->command_item(&item) : nullptr;
  if (!node) return false;
  // A note or a folder exports as a page; only a note has a Markdown file.
  if (exports) return action != "exportMarkdown:" || std::dynamic_pointer_cast<Note>(node);
  if (action == "newNote:" || action == "newCollection:")
    return !sidebar->is_item_container_readonly(node);
  if (action == "moveToTrash:") {
    item.set_title(node->is_root_node() || node->is_open_file() ? "Remove from Sidebar"
                                                                : "Move to Trash");
    return SidebarDelegate::is_trashable(node);
  }
  // Use as Spark File: a note that is no alias and not the Spark File already.
  auto note = std::dynamic_pointer_cast<Note>(node);
  return note && !note->is_alias() && !note->is_spark_file();
}
