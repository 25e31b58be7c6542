/*
 * Feeds the sidebar's outline with the library tree and carries out what changes it: adding
 * folders as sources, creating folders and notes, entering opened files and accepting drops.
 * root_nodes_ is a copy of the sources' root collections, so reload_sources has to run after the
 * sources change and before the sidebar reloads. The children shown can be fewer than the model's,
 * which is why drop positions pass through model_index_for_gap. A drop is judged by the same steps
 * in validate_drop and again in accept_drop, which then calls the model.
 */
#include "macos/app/delegates/SidebarDataSource.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "platform/foundation/FileOperations.h"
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
  // realpath writes at most PATH_MAX bytes, the terminator included, into a buffer given to it.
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

// Takes the roots afresh and drops the cached child list, which may hold nodes of the old tree.
// The sidebar itself is not told; callers follow with reload_sidebar_data where the change must
// show.
const std::vector<std::shared_ptr<NoteCollection>>& SidebarDataSource::reload_sources() {
  root_nodes_ = CollectionSource::root_collections().array();
  has_cache_ = false;
  cached_children_.clear();
  return root_nodes_;
}

// ---- The tree ---------------------------------------------------------------------------------

NodePtr SidebarDataSource::node_of(const ak::OutlineItem& item) {
  // Null both for the outline's root, which is a null item, and for an item that is not a node of
  // the library.
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(item);
}

// The children as the sidebar shows them, in the model's order. A null item stands for the top
// level and gives the source roots; a note, or an item whose source is not valid, gives none.
std::vector<NodePtr> SidebarDataSource::children_for_item(const NodePtr& item) const {
  if (!item) return std::vector<NodePtr>(root_nodes_.begin(), root_nodes_.end());
  if (!item->is_source_valid()) return {};
  auto collection = std::dynamic_pointer_cast<NoteCollection>(item);
  if (!collection) return {};
  std::vector<NodePtr> children = collection->children();
  if (collection->is_root_node()) {
    auto source = collection->collection_source();
    // The root of a local source keeps its open files folder even when that is empty, so it
    // returns before the filter below.
    if (source && source->is_local()) return children;
  }
  // Elsewhere an open files folder without children is left out. This is the one place where the
  // shown list and the model's part: a model of A, an empty open files folder and B is shown as A,
  // B.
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
  // Kept as a bare address for comparison and not to be followed, as it does not keep the item
  // alive. has_cache_ is needed beside it because null is a valid item here, the top level.
  cached_item_ = item.get();
  has_cache_ = true;
  return static_cast<int64_t>(cached_children_.size());
}

ak::OutlineItem SidebarDataSource::child_of_item(ak::OutlineView&, int64_t index,
                                                 const ak::OutlineItem& item) {
  // The cache holds one item's list at a time, so a request for another item's child builds that
  // list and replaces it.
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

// Counts in the shown list, so a child that the filter leaves out has no index.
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

// True when the item has a parent, which is to say that it is not a root; false for null.
bool SidebarDataSource::is_parent_item(const NodePtr& item) {
  return item && !item->is_root_node();
}

// ---- Creating items ---------------------------------------------------------------------------

std::shared_ptr<NoteCollection> SidebarDataSource::collection_for_item(const NodePtr& item) const {
  // A collection stands for itself and a note for the collection it lies in, so a new item made
  // "at" a note lands beside it.
  if (!item) return nullptr;
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item)) return collection;
  return parent_item(item);
}

// Compares the folder with each source's folder, links resolved on both sides, so that a link to a
// library folder is caught too. The first clash found is returned. With a source at /a/b, adding
// /a/b or /a/b/c is "already in the library", while adding /a is refused because it holds that
// source. `excluded` is passed over, so a source does not clash with itself.
std::optional<SidebarDataSource::SourceClash> SidebarDataSource::source_clash(
    const std::string& folder_path, const std::shared_ptr<CollectionSource>& excluded) {
  const std::string folder = resolved_path(folder_path);
  // Taken from the path as given, so the message names the folder as it was chosen even when it is
  // a link.
  const std::string name = Categories::last_path_component(folder_path);
  for (const auto& source : CollectionSource::array()) {
    if (excluded && source == excluded) continue;
    const auto source_folder = source->collection_folder_path();
    if (!source_folder) continue;
    const std::string other = resolved_path(*source_folder);
    const std::string source_name = quoted(source->display_name());
    // The test counts a folder as inside itself, so equality is told apart here, ahead of the
    // reverse test below.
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

// Makes the source and scans its folder, or shows an alert and returns null on a clash or a
// vanished folder. The sidebar is not reloaded here; create_source does that.
std::shared_ptr<CollectionSource> SidebarDataSource::make_source(
    const std::string& folder_path, const std::shared_ptr<CollectionSource>& replaced) {
  // Trailing slashes go before the name and the stored path are taken: "/Users/me/Notes/" becomes
  // "/Users/me/Notes". A lone "/" stays, or the path would be empty.
  std::string path = folder_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (auto clash = source_clash(path, replaced)) {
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
    // The new record is taken out again and the database saved before the alert runs, so no source
    // without a root is left behind.
    source->destroy();
    Database::save_now();
    show_alert(quoted(name) + " could not be added to the library",
               "The folder no longer exists at " + path + ".");
    return nullptr;
  }
  root->refresh(std::nullopt);
  return source;
}

std::shared_ptr<CollectionSource> SidebarDataSource::create_source(
    const std::optional<pf::Url>& url) {
  if (!url || !url->is_file_url() || url->path().empty()) return nullptr;
  auto source = make_source(url->path());
  if (!source) return nullptr;
  // The order matters: the roots are renewed first, the sidebar then reads them, and only after
  // that is there a row for the new source to select.
  reload_sources();
  parent_controller_->reload_sidebar_data();
  parent_controller_->sidebar_delegate()->select_item(source->root_collection());
  return source;
}

namespace {

// A new folder or note at the item's place (none: the selection's), made by `make`, then shown
// and selected; none, after an alert, when the place is read-only or the item cannot be made.
template <class Made, class Make>
std::shared_ptr<Made> create_at(const SidebarDataSource& source, SidebarController& controller,
                                NodePtr item, const char* refusal, const char* failure,
                                Make make) {
  // Without an item the current selection decides the place; if that gives no collection either,
  // nothing is made and no alert is shown.
  if (!item) item = controller.sidebar_delegate()->selected_item();
  auto target = source.collection_for_item(item);
  if (!target) return nullptr;
  if (target->is_container_readonly()) {
    show_alert(refusal);
    return nullptr;
  }
  std::shared_ptr<Made> made;
  // The model reports a failed creation by throwing. It is caught here, so the sidebar is neither
  // reloaded nor moved to another selection when nothing was made.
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

// Enters a file from outside the library as a note in the open files folder. The note records a
// bookmark to the file instead of creating one of its own, and an alias is then placed at the
// note's path. Null when the folder or the bookmark is missing or the note cannot be made; a
// thrown failure is logged and shows no alert.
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

// ---- Drag and drop ------------------------------------------------------------------------------

namespace {

// The position by identity of the node, or -1 when the list does not hold it.
int64_t position_in(const std::vector<NodePtr>& list, const NodePtr& node) {
  const auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : static_cast<int64_t>(it - list.begin());
}

// The list the model counts positions in: a collection's children, or the sources' roots.
std::vector<NodePtr> model_list(const NodePtr& parent) {
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(parent))
    return collection->children();
  std::vector<NodePtr> out;
  for (auto& root : CollectionSource::root_collections().array())
    out.push_back(std::move(root));
  return out;
}

}  // namespace

std::optional<ak::PasteboardItem> SidebarDataSource::pasteboard_writer_for_item(
    ak::OutlineView&, const ak::OutlineItem& item) {
  auto node = node_of(item);
  if (!node) return std::nullopt;
  ak::PasteboardItem written;
  // The text is the drag token, a line end and the node's id. get_dropped_sources splits it at the
  // first line end, so the token must not contain one.
  written.set_string(SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE(),
                     SidebarController::drag_token() + "\n" + node->object_id_string());
  return written;
}

SidebarHelper::DroppedSources SidebarDataSource::get_dropped_sources(ak::OutlineView&,
                                                                     const ak::DraggingInfo& info) {
  using SidebarHelper::DroppedSources;
  // File paths are looked at first; a drag that carries them is never read as a node of the
  // sidebar.
  if (info.has_type(ak::kFileURLPasteboardType)) {
    auto paths = info.file_paths();
    if (!paths) return DroppedSources::none();
    std::vector<std::string> kept;
    for (const auto& path : *paths) {
      // Outside the library only the entry's own name counts for hidden and excluded names.
      if (!FileExtensions::is_allowed(path)) continue;
      // Folders pass whatever their extension; files need a supported one. When nothing passes,
      // the result is still of the paths kind but empty, which accept_drop turns away.
      if (pf::FileOperations::is_folder(path) ||
          FileExtensions::is_supported_extension(Categories::path_extension(path)))
        kept.push_back(path);
    }
    return DroppedSources::of_paths(std::move(kept));
  }
  const auto text = info.string_for_type(SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE());
  if (!text) return DroppedSources::none();
  const size_t split = text->find('\n');
  // A drag whose token differs from this one's is refused before its id is looked up in the
  // database.
  if (split == std::string::npos || text->substr(0, split) != SidebarController::drag_token())
    return DroppedSources::none();
  auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(
      Database::find_by_unique_id(text->substr(split + 1)));
  if (!node) return DroppedSources::none();
  return DroppedSources::of_node(std::move(node));
}

// Only judges the drop and changes nothing.
uint64_t SidebarDataSource::validate_drop(ak::OutlineView& outline, const ak::DraggingInfo& info,
                                          const ak::OutlineItem& item, int64_t child_index) {
  return determine_drag_operation(get_dropped_sources(outline, info), node_of(item), child_index,
                                  info.source_operation_mask());
}

// Turns a gap between shown rows into a position in the model's list, which may hold children that
// are not shown. With the model A, X, B and A, B shown, gap 1 lies before B and gives 2, and gap 2
// lies after the last row and gives 3. A negative index, a drop onto the item itself, stays -1.
int64_t SidebarDataSource::model_index_for_gap(const NodePtr& item, int64_t shown_index) const {
  if (shown_index < 0) return -1;
  const std::vector<NodePtr> shown = children_for_item(item);
  const std::vector<NodePtr> model = model_list(item);
  if (shown_index < static_cast<int64_t>(shown.size())) {
    const int64_t at = position_in(model, shown[static_cast<size_t>(shown_index)]);
    if (at >= 0) return at;
  }
  // With no rows shown, the position is the end of the model's list, after whatever is not shown.
  if (shown.empty()) return static_cast<int64_t>(model.size());
  const int64_t last = position_in(model, shown.back());
  return last >= 0 ? last + 1 : static_cast<int64_t>(model.size());
}

bool SidebarDataSource::accept_drop(ak::OutlineView& outline, const ak::DraggingInfo& info,
                                    const ak::OutlineItem& outline_item, int64_t child_index) {
  using Kind = SidebarHelper::DroppedSources::Kind;
  const auto sources = get_dropped_sources(outline, info);
  if (sources.kind == Kind::None || (sources.kind == Kind::Paths && sources.paths.empty()))
    return false;
  const NodePtr item = node_of(outline_item);
  const uint64_t operation =
      determine_drag_operation(sources, item, child_index, info.source_operation_mask());

  if (sources.kind == Kind::Paths) {
    // Copying is tested first, so it wins if the operation carries both bits.
    if (operation & ak::kDragOperationCopy) {
      // Each file after the one before it, from the gap (a drop onto the folder: its top).
      int64_t at = std::max<int64_t>(model_index_for_gap(item, child_index), 0);
      std::vector<std::string> failures;
      for (const auto& path : sources.paths) {
        // Each file is tried on its own, and a failure does not stop the rest. The position moves
        // on only after a success: from 2, with the second of three files failing, the others land
        // at 2 and 3. The failures are gathered into one alert, and the drop still counts as
        // accepted.
        std::string why;
        bool copied = false;
        try {
          copied = NoteCollection::copy_file_to_index(Categories::Location(path), at, item, &why);
        } catch (const std::exception& e) {
          why = e.what();
        }
        if (copied)
          ++at;
        else
          failures.push_back(quoted(Categories::last_path_component(path)) + ": " + why);
      }
      if (!failures.empty()) {
        std::string list;
        for (const auto& line : failures)
          list += (list.empty() ? "" : "\n") + line;
        show_alert(failures.size() == 1
                       ? "A file could not be imported"
                       : std::to_string(failures.size()) + " files could not be imported",
                   list);
      }
    } else if (operation & ak::kDragOperationGeneric) {
      // One folder at a time, in order: a folder that meets a source (one added just before it
      // too) is refused with its alert, and the others still come in.
      for (const auto& path : sources.paths)
        create_source(pf::Url::file_url(path));
    } else {
      return false;
    }
  } else {
    if (operation == ak::kDragOperationNone) return false;
    const NodePtr& node = sources.node;
    // A root has no parent, and model_list takes null as the list of roots, so a source dragged to
    // a new place among the sources is found there.
    const NodePtr old_parent = node->is_root_node() ? nullptr : NodePtr(node->note_collection());
    const int64_t from = position_in(model_list(old_parent), node);
    // Both positions are counted before anything changes, with the dragged node still in place. In
    // A, B, C, dragging A to the gap before C gives from 0 and to 2.
    const int64_t to = model_index_for_gap(item, child_index);
    try {
      if (operation == ak::kDragOperationLink)
        NoteCollection::alias_item_at_index(from, old_parent, to, item);
      else if (operation == ak::kDragOperationCopy)
        NoteCollection::copy_item_at_index(from, old_parent, to, item);
      else
        NoteCollection::move_item_at_index(from, old_parent, to, item);
    } catch (const std::exception& e) {
      const char* verb = operation == ak::kDragOperationLink   ? " could not be aliased"
                         : operation == ak::kDragOperationCopy ? " could not be copied"
                                                               : " could not be moved";
      show_alert(quoted(node->name().value_or("")) + verb, std::string(e.what()));
      // The tree is read anew after a failure as well, so the sidebar shows what the model holds
      // now and not the state from before the attempt.
      reload_sources();
      parent_controller_->reload_sidebar_data();
      return false;
    }
  }
  // A drop at the top level can change the sources or their order, and root_nodes_ is a copy that
  // would still hold the old ones when the sidebar reloads.
  if (!item) reload_sources();
  parent_controller_->reload_sidebar_data();
  // Posted once the drop is done, after the sidebar has been reloaded; a refused or failed drop
  // has returned before this point.
  App::notification_center().post("RefreshCurrentHTMLViewBustCache");
  return true;
}
