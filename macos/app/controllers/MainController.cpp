#include "macos/app/controllers/MainController.h"

#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/FileOperations.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;

MainController::MainController() = default;
MainController::~MainController() = default;

void MainController::load_view() {
  set_view(ak::View::make(ak::Rect(0, 0, 250, 600)));
}

void MainController::view_did_load() {
  sidebar_controller_ = std::make_shared<SidebarController>();
  sidebar_controller_->set_parent_controller(this);
  add_child_view_controller(sidebar_controller_);
  // The sidebar pane fills this view until the main split view holds it.
  const auto& pane = sidebar_controller_->view();
  pane->set_frame(ak::Rect(0, 0, view()->frame().size.width, view()->frame().size.height));
  pane->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
  view()->add_subview(pane);

  std::weak_ptr<const void> owner = std::static_pointer_cast<const void>(shared_from_this());
  folder_observer_ = App::notification_center().observe(
      "FolderChanged", {}, owner, [this](const pf::Notification&) {
        sidebar_controller_->sidebar_data_source()->reload_sources();
        sidebar_controller_->reload_sidebar_data();
      });
}

void MainController::sidebar_item_selected(const NodePtr& item) {
  if (!item) return;
  selected_identity_ = item->object_id_string();
  Preferences::set_current_selected_item(selected_identity_);
  if (auto* d = App::delegate())
    d->update_toolbar_title(pf::Value(std::static_pointer_cast<pf::Object>(item)));
}

NodePtr MainController::selected_item() const {
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(
      Database::find_by_unique_id(selected_identity_));
}

void MainController::use_as_spark_file_clicked(ak::UserInterfaceItem* sender) {
  auto note = std::dynamic_pointer_cast<Note>(sidebar_controller_->command_item(sender));
  auto* package = DocumentPackage::current();
  if (!note || !package) return;
  package->use_as_spark_file(note);
  sidebar_controller_->reload_sidebar_data();
}

namespace {

// Whether the folder holds anything besides what the library never shows (hidden entries).
bool holds_entries(const std::string& folder) {
  auto entries = pf::FileOperations::list_folder(folder);
  if (!entries) return false;
  for (const auto& name : *entries)
    if (!name.empty() && name.front() != '.') return true;
  return false;
}

bool ask(const std::string& message, const std::string& informative, const std::string& go) {
  pf::AlertRequest request;
  request.message = message;
  request.informative = informative;
  request.style = pf::AlertStyle::Warning;
  request.buttons = {go, "Cancel"};
  return pf::Alerts::run(request) == 0;
}

}  // namespace

void MainController::move_to_trash_clicked(ak::UserInterfaceItem* sender) {
  NodePtr item = sidebar_controller_->command_item(sender);
  if (!item || !SidebarDelegate::is_trashable(item)) return;
  const std::string verb = item->is_root_node() || item->is_open_file() ? "Remove" : "Move to Trash";
  std::vector<NodePtr> aliases;
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item))
    aliases = collection->all_aliased_items();
  if (!aliases.empty() &&
      !ask("Warning: Some Aliases May Stop Working",
           std::to_string(aliases.size()) + " alias note(s) elsewhere in the library point into " +
               item->name().value_or("") + ".",
           verb))
    return;
  if (!item->is_note() && !item->is_root_node()) {
    const auto path = item->absolute_path();
    if (path && holds_entries(*path) &&
        !ask("Warning: This folder contains files/folder",
             "Everything in " + item->name().value_or("") + " goes to the Trash with it.", verb))
      return;
  }
  sidebar_controller_->sidebar_delegate()->move_to_trash(item);
}
