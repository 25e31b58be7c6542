#include "common/vezodazi_zazivu/services/FolderRefreshService.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Text.h"
#include "platform/store/Context.h"

namespace pf = platform::foundation;
using Concerns::NodePtr;
using Concerns::NoteFilesystem;
using pf::FileOperations;

namespace {

using Entry = FileOperations::FolderEntry;

constexpr const char* kEnteredAlready = "it leads to a folder this scan has already entered";

// Only the ASCII capitals fold, so that the order is the same on every system and in every locale.
std::string sort_key(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The name as the index compares siblings, in lower case (no two siblings differ in letter case
// alone); the sort key of an ASCII name is its lower case already, and is taken.
std::string folded_name(const std::string& name, std::string& key) {
  return pf::text::is_ascii(name) ? std::move(key) : pf::text::downcase(name);
}

// The part of the name from its last "." on ("" without one).
std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// The entries by their sort key, the listing's order kept among equal keys.
FolderRefreshService::Order FolderRefreshService::order_of(const Entries& entries) {
  Order sorted;
  sorted.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    sorted.emplace_back(sort_key(entries[i].name), i);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return sorted;
}

// Lists the folders of the tree ahead of the scan, on a few threads of the scan's own, while the
// scan reads the index and compares and creates the nodes of the folders before them: from the
// scanned folder down (to the scan's depth; a folder new to the index to its bottom, since it
// comes in whole), every real folder (not a link) whose name the library takes, deepest first in
// name order, as the scan walks. The threads are started by the scan (so they act with its
// credentials), when it is to walk below its folder or first meets a new folder with folders in
// it, and end with it. Whoever comes to a folder first lists it and queues the folders in it: when
// the scan needs a listing no thread has started on, it lists the folder itself, so it never waits
// for queued work. While the scan reads the index, the threads may list up to `kAheadOfReading`
// folders ahead of it; once it compares, at most `kAhead` listings wait to be taken (a scan that
// makes every node keeps its memory to the nodes).
class FolderRefreshService::ListingsAhead {
 public:
  using Result = std::optional<FolderRefreshService::Listing>;
  static constexpr size_t kAheadOfReading = 4096;
  static constexpr size_t kAhead = 256;

  ListingsAhead(const std::string& root, std::optional<std::string> source_folder,
                std::optional<int64_t> levels)
      : source_folder_(std::move(source_folder)), levels_(levels) {
    queue_.push_back(job_for(root, 0, false));
    if (!levels_ || *levels_ != 0) start_threads();
  }
  ~ListingsAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
      t.join();
  }

  // The listing of the folder at `path`, `depth` levels below the scanned one (`whole`: a folder
  // new to the index), in the order the scan takes its entries, with the folder's identity.
  Result listing_of(const std::string& path, int64_t depth, bool whole) {
    std::unique_lock lock(mutex_);
    auto found = jobs_.find(path);
    std::shared_ptr<Job> job = found == jobs_.end() ? job_for(path, depth, whole) : found->second;
    if (!job->claimed) {
      job->claimed = true;
      job->whole = job->whole || whole;
      lock.unlock();
      run(*job);
      lock.lock();
    }
    done_.wait(lock, [&] { return job->done; });
    Result result = std::move(job->result);
    // A thread held back by the limit goes on once the listings waiting fall below it (a wake-up
    // is a system call only while a thread waits).
    if (jobs_.erase(path) && --made_ + 1 == limit_ && !queue_.empty()) wake_.notify_one();
    return result;
  }

  // The scan has read the index and begins to compare.
  void compare() {
    std::lock_guard lock(mutex_);
    limit_ = kAhead;
  }

  // The folder's listing, in the order the scan takes its entries, with its identity.
  static Result list(const std::string& path) {
    FolderRefreshService::Listing listing;
    auto entries = FileOperations::examine_folder(path, &listing.identity);
    if (!entries) return std::nullopt;
    listing.order = order_of(*entries);
    listing.entries = std::move(*entries);
    return listing;
  }

 private:
  struct Job {
    std::string path;
    int64_t depth = 0;
    bool whole = false;
    bool claimed = false;
    bool done = false;
    Result result;
  };

  std::shared_ptr<Job> job_for(const std::string& path, int64_t depth, bool whole) {
    auto job = std::make_shared<Job>();
    job->path = path;
    job->depth = depth;
    job->whole = whole;
    jobs_[path] = job;
    return job;
  }

  // Called with the lock held, or before any thread exists.
  void start_threads() {
    if (started_) return;
    started_ = true;
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < std::min(3u, cores - 1); ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error& e) {
        // Without (more) threads the scan lists the folders itself.
        Categories::log(std::string("FolderRefreshService: no thread to list folders ahead: ") +
                        e.what());
        break;
      }
    }
  }

  // Lists the job's folder and queues the folders in it, in the order the scan comes to them:
  // in front of everything queued before (the folders after their parent's).
  void run(Job& job) {
    Result result;
    std::vector<std::string> below;
    try {
      result = list(job.path);
      if (result && (job.whole || !levels_ || *levels_ < 0 || job.depth < *levels_)) {
        const FileExtensions::FolderFilter filter(job.path, source_folder_);
        for (const auto& [key, i] : result->order) {
          const auto& entry = result->entries[i];
          if (entry.is_folder && !entry.is_symbolic_link && filter.allows(entry.name))
            below.push_back(Categories::appending_path_component(job.path, entry.name));
        }
      }
    } catch (const std::exception& e) {
      // Taken as a folder that cannot be read.
      Categories::log(std::string("FolderRefreshService: listing ahead failed: ") + e.what());
      result.reset();
      below.clear();
    }
    {
      std::lock_guard lock(mutex_);
      std::vector<std::shared_ptr<Job>> jobs;
      for (const auto& path : below)
        if (!jobs_.count(path)) jobs.push_back(job_for(path, job.depth + 1, job.whole));
      queue_.insert(queue_.begin(), jobs.begin(), jobs.end());
      if (!jobs.empty()) start_threads();
      job.result = std::move(result);
      job.done = true;
      if (jobs_.count(job.path)) ++made_;
    }
    done_.notify_all();
    wake_.notify_all();
  }

  void work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && made_ < limit_); });
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        if (job->claimed) continue;
        job->claimed = true;
      }
      run(*job);
    }
  }

  const std::optional<std::string> source_folder_;
  const std::optional<int64_t> levels_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::unordered_map<std::string, std::shared_ptr<Job>> jobs_;
  size_t made_ = 0;  // listings made and not taken yet
  size_t limit_ = kAheadOfReading;
  bool stopping_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

FolderRefreshService::FolderRefreshService() = default;
FolderRefreshService::~FolderRefreshService() = default;

const std::vector<LeftOutItem>& FolderRefreshService::left_out() const {
  return left_out_;
}

std::vector<std::shared_ptr<Note>> FolderRefreshService::refresh(
    const std::shared_ptr<NoteCollection>& node, std::optional<int64_t> level) {
  found_aliases_.clear();
  supported_.clear();
  open_folders_.clear();
  entered_.clear();
  scanned_folders_.clear();
  left_out_.clear();
  if (!node) return {};
  const auto source = node->collection_source();
  source_folder_ = source ? source->collection_folder_path() : std::nullopt;
  source_real_folder_ =
      source_folder_ ? FileOperations::resolved_path(*source_folder_) : std::nullopt;
  Database::BatchedSaves batch;
  context_ = node->managed_object_context();
  const auto path = node->absolute_path();
  // The folders are listed on the listing threads while the index is read here.
  if (path) ahead_ = std::make_unique<ListingsAhead>(*path, source_folder_, level);
  known_ = load_tree(node, level);
  if (ahead_) ahead_->compare();
  if (path) traverse(node->object_id(), *path, node, level, 0);
  known_.clear();
  ahead_.reset();
  link_aliases();
  batch.finish();
  if (source) source->record_left_out(scanned_folders_, left_out_);
  return found_aliases_;
}

void FolderRefreshService::enter(FolderId id) {
  open_folders_.push_back(id);
  entered_.insert(id);
}

void FolderRefreshService::leave() {
  if (!open_folders_.empty()) open_folders_.pop_back();
}

bool FolderRefreshService::is_open(FolderId id) const {
  return std::find(open_folders_.begin(), open_folders_.end(), id) != open_folders_.end();
}

void FolderRefreshService::leave_out(const std::string& path, LeftOutItem::Reason reason) {
  Categories::log("FolderRefreshService: " + path +
                  " is not taken into the library: " + LeftOutItem::description(reason));
  left_out_.push_back(LeftOutItem{path, reason});
}

bool FolderRefreshService::is_reached_in_place(const std::string& real) const {
  if (!source_real_folder_ || !Categories::is_path_inside(real, *source_real_folder_)) return false;
  // Every folder on the way down from the source's folder must be one the walk enters.
  const std::string& top = *source_real_folder_;
  size_t end = top == "/" ? 0 : top.size();
  while (end < real.size()) {
    end = real.find('/', end + 1);
    if (end == std::string::npos) end = real.size();
    if (!FileExtensions::is_allowed(std::string_view(real).substr(0, end), top)) return false;
  }
  return true;
}

std::optional<std::string> FolderRefreshService::why_not_entered(const Entry& entry,
                                                                 const std::string& full) const {
  const FolderId id(entry.folder_device, entry.folder_inode);
  if (is_open(id)) return "it leads back into a folder being scanned";
  if (entry.is_symbolic_link) {
    const auto real = FileOperations::resolved_path(full);
    if (real && is_reached_in_place(*real))
      return "it leads to a folder the library holds at its own place";
  }
  if (entered_.count(id)) return kEnteredAlready;
  return std::nullopt;
}

void FolderRefreshService::unreadable(const std::string& path) {
  Categories::log("FolderRefreshService: cannot read " + path + "; it is left as it is");
  // A folder gone meanwhile is not something the library leaves out.
  if (FileOperations::item_exists(path))
    left_out_.push_back(LeftOutItem{path, LeftOutItem::Reason::UnreadableFolder});
}

bool FolderRefreshService::is_supported(const std::string& extension) {
  auto found = supported_.find(extension);
  if (found == supported_.end())
    found = supported_.emplace(extension, FileExtensions::is_supported_extension(extension)).first;
  return found->second;
}

FolderRefreshService::KnownTree FolderRefreshService::load_tree(
    const std::shared_ptr<NoteCollection>& node, std::optional<int64_t> level) {
  KnownTree tree;
  if (!context_) return tree;
  auto text = [](const pf::Value& v) { return v.is_string() ? v.as_string() : std::string(); };
  auto integer = [](const pf::Value& v) { return v.is_integer() ? v.as_integer() : int64_t(0); };
  std::vector<platform::store::ManagedObjectID> collections{node->object_id()};
  for (int64_t depth = 0; !collections.empty(); ++depth) {
    const auto folders =
        context_->related_values(collections, "note_collections", {"name", "row_order"});
    const auto notes = context_->related_values(collections, "notes", {"name", "file_ext"});
    // A read the store refuses leaves those collections to be read where the scan meets them.
    if (!folders || !notes) break;
    std::vector<platform::store::ManagedObjectID> below;
    for (size_t i = 0; i < collections.size(); ++i) {
      auto& sub = (*folders)[i];
      auto& own = (*notes)[i];
      // The sub-collections in the order `NoteCollection::children` has them (by row order,
      // equal orders in the relationship's order), then the notes: the scan walks into the
      // sub-collections in that order, and the order of the notes changes nothing it does.
      std::vector<std::pair<int64_t, size_t>> order;
      order.reserve(sub.ids.size());
      for (size_t k = 0; k < sub.ids.size(); ++k)
        order.emplace_back(integer(sub.values[2 * k + 1]), k);
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      auto& known = tree[collections[i].node()];
      known.reserve(sub.ids.size() + own.ids.size());
      for (const auto& [row_order, k] : order) {
        known.push_back(Known{sub.ids[k], false, text(sub.values[2 * k])});
        below.push_back(std::move(sub.ids[k]));
      }
      for (size_t k = 0; k < own.ids.size(); ++k) {
        const std::string extension = text(own.values[2 * k + 1]);
        known.push_back(Known{std::move(own.ids[k]), true, text(own.values[2 * k]) + extension,
                              is_supported(extension)});
      }
    }
    if (level && *level >= 0 && depth >= *level) break;
    collections = std::move(below);
  }
  return tree;
}

template <class Node>
std::shared_ptr<Node> FolderRefreshService::object_of(
    const platform::store::ManagedObjectID& id) const {
  return context_ ? std::dynamic_pointer_cast<Node>(context_->existing_object_with_id(id))
                  : nullptr;
}

std::optional<FolderRefreshService::Listing> FolderRefreshService::listing_of(
    const std::string& path, int64_t depth, bool whole) {
  return ahead_ ? ahead_->listing_of(path, depth, whole) : ListingsAhead::list(path);
}

void FolderRefreshService::traverse(const platform::store::ManagedObjectID& id,
                                    const std::string& path, std::shared_ptr<NoteCollection> node,
                                    std::optional<int64_t> level, int64_t depth) {
  // Listed first: a folder that cannot be read says nothing about what is inside it, so its
  // nodes stay as they are.
  auto listing = listing_of(path, depth, false);
  if (!listing) {
    unreadable(path);
    return;
  }
  const FolderId folder(listing->identity.device, listing->identity.inode);
  if (is_open(folder) || entered_.count(folder)) {
    Categories::log("FolderRefreshService: " + path +
                    " leads into a folder this scan has entered; it is left as it is");
    return;
  }
  enter(folder);
  scanned_folders_.push_back(path);
  Entries& entries = listing->entries;
  // The entries by name, to find each child's.
  std::vector<std::pair<std::string_view, size_t>> by_name;
  by_name.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    by_name.emplace_back(entries[i].name, i);
  std::sort(by_name.begin(), by_name.end());
  auto entry_named = [&](std::string_view name) -> std::optional<size_t> {
    const auto at = std::lower_bound(by_name.begin(), by_name.end(),
                                     std::pair<std::string_view, size_t>(name, 0));
    if (at == by_name.end() || at->first != name) return std::nullopt;
    return at->second;
  };

  // The children as the index holds them: read with the tree, or (a collection the tree does
  // not reach) from the collection's object. The scan walks into the sub-collections in their
  // order.
  std::vector<Known> children;
  if (auto found = known_.find(id.node()); found != known_.end()) {
    children = std::move(found->second);
  } else {
    if (!node) node = object_of<NoteCollection>(id);
    if (!node) return;
    for (const auto& child : node->children())
      children.push_back(Known{child->object_id(), child->is_note(), child->filename(),
                               !child->is_note() || is_supported(child->file_ext().value_or(""))});
  }
  // The entries the index holds a node of, and the children still there.
  std::vector<char> known(entries.size(), 0);
  std::vector<size_t> kept;
  kept.reserve(children.size());
  const std::optional<int64_t> next = level ? std::optional<int64_t>(*level - 1) : std::nullopt;
  for (size_t i = 0; i < children.size(); ++i) {
    const Known& child = children[i];
    const auto index = entry_named(child.filename);
    const Entry* entry = index ? &entries[*index] : nullptr;
    // A note is there while any item stands under its name (a link while the link does,
    // wherever it leads), a collection while a folder (or a link to one) does.
    if (!entry || !entry->reference || !(child.is_note || entry->is_folder)) {
      if (auto gone = object_of<NoteFilesystem>(child.id)) gone->destroy();
      continue;
    }
    kept.push_back(i);
    if (!child.supported) continue;
    known[*index] = 1;
    if (child.is_note || level == 0) continue;
    const std::string full = Categories::appending_path_component(path, child.filename);
    if (const auto why = why_not_entered(*entry, full)) {
      Categories::dlog("FolderRefreshService: " + full + " is not entered: " + *why);
      continue;
    }
    traverse(child.id, full, nullptr, next, depth + 1);
  }
  Listing fresh;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!known[i]) fresh.entries.push_back(std::move(entries[i]));
  // Only a collection that may gain children is needed as an object, and only then the names of
  // the children it keeps.
  if (!fresh.entries.empty()) {
    if (!node) node = object_of<NoteCollection>(id);
    if (node) {
      Siblings siblings;
      for (const size_t i : kept)
        siblings.add(pf::text::downcase(children[i].filename));
      fresh.order = order_of(fresh.entries);
      add_folder(node, path, depth, FileExtensions::FolderFilter(path, source_folder_),
                 std::move(fresh), std::move(siblings));
    }
  }
  leave();
  Database::save_now();
}

void FolderRefreshService::add_folder(const std::shared_ptr<NoteCollection>& node,
                                      const std::string& path, int64_t depth,
                                      const FileExtensions::FolderFilter& filter, Listing listing,
                                      Siblings siblings, const Concerns::FoundParent* outer) {
  Entries& entries = listing.entries;
  Order& sorted = listing.order;
  if (siblings.count == 0)
    siblings.in_order = std::all_of(entries.begin(), entries.end(),
                                    [](const Entry& e) { return pf::text::is_ascii(e.name); });
  else
    siblings.names.reserve(siblings.names.size() + entries.size());

  Concerns::FoundParent place =
      outer ? Concerns::FoundParent(node, *outer) : Concerns::FoundParent(node);
  for (auto& [key, index] : sorted) {
    auto& entry = entries[index];
    const std::string& name = entry.name;
    if (!filter.allows(name)) {
      // A temporary file that a write of ours left when it was cut short goes when met.
      if (pf::FileWriter::is_temporary_name(name))
        pf::FileWriter::remove_if_stale_temporary(Categories::appending_path_component(path, name));
      continue;
    }
    // Only folders and items left out need their full path.
    const auto full_path = [&] { return Categories::appending_path_component(path, name); };
    if (entry.is_folder) {
      const std::string full = full_path();
      if (const auto why = why_not_entered(entry, full)) {
        Categories::log("FolderRefreshService: " + full + " is not entered: " + *why);
        continue;
      }
      // The name check of the index: no sibling of the same file name in any letter case.
      std::string folded = folded_name(name, key);
      if (siblings.has(folded)) {
        leave_out(full, LeftOutItem::Reason::NameCase);
        continue;
      }
      auto collection = NoteCollection::create_for_found_folder(place, name, siblings.count,
                                                                std::move(entry.reference));
      siblings.add(std::move(folded));
      // A new collection comes in whole.
      auto listing = listing_of(full, depth + 1, true);
      if (!listing) {
        unreadable(full);
        continue;
      }
      enter(FolderId(entry.folder_device, entry.folder_inode));
      scanned_folders_.push_back(full);
      add_folder(collection, full, depth + 1, filter.below(name), std::move(*listing), Siblings{},
                 &place);
      leave();
      continue;
    }
    const std::string extension = extension_of(name);
    if (extension.empty() || !is_supported(extension)) continue;
    // Only regular files, links to them and links that lead nowhere (alias notes of a note that
    // is gone) become notes; nothing else with a note's name is ever opened.
    if (entry.is_special) {
      leave_out(full_path(), LeftOutItem::Reason::NotAFile);
      continue;
    }
    // The name check of the index: no sibling of the same file name in any letter case.
    std::string folded = folded_name(name, key);
    const std::string base = name.substr(0, name.size() - extension.size());
    if (!NoteFilesystem::is_acceptable_filename(base) || siblings.has(folded)) {
      leave_out(full_path(), LeftOutItem::Reason::NameCase);
      continue;
    }
    // The entry is there: the note adopts it, and nothing is written if it vanished meanwhile.
    auto note = Note::create_for_found_file(place, base, extension, entry.is_symbolic_link,
                                            siblings.count, std::move(entry.reference));
    siblings.add(std::move(folded));
    if (entry.is_symbolic_link) found_aliases_.push_back(note);
  }
}

void FolderRefreshService::link_aliases() {
  if (found_aliases_.empty()) return;
  const auto sources = CollectionSource::array();
  for (const auto& alias : found_aliases_) {
    const auto real = alias->real_path();
    if (!real) continue;
    for (const auto& source : sources) {
      auto target = std::dynamic_pointer_cast<Note>(
          source->find_node_by_path(Categories::Location(*real)).node);
      if (target && target != alias) alias->set_alias_of(target);
    }
  }
  Database::save_now();
}
