#include "common/vezodazi_zazivu/models/concerns/ChangeMonitorOSX.h"

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/kamuvet/reactor/Reactor.h"

namespace pf = platform::foundation;
namespace ps = platform::store;
using FlagsRecord = FSEventsCollection::FlagsRecord;

namespace Concerns {

namespace {

std::optional<double>& delay_override() {
  static std::optional<double> delay;
  return delay;
}

std::string path_of(const pf::Url& url) {
  return Categories::to_path(url).value_or(url.path());
}

// How deep a rescan reaches: nothing (the whole tree) is deepest.
std::optional<int64_t> deeper(std::optional<int64_t> a, std::optional<int64_t> b) {
  if (!a || !b) return std::nullopt;
  return std::max(*a, *b);
}

template <class T>
T* lookup(const ps::ManagedObjectID& id) {
  if (id.is_null()) return nullptr;
  auto found = Database::find_by_unique_id(id.uri_representation());
  return dynamic_cast<T*>(found.get());
}

void notify(const NodePtr& node, const std::string& name) {
  if (auto note = std::dynamic_pointer_cast<Note>(node))
    note->notify_self_and_aliases_of_changes(name);
  else if (auto collection = std::dynamic_pointer_cast<NoteCollection>(node))
    collection->notify_self_and_aliases_of_changes(name);
}

std::string names_of(const FlagsRecord& flags) {
  std::string out;
  for (const auto& [name, value] : flags) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

std::shared_ptr<NoteCollection> ChangeOperation::collection() const {
  if (node.is_null()) return nullptr;
  return std::dynamic_pointer_cast<NoteCollection>(
      Database::find_by_unique_id(node.uri_representation()));
}

std::optional<double> ChangeMonitorOSX::coalescing_delay() {
  if (delay_override()) return delay_override();
  if (Preferences::is_testing()) return std::nullopt;
  return kCoalescingDelay;
}

void ChangeMonitorOSX::set_coalescing_delay_for_testing(double seconds) {
  delay_override() = seconds;
}

void ChangeMonitorOSX::reset_coalescing_delay_for_testing() {
  delay_override().reset();
}

ChangeMonitorOSX::~ChangeMonitorOSX() {
  if (watcher_) watcher_->unwatch();
}

// ---- Switching on and off -----------------------------------------------------------------------

void ChangeMonitorOSX::enable_file_monitoring(FSEventsCollection::Delegate* delegate) {
  const auto folder = delegate ? monitored_source().collection_folder_url() : std::nullopt;
  if (!delegate || !folder || !App::is_osx()) {
    watcher_.reset();
    return;
  }
  // The collection held before goes once the new one watches: the kernel letting its watches go
  // while the new ones are added over the same folders slowed the new walk three- to fivefold (a
  // first launch, whose new source watches before the launch's start-up data watches again).
  const auto held = std::move(watcher_);
  watcher_ = FSEventsCollection::create();
  watched_folder_ = folder;
  queue_.clear();
  try {
    watcher_->watch(*folder, delegate);
  } catch (const std::exception& e) {
    // The library stays usable without a watch; its next launch (or a refresh) catches up.
    Categories::log("ChangeMonitorOSX.enable_file_monitoring: cannot watch " + path_of(*folder) +
                    ": " + e.what());
    watcher_.reset();
  }
}

void ChangeMonitorOSX::disable_file_monitoring() {
  if (watcher_) watcher_->unwatch();
  watcher_.reset();
  queue_.clear();
}

std::optional<pf::Url> ChangeMonitorOSX::watched_folder() const {
  if (!watcher_) return std::nullopt;
  return watched_folder_;
}

std::shared_ptr<const void> ChangeMonitorOSX::retain_while_handling() {
  return monitored_source().shared_from_this();
}

// ---- Events -------------------------------------------------------------------------------------

void ChangeMonitorOSX::file_changed(const pf::Url& url, const FlagsRecord& flags) {
  // An event handler: a failure (a save the store refuses, ...) is logged and the changes are
  // saved later; nothing leaves it.
  Database::run_handler("ChangeMonitorOSX.file_changed", [&] { handle_change(url, flags); });
}

void ChangeMonitorOSX::handle_change(const pf::Url& url, const FlagsRecord& flags) {
  Categories::dlog("ChangeMonitorOSX : file_changed: " + path_of(url));
  Categories::dlog("                               : " + names_of(flags));
  auto is = [&flags](const char* name) { return FSEventsCollection::flag(flags, name); };

  std::optional<ChangeOperation> operation;
  if (is("isRemoved")) {
    handle_removed(url, flags);
  } else if (is("isRenamed")) {
    operation = handle_renamed(url, flags);
  } else if (is("isCreated")) {
    // A file another program deleted and wrote again is a change of a known note, not a new one.
    if (is("isReplaced") && monitored_source().find_node_by_path(url).node)
      handle_modified(url, flags);
    else
      operation = handle_created(url, flags);
  } else if (is("isModified")) {
    handle_modified(url, flags);
  } else if (is("isRootChanged")) {
    handle_root_renamed(url, flags);
  } else if (is("mustRescanSubDirectories")) {
    operation = handle_must_rescan(url, flags);
  }
  if (operation) add_to_operation_queue(std::move(*operation));
  if (!timer_ && !queue_.empty()) schedule_run();
}

void ChangeMonitorOSX::schedule_run() {
  const auto delay = coalescing_delay();
  if (!delay) {
    execute_operation_queue();
    return;
  }
  // The block holds the source's identity: the source may be gone when it fires.
  const ps::ManagedObjectID source_id = monitored_source().object_id();
  timer_ = EM::add_timer(*delay, [source_id] {
    Database::run_handler("ChangeMonitorOSX.execute_operation_queue", [&] {
      if (auto* source = lookup<CollectionSource>(source_id)) source->execute_operation_queue();
    });
  });
}

void ChangeMonitorOSX::add_to_operation_queue(ChangeOperation operation) {
  std::optional<size_t> position;
  for (size_t i = 0; i < queue_.size(); ++i) {
    const ChangeOperation& queued = queue_[i];
    const bool same = Categories::is_path_inside(queued.path, operation.path) &&
                      Categories::is_path_inside(operation.path, queued.path);
    if (same || (!queued.refresh_level && Categories::is_path_inside(queued.path, operation.path)))
      position = i;
  }
  if (!position) {
    queue_.push_back(std::move(operation));
    return;
  }
  ChangeOperation& queued = queue_[*position];
  const bool same = Categories::is_path_inside(queued.path, operation.path) &&
                    Categories::is_path_inside(operation.path, queued.path);
  // A rescan of the folder must still reach everything the replaced one would have.
  operation.refresh_level =
      same ? deeper(queued.refresh_level, operation.refresh_level) : std::nullopt;
  queued = std::move(operation);
  if (timer_) {
    EM::cancel_timer(*timer_);
    timer_.reset();
  }
}

void ChangeMonitorOSX::queue_operation(ChangeOperation operation) {
  add_to_operation_queue(std::move(operation));
  if (!timer_ && !queue_.empty()) schedule_run();
}

void ChangeMonitorOSX::execute_operation_queue() {
  // Taken whole first: the run is this timer's (a later change arms another), and a rescan that
  // fails does not keep the others, or later changes, from running.
  const std::vector<ChangeOperation> operations = std::move(queue_);
  queue_.clear();
  timer_.reset();
  for (const auto& operation : operations) {
    Database::run_handler("ChangeMonitorOSX.execute_operation_queue", [&] {
      auto collection = operation.collection();
      if (!collection) {
        Categories::dlog("ChangeMonitorOSX : skipped the rescan of " + operation.path +
                         ", which left the library");
        return;
      }
      collection->refresh(operation.refresh_level);
    });
  }
  App::notification_center().post("FolderChanged");
}

// ---- Handlers -----------------------------------------------------------------------------------

void ChangeMonitorOSX::handle_removed(const pf::Url& url, const FlagsRecord&) {
  NodePtr node = monitored_source().find_node_by_path(url).node;
  if (!node) return;
  // The source's own folder is followed by its root-changed events, never deleted from here.
  if (node->is_root_node()) return;
  node->destroy();
  // The node is gone from the index in memory at once; a save the store refuses now is made
  // later.
  Database::save_or_retry("ChangeMonitorOSX.handle_removed");
}

void ChangeMonitorOSX::handle_modified(const pf::Url& url, const FlagsRecord&) {
  NodePtr node = monitored_source().find_node_by_path(url).node;
  if (!node) return;
  node->delete_rendered_cache_contents();
  notify(node, "ContentChangedOnDisk");
}

std::optional<ChangeOperation> ChangeMonitorOSX::operation_for_folder(
    const std::string& folder_path, std::optional<int64_t> level) {
  NodePtr found = monitored_source().find_node_by_path(Categories::Location(folder_path)).node;
  auto collection = std::dynamic_pointer_cast<NoteCollection>(found);
  if (!collection) return std::nullopt;
  const auto path = collection->absolute_path();
  if (!path) return std::nullopt;
  return ChangeOperation{collection->object_id(), *path, level};
}

std::optional<ChangeOperation> ChangeMonitorOSX::handle_created(const pf::Url& url,
                                                                const FlagsRecord&) {
  return operation_for_folder(Categories::parent_path(path_of(url)), std::nullopt);
}

std::optional<ChangeOperation> ChangeMonitorOSX::handle_renamed(const pf::Url& url,
                                                                const FlagsRecord&) {
  const std::string path = path_of(url);
  NodePtr node = monitored_source().find_node_by_path(url).node;
  if (!node) return operation_for_folder(Categories::parent_path(path), 0);

  if (node->is_exist()) {
    // Something stands under the name the index knows (the new name of a rename already
    // applied, or another program's save that replaced the file).
    node->update_node(NoteFilesystem::UpdateFrom::Path);
    notify(node, "ContentChangedOnDisk");
    return std::nullopt;
  }
  const auto& reference = node->filereference_url();
  const auto followed = reference ? reference->path() : std::nullopt;
  if (followed && Categories::is_same_parent(*followed, path)) {
    // Renamed inside its folder: the file reference knows the new name.
    node->update_node(NoteFilesystem::UpdateFrom::FileReference);
    const auto now = node->absolute_path();
    App::notification_center().post("FolderChanged", now ? pf::Value(*now) : pf::Value());
    return std::nullopt;
  }
  // Moved elsewhere, or thrown away: the folder it left drops it.
  auto parent = node->note_collection();
  if (!parent) return std::nullopt;
  parent->refresh(0);
  const auto parent_path = parent->absolute_path();
  App::notification_center().post("FolderChanged",
                                  parent_path ? pf::Value(*parent_path) : pf::Value());
  return std::nullopt;
}

void ChangeMonitorOSX::handle_root_renamed(const pf::Url& url, const FlagsRecord&) {
  const std::string path = path_of(url);
  for (const auto& source : CollectionSource::array()) {
    const auto root = source->root_collection();
    const auto root_path = root ? root->absolute_path() : std::nullopt;
    if (root_path && Categories::is_path_inside(*root_path, path) &&
        Categories::is_path_inside(path, *root_path))
      source->root_changed();
  }
}

std::optional<ChangeOperation> ChangeMonitorOSX::handle_must_rescan(const pf::Url& url,
                                                                    const FlagsRecord&) {
  return operation_for_folder(path_of(url), std::nullopt);
}

}  // namespace Concerns
