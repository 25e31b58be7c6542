#include "common/vezodazi_zazivu/models/CollectionSource.h"

#include <algorithm>
#include <unordered_set>

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Trash.h"

namespace pf = platform::foundation;
using Categories::Location;
using Concerns::NodePtr;

namespace {

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The path components of `path` below `folder` (which holds it), empty ones left out.
std::vector<std::string> components_below(const std::string& path, const std::string& folder) {
  std::vector<std::string> out;
  const std::string rest = folder == "/" ? path : path.substr(folder.size());
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) out.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

const std::vector<std::string>& CollectionSource::SPECIAL_TYPES() {
  static const std::vector<std::string> types{"local", "folder"};
  return types;
}

std::shared_ptr<NoteCollection> CollectionSource::root_collection() const {
  return related<NoteCollection>("root_collection");
}

void CollectionSource::set_root_collection(const std::shared_ptr<NoteCollection>& root) {
  set_to_one("root_collection", root);
}

std::shared_ptr<CollectionSource> CollectionSource::create_item(pf::Dictionary options) {
  pf::Dictionary merged{{"source_type", "local"}, {"bookmark", nullptr}};
  for (const auto& [key, value] : options)
    merged.set(key, value);
  const pf::Value source_url = merged.get("source_url");
  merged.erase("source_url");
  pf::Value no_monitoring = merged.get("no_monitoring");
  merged.erase("no_monitoring");
  if (no_monitoring.is_nil() && Preferences::is_testing()) no_monitoring = pf::Value(true);

  auto source = create(merged);
  if (!source->bookmark()) {
    std::optional<Location> folder;
    if (source_url.is_string()) {
      const std::string& text = source_url.as_string();
      auto url = text.rfind("file:", 0) == 0 ? pf::Url::from_string(text) : std::nullopt;
      folder = url ? Location(*url) : Location(text);
    } else if (auto local = local_source_url()) {
      folder = Location(*local);
    }
    source->set_collection_folder_url(folder);
  }
  source->create_root_collection();
  source->enable_access_to_collection_folder();
  if (!Categories::to_bool(no_monitoring)) source->enable_file_monitoring(source.get());
  return source;
}

std::string CollectionSource::display_name() const {
  const std::string stored = name().value_or("");
  if (is_local() && stored == DocumentPackage::LOCAL_SOURCE_NAME)
    return DocumentPackage::LOCAL_SOURCE_SHOWN_NAME;
  return stored;
}

std::optional<pf::Url> CollectionSource::local_source_url() {
  return FileSystem::default_document_directory();
}

ZOQ::Query<NoteCollection> CollectionSource::root_collections() {
  return NoteCollection::root_collections();
}

std::optional<bool> CollectionSource::create_root_collection() {
  const auto url = collection_folder_url();
  if (!url) return std::nullopt;
  const auto path = Categories::to_path(*url);
  if (!path || !pf::FileOperations::is_folder(*path)) return std::nullopt;
  auto root = NoteCollection::create_item(
      pf::Dictionary{{"name", pf::Value(Categories::last_path_component(*path))},
                     {"parent", nullptr},
                     {"collection_source", pf::Value(self())}});
  set_root_collection(root);
  return Database::save_now();
}

std::string CollectionSource::object_id_string() const {
  return object_id().uri_representation();
}

std::optional<pf::Url> CollectionSource::collection_folder_url(bool use_cache) {
  const auto data = bookmark();
  if (!data) return std::nullopt;
  if (decoded_url_ && use_cache) return decoded_url_;
  const BookmarkResolution r = FileSystem::resolve_security_bookmark(*data);
  std::optional<pf::Url> url = r.url;
  bookmark_stale_ = url && r.is_stale;
  if (!url && is_local()) url = local_source_url();
  original_path_ = url ? Categories::to_path(*url) : r.error_path;
  decoded_url_ = url;
  return url;
}

std::optional<std::string> CollectionSource::collection_folder_path() {
  if (!bookmark()) return std::nullopt;
  const auto url = collection_folder_url();
  if (!url) return std::nullopt;
  return Categories::to_path(*url);
}

void CollectionSource::set_collection_folder_url(const std::optional<Location>& folder) {
  const auto data = folder ? FileSystem::create_security_bookmark(*folder) : std::nullopt;
  set_value("bookmark", data ? pf::Value(*data) : pf::Value());
  Database::save_now();
  original_path_.reset();
  decoded_url_.reset();
}

bool CollectionSource::is_source_valid() {
  decoded_url_.reset();
  return collection_folder_url().has_value();
}

bool CollectionSource::enable_access_to_collection_folder() {
  const auto url = collection_folder_url();
  Categories::dlog("enable_access_to_collection_folder: " + (url ? url->absolute_string() : ""));
  if (!url) return false;
  return FileSystem::enable_scoped_access_to_url(*url);
}

void CollectionSource::disable_access_to_collection_folder() {
  const auto url = collection_folder_url();
  Categories::dlog("disable_access_to_collection_folder: " + (url ? url->absolute_string() : ""));
  FileSystem::disable_scoped_access_to_url(url);
}

void CollectionSource::clean_up() {
  disable_file_monitoring();
  disable_access_to_collection_folder();
}

bool CollectionSource::destroy_nuclear() {
  // Deleting a folder with everything in it is meant for the library's own local folder only;
  // a folder the user added is the user's, whatever a caller asks.
  const auto folder = collection_folder_path();
  const auto local = local_source_url();
  const auto local_path = local ? Categories::to_path(*local) : std::nullopt;
  if (!is_local() || !folder || !local_path ||
      without_trailing_slashes(*folder) != without_trailing_slashes(*local_path)) {
    Categories::log("CollectionSource.destroy_nuclear: refused to delete '" +
                    folder.value_or("(no folder)") +
                    "': only the library's own local folder may be deleted");
    return false;
  }
  disable_file_monitoring();
  disable_access_to_collection_folder();
  FileSystem::wait_for_cache_writes();
  FileSystem::remove_dir(Location(*folder));
  destroy();
  return true;
}

void CollectionSource::root_changed() {
  disable_access_to_collection_folder();
  const auto root = root_collection();
  // Whether the root's own folder was found again (renamed or moved), rather than another one.
  const bool followed =
      root && root->update_node(Concerns::NoteFilesystem::UpdateFrom::FileReference);
  if (!is_source_valid()) {
    // Gone, perhaps for a moment (a tool that removes a folder and makes it again): the source
    // and its nodes stay, and the watch reports the folder when it comes back.
    Categories::log("CollectionSource.root_changed: the folder of '" + name().value_or("") +
                    "' is gone (" + original_path_.value_or("no path") +
                    "); the source is kept until it comes back or is removed");
    App::notification_center().post("FolderChanged",
                                    original_path_ ? pf::Value(*original_path_) : pf::Value());
    return;
  }
  auto folder = collection_folder_path();
  const bool there =
      folder && pf::FileOperations::item_exists(*folder) && !pf::Trash::contains(*folder);
  // Found elsewhere or made anew: the bookmark and the root's file reference are made again from
  // where the folder is now, so that they follow this folder from here on.
  if (there && bookmark_stale_) {
    set_collection_folder_url(Location(*folder));
    if (root) root->update_node(Concerns::NoteFilesystem::UpdateFrom::Path);
  }
  // Worked out before a deletion could take the root's source away.
  const std::optional<std::string> root_path = root ? root->absolute_path() : std::nullopt;
  if (there) {
    enable_access_to_collection_folder();
    // A folder that is not the one the index knew (made anew under the old name, or back after
    // it was gone) is brought into the index whole.
    if (root_path && !followed)
      queue_operation(Concerns::ChangeOperation{root->object_id(), *root_path, std::nullopt});
  } else {
    destroy();
  }
  App::notification_center().post("FolderChanged", root_path ? pf::Value(*root_path) : pf::Value());
}

void CollectionSource::refresh_all_files() {
  if (auto root = root_collection()) root->refresh(std::nullopt);
}

std::optional<std::string> CollectionSource::cache_folder() {
  if (cache_folder_) return cache_folder_;
  auto* package = DocumentPackage::current();
  const auto base = package ? package->cache_folder() : std::nullopt;
  if (!base) return std::nullopt;
  cache_folder_ = Categories::appending_path_component(
      *base, Concerns::NoteFilesystem::cache_key(object_id_string()));
  FileSystem::mkdir_p(Location(*cache_folder_));
  return cache_folder_;
}

namespace {

struct ReasonText {
  const char* code;
  const char* description;
};

// In the order of LeftOutItem::Reason.
const ReasonText& text_of(LeftOutItem::Reason reason) {
  static const ReasonText texts[] = {
      {"name_case", "another item of that name in other letter case is in the library"},
      {"not_a_file", "it is not a regular file (a fifo, socket or device)"},
      {"unreadable_folder", "the folder cannot be read"},
  };
  return texts[static_cast<size_t>(reason)];
}

}  // namespace

const char* LeftOutItem::code(Reason reason) {
  return text_of(reason).code;
}

const char* LeftOutItem::description(Reason reason) {
  return text_of(reason).description;
}

std::optional<LeftOutItem::Reason> LeftOutItem::reason_of(std::string_view code) {
  for (const auto reason : {Reason::NameCase, Reason::NotAFile, Reason::UnreadableFolder})
    if (code == text_of(reason).code) return reason;
  return std::nullopt;
}

void CollectionSource::record_left_out(const std::vector<std::string>& scanned_folders,
                                       const std::vector<LeftOutItem>& found) {
  const std::unordered_set<std::string> scanned(scanned_folders.begin(), scanned_folders.end());
  auto known = [](const std::vector<LeftOutItem>& items, const LeftOutItem& item) {
    return std::any_of(items.begin(), items.end(), [&](const LeftOutItem& other) {
      return other.path == item.path && other.reason == item.reason;
    });
  };
  std::vector<LeftOutItem> kept;
  for (const auto& item : left_out_) {
    const bool rescanned =
        scanned.count(item.path) || scanned.count(Categories::parent_path(item.path));
    if (!rescanned && pf::FileOperations::item_exists(item.path) && !known(found, item))
      kept.push_back(item);
  }
  pf::Array fresh;
  for (const auto& item : found) {
    if (known(kept, item)) continue;
    if (!known(left_out_, item))
      fresh.push_back(pf::Value(
          pf::Dictionary{{"path", pf::Value(item.path)},
                         {"name", pf::Value(Categories::last_path_component(item.path))},
                         {"reason", pf::Value(LeftOutItem::code(item.reason))},
                         {"description", pf::Value(LeftOutItem::description(item.reason))}}));
    kept.push_back(item);
  }
  left_out_ = std::move(kept);
  if (fresh.empty()) return;
  App::notification_center().post(kLeftOutNotification, pf::Value(self()),
                                  pf::Dictionary{{"items", pf::Value(std::move(fresh))}});
}

NodeLookupResult CollectionSource::find_node_by_path(const Location& location) {
  const auto given = location.to_path();
  const auto folder_path = collection_folder_path();
  if (!given || !folder_path) return {};
  const std::string path = without_trailing_slashes(*given);
  const std::string folder = without_trailing_slashes(*folder_path);
  if (!Categories::is_path_inside(path, folder)) return {};
  auto parent = root_collection();
  if (!parent) return {};
  const std::vector<std::string> names = components_below(path, folder);
  if (names.empty()) return {parent, nullptr};
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    auto next = parent->note_collections().find(
        [&](const std::shared_ptr<NoteCollection>& c) { return c->filename() == names[i]; });
    if (!next) return {nullptr, parent};
    parent = next;
  }
  const std::string& last = names.back();
  NodePtr node = parent->note_collections().find(
      [&](const std::shared_ptr<NoteCollection>& c) { return c->filename() == last; });
  if (!node)
    node =
        parent->notes().find([&](const std::shared_ptr<Note>& n) { return n->filename() == last; });
  return {node, parent};
}

NodeLookupResult CollectionSource::find_node_by_path_in_library(const Location& location) {
  const auto path = location.to_path();
  if (!path) return {};
  for (const auto& source : sources_for_path(*path)) {
    NodeLookupResult found = source->find_node_by_path(location);
    if (found.node) return found;
  }
  for (const auto& note : Note::where(pf::Dictionary{{"special_type", "open_file"}}).array()) {
    const auto real = note->real_path();
    if (real && *real == *path) return {note, note->note_collection()};
  }
  return {};
}

std::vector<std::shared_ptr<CollectionSource>> CollectionSource::sources_for_path(
    const std::string& path) {
  std::vector<std::shared_ptr<CollectionSource>> out;
  for (auto& source : array()) {
    const auto folder = source->collection_folder_path();
    if (folder && Categories::is_path_inside(path, *folder)) out.push_back(std::move(source));
  }
  return out;
}
