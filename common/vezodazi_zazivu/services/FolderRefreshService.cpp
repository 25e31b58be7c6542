#include "common/vezodazi_zazivu/services/FolderRefreshService.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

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

// Whether a known child is still there, as its folder's listing has it: a note while any item
// stands under its name (a link while the link does, wherever it leads), a collection while a
// folder (or a link to one) does.
bool is_there(const NodePtr& child, const Entry* entry) {
  if (!entry || !entry->reference) return false;
  return child->is_note() || entry->is_folder;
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

// Examines folders ahead, on a few threads of the scan's own, while the scan creates the nodes of
// the folders before them. The threads are started by the scan when it first meets new folders
// (so they act with its credentials) and end with it. Whoever comes to a folder first examines
// it: when the scan needs a listing no thread has started on, it examines the folder itself, so
// it never waits for queued work.
class FolderRefreshService::ListingsAhead {
 public:
  using Listing = std::optional<FolderRefreshService::Listing>;
  struct Job {
    std::string path;
    std::atomic<bool> claimed{false};
    std::promise<Listing> promise;
  };

  ListingsAhead() {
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
  ~ListingsAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
      t.join();
  }

  // Queues the folders of one collection, in the order the scan takes them. The scan walks
  // depth first, so it needs them before anything queued earlier (the folders after their
  // collection's): they go to the front.
  std::vector<std::shared_ptr<Job>> ahead(std::vector<std::string> paths) {
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.reserve(paths.size());
    for (auto& path : paths) {
      auto job = std::make_shared<Job>();
      job->path = std::move(path);
      jobs.push_back(std::move(job));
    }
    {
      std::lock_guard lock(mutex_);
      queue_.insert(queue_.begin(), jobs.begin(), jobs.end());
    }
    // One wake-up for the lot: a thread that finds more work goes on without waiting.
    if (jobs.size() == 1)
      wake_.notify_one();
    else if (!jobs.empty())
      wake_.notify_all();
    return jobs;
  }

  // The folder's listing, in the order the scan takes its entries.
  static Listing list(const std::string& path) {
    auto entries = FileOperations::examine_folder(path);
    if (!entries) return std::nullopt;
    Order order = order_of(*entries);
    return FolderRefreshService::Listing{std::move(*entries), std::move(order)};
  }

  static Listing take(Job& job, std::future<Listing>& result) {
    if (!job.claimed.exchange(true)) return list(job.path);
    return result.get();
  }

 private:
  void work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      if (job->claimed.exchange(true)) continue;
      try {
        job->promise.set_value(list(job->path));
      } catch (...) {
        job->promise.set_exception(std::current_exception());
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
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
  traverse(node, level);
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

void FolderRefreshService::traverse(const std::shared_ptr<NoteCollection>& node,
                                    std::optional<int64_t> level) {
  const auto path = node->absolute_path();
  if (!path) return;
  // Listed first: a folder that cannot be read says nothing about what is inside it, so its
  // nodes stay as they are.
  FileOperations::FolderIdentity identity;
  auto listing = FileOperations::examine_folder(*path, &identity);
  if (!listing) {
    unreadable(*path);
    return;
  }
  const FolderId id(identity.device, identity.inode);
  if (is_open(id) || entered_.count(id)) {
    Categories::log("FolderRefreshService: " + *path +
                    " leads into a folder this scan has entered; it is left as it is");
    return;
  }
  enter(id);
  scanned_folders_.push_back(*path);
  std::unordered_map<std::string_view, const Entry*> by_name;
  by_name.reserve(listing->size());
  for (const auto& entry : *listing)
    by_name.emplace(entry.name, &entry);

  std::unordered_set<std::string> known;
  Siblings siblings;
  const std::optional<int64_t> next = level ? std::optional<int64_t>(*level - 1) : std::nullopt;
  for (const auto& child : node->children()) {
    const std::string filename = child->filename();
    const auto found = by_name.find(filename);
    const Entry* entry = found == by_name.end() ? nullptr : found->second;
    if (!is_there(child, entry)) {
      child->destroy();
      continue;
    }
    siblings.names.insert(pf::text::downcase(filename));
    ++siblings.count;
    if (child->is_note() && !FileExtensions::is_supported_extension(child->file_ext().value_or("")))
      continue;
    known.insert(filename);
    auto sub = std::dynamic_pointer_cast<NoteCollection>(child);
    if (!sub || level == 0) continue;
    const std::string full = Categories::appending_path_component(*path, filename);
    if (const auto why = why_not_entered(*entry, full)) {
      Categories::dlog("FolderRefreshService: " + full + " is not entered: " + *why);
      continue;
    }
    traverse(sub, next);
  }
  Listing fresh;
  for (auto& entry : *listing)
    if (!known.count(entry.name)) fresh.entries.push_back(std::move(entry));
  fresh.order = order_of(fresh.entries);
  add_folder(node, *path, std::move(fresh), std::move(siblings));
  leave();
  Database::save_now();
}

void FolderRefreshService::add_folder(const std::shared_ptr<NoteCollection>& node,
                                      const std::string& path, Listing listing,
                                      Siblings siblings) {
  Entries& entries = listing.entries;
  Order& sorted = listing.order;
  siblings.names.reserve(siblings.names.size() + entries.size());

  const FileExtensions::FolderFilter filter(path, source_folder_);
  Concerns::FoundParent place(node);
  // The folders that may come in are listed ahead, in parallel.
  std::vector<std::pair<std::shared_ptr<ListingsAhead::Job>, std::future<ListingsAhead::Listing>>>
      ahead(entries.size());
  std::vector<std::optional<std::string>> not_entered(entries.size());
  std::vector<size_t> listed;
  std::vector<std::string> paths;
  for (const auto& [key, i] : sorted) {
    if (!entries[i].is_folder || !filter.allows(entries[i].name)) continue;
    std::string full = Categories::appending_path_component(path, entries[i].name);
    not_entered[i] = why_not_entered(entries[i], full);
    if (not_entered[i]) continue;
    listed.push_back(i);
    paths.push_back(std::move(full));
  }
  if (!paths.empty()) {
    if (!ahead_) ahead_ = std::make_unique<ListingsAhead>();
    auto jobs = ahead_->ahead(std::move(paths));
    for (size_t k = 0; k < jobs.size(); ++k) {
      auto& slot = ahead[listed[k]];
      slot.second = jobs[k]->promise.get_future();
      slot.first = std::move(jobs[k]);
    }
  }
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
      const std::string full = ahead[index].first ? ahead[index].first->path : full_path();
      // Listed ahead before the folders in front of it were entered, which may have reached it.
      if (!not_entered[index] && entered_.count(FolderId(entry.folder_device, entry.folder_inode)))
        not_entered[index] = kEnteredAlready;
      if (not_entered[index]) {
        Categories::log("FolderRefreshService: " + full +
                        " is not entered: " + *not_entered[index]);
        continue;
      }
      // The name check of the index: no sibling of the same file name in any letter case.
      std::string folded = folded_name(name, key);
      if (siblings.names.count(folded)) {
        leave_out(full, LeftOutItem::Reason::NameCase);
        continue;
      }
      auto collection = NoteCollection::create_for_found_folder(place, name, siblings.count,
                                                                std::move(entry.reference));
      siblings.names.insert(std::move(folded));
      ++siblings.count;
      // A new collection comes in whole.
      auto listing = ahead[index].first
                         ? ListingsAhead::take(*ahead[index].first, ahead[index].second)
                         : ListingsAhead::list(full);
      if (!listing) {
        unreadable(full);
        continue;
      }
      enter(FolderId(entry.folder_device, entry.folder_inode));
      scanned_folders_.push_back(full);
      add_folder(collection, full, std::move(*listing), Siblings{});
      leave();
      continue;
    }
    const std::string extension = extension_of(name);
    if (extension.empty() || !FileExtensions::is_supported_extension(extension)) continue;
    // Only regular files, links to them and links that lead nowhere (alias notes of a note that
    // is gone) become notes; nothing else with a note's name is ever opened.
    if (entry.is_special) {
      leave_out(full_path(), LeftOutItem::Reason::NotAFile);
      continue;
    }
    // The name check of the index: no sibling of the same file name in any letter case.
    std::string folded = folded_name(name, key);
    const std::string base = name.substr(0, name.size() - extension.size());
    if (!NoteFilesystem::is_acceptable_filename(base) || siblings.names.count(folded)) {
      leave_out(full_path(), LeftOutItem::Reason::NameCase);
      continue;
    }
    // The entry is there: the note adopts it, and nothing is written if it vanished meanwhile.
    auto note = Note::create_for_found_file(place, base, extension, entry.is_symbolic_link,
                                            siblings.count, std::move(entry.reference));
    siblings.names.insert(std::move(folded));
    ++siblings.count;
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
