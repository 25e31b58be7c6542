#include "macos/app/delegates/SidebarDataSource.h"

#include <climits>
#include <cstdlib>
#include <exception>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;

namespace {

void show_alert(const std::string& message, const std::optional<std::string>& informative = {}) {
  if (auto* d = App::delegate()) d->show_alert(message, informative);
}

// The path with every link resolved; the path itself when it cannot be resolved (it is gone).
std::string resolved_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer)) return buffer;
  return path;
}

std::string quoted(const std::string& name) {
  return "\xE2\x80\x9C" + name + "\xE2\x80\x9D";
}

}  // namespace

SidebarDataSource::SidebarDataSource(SidebarController* parent_controller)
    : parent_controller_(parent_controller) {
  reload_sources();
}

const std::vector<std::shared_ptr<NoteCollection>>& SidebarDataSource::reload_sources() {
  root_nodes_ = CollectionSource::root_collections().array();
  has_cache_ = false;
  cached_children_.clear();
  return root_nodes_;
}

// ---- The tree ---------------------------------------------------------------------------------

NodePtr SidebarDataSource::node_of(const ak::OutlineItem& item) {
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(item);
}

std::vector<NodePtr> SidebarDataSource::children_for_item(const NodePtr& item) const {
  if (!item) return std::vector<NodePtr>(root_nodes_.begin(), root_nodes_.end());
  if (!item->is_source_valid()) return {};
  auto collection = std::dynamic_pointer_cast<NoteCollection>(item);
  if (!collection) return {};
  std::vector<NodePtr> children = collection->children();
  if (collection->is_root_node()) {
    auto source = collection->collection_source();
    if (source && source->is_local()) return children;
  }
  std::erase_if(children, [](const NodePtr& child) {
    if (!child->is_open_files_folder()) return false;
    auto folder = std::dynamic_pointer_cast<NoteCollection>(child);
    return folder && !folder->has_children();
  });
  return children;
}

int64_t SidebarDataSource::number_of_children_of_item(ak::OutlineView&, const ak::OutlineItem& item) {
  // Built once here; the child requests that follow use the same list.
  cached_children_ = children_for_item(node_of(item));
  cached_item_ = item.get();
  has_cache_ = true;
  return static_cast<int64_t>(cached_children_.size());
}

ak::OutlineItem SidebarDataSource::child_of_item(ak::OutlineView&, int64_t index,
                                                 const ak::OutlineItem& item) {
  if (!has_cache_ || cached_item_ != item.get()) {
    cached_children_ = children_for_item(node_of(item));
    cached_item_ = item.get();
    has_cache_ = true;
  }
  if (index < 0 || index >= static_cast<int64_t>(cached_children_.size())) return nullptr;
  return cached_children_[static_cast<size_t>(index)];
}

bool SidebarDataSource::is_item_expandable(ak::OutlineView&, const ak::OutlineItem& item) {
  auto collection = std::dynamic_pointer_cast<NoteCollection>(item);
  return collection && collection->has_children();
}

std::optional<int64_t> SidebarDataSource::child_index_of_item(const NodePtr& parent,
                                                              const NodePtr& item) const {
  const auto children = children_for_item(parent);
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == item) return static_cast<int64_t>(i);
  return std::nullopt;
}

std::shared_ptr<NoteCollection> SidebarDataSource::parent_item(const NodePtr& item) {
  return item ? item->note_collection() : nullptr;
}

bool SidebarDataSource::is_parent_item(const NodePtr& item) {
  return item && !item->is_root_node();
}

// ---- Creating items ---------------------------------------------------------------------------

std::shared_ptr<NoteCollection> SidebarDataSource::collection_for_item(const NodePtr& item) const {
  if (!item) return nullptr;
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item)) return collection;
  return parent_item(item);
}

std::optional<SidebarDataSource::SourceClash> SidebarDataSource::source_clash(
    const std::string& folder_path) {
  const std::string folder = resolved_path(folder_path);
  const std::string name = Categories::last_path_component(folder_path);
  for (const auto& source : CollectionSource::array()) {
    const auto source_folder = source->collection_folder_path();
    if (!source_folder) continue;
    const std::string other = resolved_path(*source_folder);
    const std::string source_name = quoted(source->display_name());
    if (Categories::is_path_inside(folder, other)) {
      if (folder == other)
        return SourceClash{quoted(name) + " is already in the library",
                           "It is the folder of the library source " + source_name + "."};
      return SourceClash{quoted(name) + " is already in the library",
                         "It lies inside the library source " + source_name + "."};
    }
    if (Categories::is_path_inside(other, folder))
      return SourceClash{quoted(name) + " cannot be added to the library",
                         "It holds the library source " + source_name +
                             "; a folder can belong to one source only."};
  }
  return std::nullopt;
}

std::shared_ptr<CollectionSource> SidebarDataSource::create_source(
    const std::optional<pf::Url>& url) {
  if (!url || !url->is_file_url() || url->path().empty()) return nullptr;
  std::string path = url->path();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (auto clash = source_clash(path)) {
    show_alert(clash->message, clash->informative);
    return nullptr;
  }
  const std::string name = Categories::last_path_component(path);
  auto source = CollectionSource::create_item(pf::Dictionary{
      {"name", pf::Value(name)}, {"source_url", pf::Value(path)}, {"source_type", "folder"}});
  if (!source) return nullptr;
  auto root = source->root_collection();
  if (!root) {
    // The folder went between choosing it and adding it: nothing would show, nothing to scan.
    source->clean_up();
    source->destroy();
    Database::save_now();
    show_alert(quoted(name) + " could not be added to the library",
               "The folder no longer exists at " + path + ".");
    return nullptr;
  }
  root->refresh(std::nullopt);
  reload_sources();
  parent_controller_->reload_sidebar_data();
  parent_controller_->sidebar_delegate()->select_item(root);
  return source;
}

namespace {

// A new folder or note at the item's place (none: the selection's), made by `make`, then shown
// and selected; none, after an alert, when the place is read-only or the item cannot be made.
template <class Made, class Make>
std::shared_ptr<Made> create_at(const SidebarDataSource& source, SidebarController& controller,
                                NodePtr item, const char* refusal, const char* failure,
                                Make make) {
  if (!item) item = controller.sidebar_delegate()->selected_item();
  auto target = source.collection_for_item(item);
  if (!target) return nullptr;
  if (target->is_container_readonly()) {
    show_alert(refusal);
    return nullptr;
  }
  std::shared_ptr<Made> made;
  try {
    made = make(target);
  } catch (const std::exception& e) {
    show_alert(failure, std::string(e.what()));
    return nullptr;
  }
  controller.reload_sidebar_data();
  controller.expand_select_item(made);
  return made;
}

}  // namespace

std::shared_ptr<NoteCollection> SidebarDataSource::create_note_collection(const NodePtr& item) {
  return create_at<NoteCollection>(
      *this, *parent_controller_, item, "New folders cannot be created in this location",
      "The folder could not be created", [](const std::shared_ptr<NoteCollection>& target) {
        return NoteCollection::create_item(
            pf::Dictionary{{"name", "New Collection"}, {"parent", pf::Value(target)}});
      });
}

std::shared_ptr<Note> SidebarDataSource::create_note(const NodePtr& item) {
  return create_at<Note>(
      *this, *parent_controller_, item, "New notes cannot be created in this location",
      "The note could not be created", [](const std::shared_ptr<NoteCollection>& target) {
        return Note::create_item(
            pf::Dictionary{{"name", "Untitled"}, {"parent", pf::Value(target)}});
      });
}

std::shared_ptr<Note> SidebarDataSource::create_open_file(const pf::Url& url) {
  auto folder = NoteCollection::where(pf::Dictionary{{"special_type", "open_files"}}).first();
  if (!folder) return nullptr;
  auto bookmark = FileSystem::create_security_bookmark(url);
  if (!bookmark) return nullptr;
  std::shared_ptr<Note> note;
  try {
    note = Note::create_item(pf::Dictionary{
        {"file_name", pf::Value(Categories::last_path_component(url.path()))},
        {"parent", pf::Value(folder)},
        {"special_type", "open_file"},
        {"dont_create_file", true},
        {"bookmark", pf::Value(*bookmark)}});
  } catch (const std::exception& e) {
    pf::Logger("sidebar", "SidebarDataSource")
        .error(std::string("An opened file could not be entered: ") + e.what());
    return nullptr;
  }
  if (!note) return nullptr;
  if (auto place = note->absolute_path()) FileSystem::create_alias_file(url, pf::Url::file_url(*place));
  parent_controller_->reload_sidebar_data();
  parent_controller_->expand_select_item(note);
  return note;
}
