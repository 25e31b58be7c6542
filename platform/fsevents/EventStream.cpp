#include "platform/fsevents/EventStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Log.h"

namespace platform::fsevents {

namespace pf = platform::foundation;
using Clock = std::chrono::steady_clock;

namespace {

const pf::Logger& log() {
  static const pf::Logger logger("fsevents", "EventStream");
  return logger;
}

// Ids increase over the whole process, so that batches of several streams can be ordered.
std::atomic<EventId> g_last_event_id{0};

constexpr uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                               IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                               IN_EXCL_UNLINK;
// On the folders above a root only what changes which folder stands at the root's path matters.
constexpr uint32_t kAncestorMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// One read of the kernel queue is bounded so that a flood cannot hold the event loop for long;
// what is left is read on the next turn.
constexpr size_t kMaxBytesPerTurn = 4u << 20;

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// True when `inner` is `outer` or lies below it, compared by components.
bool is_same_or_below(const std::string& inner, const std::string& outer) {
  if (outer == "/") return !inner.empty() && inner[0] == '/';
  return inner == outer ||
         (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
          inner[outer.size()] == '/');
}

// Without empty and "." components and without a trailing "/"; ".." is left alone, since it
// means something else after a link.
std::string normalised(const std::string& path) {
  std::string out;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string_view part(path.data() + pos, slash - pos);
    if (!part.empty() && part != ".") {
      out += '/';
      out += part;
    }
    pos = slash + 1;
  }
  return out.empty() ? "/" : out;
}

std::string real_path_of(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool present = false;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// What stands at the path, links followed; only a folder counts.
Identity folder_identity(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return {st.st_dev, st.st_ino, true};
}

struct RawEvent {
  int wd;
  uint32_t mask;
  uint32_t cookie;
  std::string name;
};

}  // namespace

std::string describe_flags(EventFlags word) {
  static const std::pair<EventFlags, const char*> kNames[] = {
      {flags::kMustScanSubDirs, "MustScanSubDirs"},
      {flags::kUserDropped, "UserDropped"},
      {flags::kKernelDropped, "KernelDropped"},
      {flags::kEventIdsWrapped, "EventIdsWrapped"},
      {flags::kHistoryDone, "HistoryDone"},
      {flags::kRootChanged, "RootChanged"},
      {flags::kMount, "Mount"},
      {flags::kUnmount, "Unmount"},
      {flags::kItemCreated, "ItemCreated"},
      {flags::kItemRemoved, "ItemRemoved"},
      {flags::kItemInodeMetaMod, "ItemInodeMetaMod"},
      {flags::kItemRenamed, "ItemRenamed"},
      {flags::kItemModified, "ItemModified"},
      {flags::kItemFinderInfoMod, "ItemFinderInfoMod"},
      {flags::kItemChangeOwner, "ItemChangeOwner"},
      {flags::kItemXattrMod, "ItemXattrMod"},
      {flags::kItemIsFile, "ItemIsFile"},
      {flags::kItemIsDir, "ItemIsDir"},
      {flags::kItemIsSymlink, "ItemIsSymlink"},
      {flags::kOwnEvent, "OwnEvent"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if (!(word & bit)) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

struct EventStream::Impl {
  struct Root {
    std::string path;       // as given, normalised
    Identity identity;      // the folder watched at the path (not present: nothing watched)
    int wd = -1;            // its watch in the tree queue
    std::string real_path;  // for refusing links that lead to a folder holding this root
  };
  struct Watch {
    std::string path;
    size_t root;
    Identity identity;
  };
  struct AncestorEntry {
    size_t root;
    std::string child;  // the next component of the root's path
  };
  struct Pending {
    Event event;
    Clock::time_point first_seen;
    size_t root;
  };
  // A folder to watch during a walk.
  struct WalkItem {
    std::string path;
    size_t root;
    bool follow;          // links followed (roots and links themselves)
    bool report_entries;  // its entries are reported as created (a folder that just appeared)
  };

  EventStream* owner = nullptr;
  std::vector<std::string> paths;
  double latency = 0;
  uint32_t cflags = 0;
  Callback callback;
  bool valid = true;
  bool started = false;
  EventId latest = 0;
  int last_watch_error = 0;  // why the last folder could not be watched

  int tree_fd = -1;
  int ancestor_fd = -1;
  QObject* host = nullptr;  // owns the notifiers and the timer, on the stream's thread
  QSocketNotifier* tree_notifier = nullptr;
  QSocketNotifier* ancestor_notifier = nullptr;
  QTimer* timer = nullptr;

  std::vector<Root> roots;
  std::unordered_map<int, Watch> watches;
  std::map<std::string, int> by_path;  // ordered, so a folder's subtree is one range
  std::unordered_map<int, std::vector<AncestorEntry>> ancestors;
  std::unordered_map<uint32_t, std::string> moves;  // rename cookie -> old path

  std::vector<Pending> pending;
  std::unordered_map<std::string, size_t> pending_index;

  // ---- Queues ----------------------------------------------------------------------------------

  void open_queues() {
    host = new QObject;
    tree_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int tree_err = errno;
    ancestor_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int ancestor_err = errno;
    if (tree_fd < 0 || ancestor_fd < 0) {
      const int err = tree_fd < 0 ? tree_err : ancestor_err;
      close_queues();
      throw StreamError(std::string("Cannot watch folders: ") + std::strerror(err));
    }
    tree_notifier = new QSocketNotifier(tree_fd, QSocketNotifier::Read, host);
    QObject::connect(tree_notifier, &QSocketNotifier::activated, host,
                     [this] { on_tree_readable(); });
    ancestor_notifier = new QSocketNotifier(ancestor_fd, QSocketNotifier::Read, host);
    QObject::connect(ancestor_notifier, &QSocketNotifier::activated, host,
                     [this] { on_ancestors_readable(); });
    timer = new QTimer(host);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, host, [this] { deliver(); });
  }

  void close_queues() {
    if (host) {
      // The host may be in the middle of emitting (a callback that stops its stream), so it is
      // disconnected at once and deleted once control is back in the event loop.
      for (QObject* child : host->children()) {
        QObject::disconnect(child, nullptr, host, nullptr);
        if (auto* n = qobject_cast<QSocketNotifier*>(child)) n->setEnabled(false);
        if (auto* t = qobject_cast<QTimer*>(child)) t->stop();
      }
      if (QCoreApplication::instance() && host->thread() == QThread::currentThread())
        host->deleteLater();
      else
        delete host;
      host = nullptr;
      tree_notifier = ancestor_notifier = nullptr;
      timer = nullptr;
    }
    if (tree_fd >= 0) ::close(tree_fd);
    if (ancestor_fd >= 0) ::close(ancestor_fd);
    tree_fd = ancestor_fd = -1;
    watches.clear();
    by_path.clear();
    ancestors.clear();
    moves.clear();
    pending.clear();
    pending_index.clear();
    for (auto& r : roots) {
      r.identity = {};
      r.wd = -1;
    }
  }

  // A fresh tree queue, for starting over after the kernel dropped events.
  void reopen_tree_queue() {
    if (tree_notifier) {
      QObject::disconnect(tree_notifier, nullptr, host, nullptr);
      tree_notifier->setEnabled(false);
      tree_notifier->deleteLater();
      tree_notifier = nullptr;
    }
    if (tree_fd >= 0) ::close(tree_fd);
    watches.clear();
    by_path.clear();
    moves.clear();
    tree_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (tree_fd < 0) {
      log().error(std::string("Cannot watch folders again: ") + std::strerror(errno));
      return;
    }
    tree_notifier = new QSocketNotifier(tree_fd, QSocketNotifier::Read, host);
    QObject::connect(tree_notifier, &QSocketNotifier::activated, host,
                     [this] { on_tree_readable(); });
  }

  // ---- Events waiting for the callback ---------------------------------------------------------

  // Root changes and lost detail are events of their own, never combined with item changes of
  // the same path.
  void enqueue(const std::string& path, EventFlags word, size_t root, bool special = false) {
    std::string key = path;
    if (special) key.push_back('\0');
    if (auto it = pending_index.find(key); it != pending_index.end()) {
      pending[it->second].event.flags |= word;
      return;
    }
    pending_index.emplace(std::move(key), pending.size());
    pending.push_back({Event{path, word, ++g_last_event_id}, Clock::now(), root});
    if (timer && !timer->isActive()) {
      const double ms = std::min(latency * 1000.0, static_cast<double>(INT_MAX));
      timer->start(static_cast<int>(std::lround(ms)));
    }
  }

  bool is_own(const Pending& p, Clock::time_point now) const {
    const double since_seen = std::chrono::duration<double>(now - p.first_seen).count();
    const double within = since_seen + kOwnWriteWindowSeconds;
    // A change of the root itself may come from a move of a folder above it.
    const std::string& limit =
        p.event.has(flags::kRootChanged) ? std::string("/") : roots[p.root].path;
    std::string q = p.event.path;
    for (;;) {
      if (pf::OwnWrites::is_own_write(q, within)) return true;
      if (q.size() <= limit.size() || q == "/") return false;
      q = parent_of(q);
    }
  }

  // Hands the waiting events over. The callback may stop, restart or drop the stream; nothing of
  // the stream is touched after it returns.
  void deliver() {
    if (timer) timer->stop();
    if (pending.empty()) return;
    std::vector<Pending> batch;
    batch.swap(pending);
    pending_index.clear();
    const auto now = Clock::now();
    const bool mark = cflags & create_flags::kMarkSelf;
    const bool ignore = cflags & create_flags::kIgnoreSelf;
    std::vector<Event> events;
    events.reserve(batch.size());
    for (auto& p : batch) {
      if ((mark || ignore) && !p.event.has(flags::kMustScanSubDirs) && is_own(p, now)) {
        if (ignore) continue;
        p.event.flags |= flags::kOwnEvent;
      }
      events.push_back(std::move(p.event));
    }
    if (events.empty()) return;
    for (const auto& e : events)
      latest = std::max(latest, e.id);
    auto keep = owner->shared_from_this();
    Callback call = callback;  // the stream may drop its own copy inside the call
    // Delivery runs from the event loop (a read of the kernel queue, the latency timer): no
    // exception may leave it.
    try {
      call(*owner, events);
    } catch (const std::exception& e) {
      log().error(std::string("A callback failed while handling events: ") + e.what());
    } catch (...) {
      log().error("A callback failed while handling events");
    }
  }

  // ---- Watching folder trees -------------------------------------------------------------------

  bool has_watches_under(const std::string& path) const {
    auto it = by_path.lower_bound(path);
    return it != by_path.end() && is_same_or_below(it->first, path);
  }

  void forget_watch(int wd, bool remove_from_kernel) {
    auto it = watches.find(wd);
    if (it == watches.end()) return;
    if (auto p = by_path.find(it->second.path); p != by_path.end() && p->second == wd)
      by_path.erase(p);
    if (remove_from_kernel) ::inotify_rm_watch(tree_fd, wd);
    watches.erase(it);
  }

  // Stops watching a folder and everything watched below it (moved out, removed, replaced).
  void remove_subtree(const std::string& path) {
    std::vector<int> doomed;
    for (auto it = by_path.lower_bound(path);
         it != by_path.end() && is_same_or_below(it->first, path); ++it)
      doomed.push_back(it->second);
    for (int wd : doomed)
      forget_watch(wd, true);
  }

  // A watched folder moved within the trees: its watches stay and take the new paths.
  void rename_subtree(const std::string& from, const std::string& to, size_t root) {
    remove_subtree(to);  // whatever the move replaced
    std::vector<std::pair<std::string, int>> moved;
    for (auto it = by_path.lower_bound(from);
         it != by_path.end() && is_same_or_below(it->first, from); ++it)
      moved.emplace_back(it->first, it->second);
    for (const auto& [old_path, wd] : moved) {
      by_path.erase(old_path);
      const std::string new_path = to + old_path.substr(from.size());
      auto& w = watches[wd];
      w.path = new_path;
      w.root = root;
      by_path[new_path] = wd;
    }
  }

  bool leads_to_a_root(const std::string& link) const {
    const std::string target = real_path_of(link);
    if (target.empty()) return true;  // gone or looping: nothing to follow
    for (const auto& r : roots)
      if (!r.real_path.empty() && is_same_or_below(r.real_path, target)) return true;
    return false;
  }

  enum class AddResult { Added, Skipped, Failed };

  // A folder that could not be watched, for the walk's caller to report.
  struct WatchFailure {
    std::string path;
    size_t root;
    int error;
  };

  // Records the watch the kernel gave (or refused) for a folder; `identity` is the folder's.
  // Failures go to `deferred` when given (a walk on several threads), else are reported at once.
  AddResult add_watch(int wd, int err, const std::string& path, size_t root,
                      const std::optional<Identity>& identity, bool& out_of_space,
                      std::vector<WatchFailure>* deferred) {
    if (wd < 0) {
      if (err == ENOENT || err == ENOTDIR || err == ELOOP) return AddResult::Skipped;
      last_watch_error = err;
      if (err == ENOSPC) out_of_space = true;
      if (deferred)
        deferred->push_back({path, root, err});
      else
        report_watch_failure({path, root, err});
      return AddResult::Failed;
    }
    if (watches.count(wd)) return AddResult::Skipped;  // this folder is watched already
    if (auto stale = by_path.find(path); stale != by_path.end()) forget_watch(stale->second, true);
    watches[wd] = {path, root, identity ? *identity : folder_identity(path)};
    by_path[path] = wd;
    return AddResult::Added;
  }

  void report_watch_failure(const WatchFailure& failure) {
    log().error(std::string("Cannot watch a folder: ") + std::strerror(failure.error),
                failure.path);
    // Changes below it will not be reported: the caller must look for itself.
    enqueue(failure.path, flags::kMustScanSubDirs | flags::kUserDropped, failure.root, true);
  }

  // Watches one folder of a walk and lists what to walk next: its folders and its links to
  // folders. The folder is opened once: its identity and its entries come from the open folder,
  // and only the entries that are folders or links get a path of their own (unless the entries
  // are reported). With `shared` (a walk on several threads) the watch tables are changed under
  // it and failures go to `deferred`; the entries of a folder that just appeared are reported
  // only by a walk on one thread.
  void visit(const WalkItem& item, std::vector<WalkItem>& found_folders,
             std::vector<WalkItem>& found_links, bool& out_of_space, std::mutex* shared = nullptr,
             std::vector<WatchFailure>* deferred = nullptr) {
    const int folder = ::open(item.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::optional<Identity> identity;
    struct stat st;
    if (folder >= 0 && ::fstat(folder, &st) == 0) identity = Identity{st.st_dev, st.st_ino, true};
    const int wd = ::inotify_add_watch(tree_fd, item.path.c_str(),
                                       kTreeMask | (item.follow ? 0u : IN_DONT_FOLLOW));
    const int err = errno;
    AddResult added;
    {
      std::unique_lock<std::mutex> lock;
      if (shared) lock = std::unique_lock(*shared);
      added = add_watch(wd, err, item.path, item.root, identity, out_of_space, deferred);
      // A root lying inside another root is watched once, as part of the outer tree.
      if (item.path == roots[item.root].path && by_path.count(item.path))
        roots[item.root].wd = by_path[item.path];
    }
    DIR* dir = added == AddResult::Added && folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!dir) {
      if (folder >= 0) ::close(folder);
      return;
    }
    while (dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN) {
        struct stat lst;
        if (::fstatat(folder, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(lst.st_mode) ? DT_DIR : S_ISLNK(lst.st_mode) ? DT_LNK : DT_REG;
      }
      EventFlags kind = flags::kItemIsFile;
      if (type == DT_DIR) {
        kind = flags::kItemIsDir;
        found_folders.push_back(
            {join(item.path, std::string(name)), item.root, false, item.report_entries});
      } else if (type == DT_LNK) {
        kind = flags::kItemIsSymlink;
        struct stat target;
        if (::fstatat(folder, e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode))
          found_links.push_back({join(item.path, std::string(name)), item.root, true, false});
      }
      if (item.report_entries && !shared)
        enqueue(join(item.path, std::string(name)), flags::kItemCreated | kind, item.root);
    }
    ::closedir(dir);  // closes `folder` too
  }

  // Watches folders breadth first, real folders before links, so that a folder reachable both
  // ways is watched under its real path and a link back into the tree adds nothing.
  void walk(std::deque<WalkItem> folders, std::deque<WalkItem> links = {}) {
    bool out_of_space = false;
    std::vector<WalkItem> found_folders, found_links;
    while (!out_of_space && (!folders.empty() || !links.empty())) {
      WalkItem item;
      if (!folders.empty()) {
        item = std::move(folders.front());
        folders.pop_front();
      } else {
        item = std::move(links.front());
        links.pop_front();
        if (leads_to_a_root(item.path)) continue;
      }
      found_folders.clear();
      found_links.clear();
      visit(item, found_folders, found_links, out_of_space);
      for (auto& f : found_folders)
        folders.push_back(std::move(f));
      for (auto& l : found_links)
        links.push_back(std::move(l));
    }
  }

  // The first walk of the roots' trees: the roots themselves first, then their real folders on a
  // few threads (each folder watched and listed by whichever takes it), then the links found, in
  // the order of their paths, as `walk` takes links. The entries are not reported.
  void walk_trees(const std::vector<WalkItem>& tops) {
    bool out_of_space = false;
    std::deque<WalkItem> folders;
    std::vector<WalkItem> links;
    for (const auto& top : tops) {
      std::vector<WalkItem> found_folders;
      visit(top, found_folders, links, out_of_space);
      for (auto& f : found_folders)
        folders.push_back(std::move(f));
    }
    std::mutex mutex;
    std::condition_variable more;
    size_t busy = 0;
    std::vector<WatchFailure> failures;
    auto work = [&] {
      std::unique_lock lock(mutex);
      for (;;) {
        more.wait(lock, [&] { return out_of_space || !folders.empty() || busy == 0; });
        if (out_of_space || folders.empty()) return;
        WalkItem item = std::move(folders.front());
        folders.pop_front();
        ++busy;
        lock.unlock();
        std::vector<WalkItem> found_folders, found_links;
        bool full = false;
        visit(item, found_folders, found_links, full, &mutex, &failures);
        lock.lock();
        out_of_space = out_of_space || full;
        for (auto& f : found_folders)
          folders.push_back(std::move(f));
        for (auto& l : found_links)
          links.push_back(std::move(l));
        --busy;
        more.notify_all();
      }
    };
    std::vector<std::thread> threads;
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    if (!out_of_space && folders.size() > 1) {
      for (unsigned i = 0; i < std::min(3u, cores - 1); ++i) {
        try {
          threads.emplace_back(work);
        } catch (const std::system_error&) {
          break;  // the walk goes on with fewer threads
        }
      }
    }
    work();
    for (auto& t : threads)
      t.join();
    for (const auto& failure : failures)
      report_watch_failure(failure);
    if (out_of_space) return;
    std::sort(links.begin(), links.end(),
              [](const WalkItem& a, const WalkItem& b) { return a.path < b.path; });
    walk({}, std::deque<WalkItem>(links.begin(), links.end()));
  }

  // ---- Roots and the folders above them --------------------------------------------------------

  void watch_ancestors(size_t index) {
    std::set<int> touched;
    for (auto& [wd, entries] : ancestors) {
      std::erase_if(entries, [&](const AncestorEntry& e) { return e.root == index; });
      touched.insert(wd);
    }
    const std::string& path = roots[index].path;
    std::string folder = "/";
    size_t pos = 1;
    while (pos < path.size()) {
      size_t slash = path.find('/', pos);
      if (slash == std::string::npos) slash = path.size();
      const std::string child = path.substr(pos, slash - pos);
      pos = slash + 1;
      if (child.empty()) continue;
      const int wd = ::inotify_add_watch(ancestor_fd, folder.c_str(), kAncestorMask);
      if (wd < 0) break;  // the folder is gone: its own parent's watch sees it come back
      ancestors[wd].push_back({index, child});
      const std::string next = join(folder, child);
      if (!folder_identity(next).present) break;  // watched from here until it appears
      folder = next;
    }
    for (int wd : touched) {
      auto it = ancestors.find(wd);
      if (it != ancestors.end() && it->second.empty()) {
        ::inotify_rm_watch(ancestor_fd, wd);
        ancestors.erase(it);
      }
    }
  }

  void unwatch_root_tree(size_t index) {
    std::vector<int> doomed;
    for (const auto& [wd, w] : watches)
      if (w.root == index) doomed.push_back(wd);
    for (int wd : doomed)
      forget_watch(wd, true);
    roots[index].identity = {};
    roots[index].wd = -1;
  }

  void watch_root_tree(size_t index, const Identity& now) {
    roots[index].identity = now;
    roots[index].real_path = real_path_of(roots[index].path);
    walk({{roots[index].path, index, true, false}});
  }

  // Looks again at what stands at a root's path. When it is no longer the folder being watched,
  // the old tree is let go, the new one (if any) watched, and one root-changed event reported.
  void resolve_root(size_t index) {
    watch_ancestors(index);
    const Identity now = folder_identity(roots[index].path);
    const Identity before = roots[index].identity;
    if (now == before && (!now.present || watches.count(roots[index].wd))) return;
    unwatch_root_tree(index);
    if (now.present) watch_root_tree(index, now);
    if (now != before && (cflags & create_flags::kWatchRoot))
      enqueue(roots[index].path, flags::kRootChanged, index, true);
  }

  // ---- Reading the kernel queues ---------------------------------------------------------------

  // Reads what the queue holds (up to a bound); `drained` tells whether it was emptied.
  static std::vector<RawEvent> read_queue(int fd, bool& drained) {
    std::vector<RawEvent> out;
    alignas(inotify_event) char buf[64 * 1024];
    size_t total = 0;
    drained = false;
    while (total < kMaxBytesPerTurn) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN)
          drained = true;
        else
          log().error(std::string("Cannot read file-system events: ") + std::strerror(errno));
        break;
      }
      if (n == 0) {
        drained = true;
        break;
      }
      total += static_cast<size_t>(n);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        out.push_back({e->wd, e->mask, e->cookie, e->len ? std::string(e->name) : std::string()});
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return out;
  }

  EventFlags kind_of(const std::string& path, uint32_t mask) const {
    if (mask & IN_ISDIR) return flags::kItemIsDir;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return flags::kItemIsFile;  // gone: nothing to ask
    struct stat lst;
    if (::lstat(path.c_str(), &lst) == 0) {
      if (S_ISLNK(lst.st_mode)) return flags::kItemIsSymlink;
      if (S_ISDIR(lst.st_mode)) return flags::kItemIsDir;
    }
    return flags::kItemIsFile;
  }

  bool is_link_to_folder(const std::string& path) const {
    struct stat lst, st;
    return ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) &&
           ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  void handle_tree_event(const RawEvent& raw, std::set<size_t>& roots_to_resolve) {
    if (raw.mask & IN_IGNORED) {
      // The kernel let the watch go (its folder was deleted or its file system unmounted).
      auto it = watches.find(raw.wd);
      if (it == watches.end()) return;
      const size_t root = it->second.root;
      const bool was_root = roots[root].wd == raw.wd;
      forget_watch(raw.wd, false);
      if (was_root) roots_to_resolve.insert(root);
      return;
    }
    auto it = watches.find(raw.wd);
    if (it == watches.end()) return;  // a watch already let go
    const Watch w = it->second;
    const bool on_root = roots[w.root].wd == raw.wd;

    if (raw.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      if (on_root) {
        roots_to_resolve.insert(w.root);
      } else if ((raw.mask & IN_MOVE_SELF) && folder_identity(w.path) != w.identity) {
        // Moved where its parent's events did not follow it (a link's target moved away).
        remove_subtree(w.path);
      }
      return;
    }
    if (raw.name.empty()) {
      // A folder's own changes are reported by its parent's watch, except for a root's.
      if (on_root && (raw.mask & IN_ATTRIB))
        enqueue(w.path, flags::kItemInodeMetaMod | flags::kItemIsDir, w.root);
      return;
    }

    const std::string path = join(w.path, raw.name);
    const EventFlags kind = kind_of(path, raw.mask);
    if (raw.mask & IN_CREATE) {
      enqueue(path, flags::kItemCreated | kind, w.root);
      if (raw.mask & IN_ISDIR)
        walk({{path, w.root, false, true}});
      else if (kind == flags::kItemIsSymlink && is_link_to_folder(path))
        walk_link(path, w.root);
    }
    if (raw.mask & IN_DELETE) {
      enqueue(path, flags::kItemRemoved | kind, w.root);
      remove_subtree(path);
    }
    if (raw.mask & IN_MODIFY) enqueue(path, flags::kItemModified | kind, w.root);
    if (raw.mask & IN_ATTRIB) enqueue(path, flags::kItemInodeMetaMod | kind, w.root);
    if (raw.mask & IN_MOVED_FROM) {
      enqueue(path, flags::kItemRenamed | kind, w.root);
      moves[raw.cookie] = path;
    }
    if (raw.mask & IN_MOVED_TO) {
      enqueue(path, flags::kItemRenamed | kind, w.root);
      auto from = moves.find(raw.cookie);
      if (from != moves.end() && has_watches_under(from->second)) {
        rename_subtree(from->second, path, w.root);
      } else {
        remove_subtree(path);  // whatever the move replaced
        if (raw.mask & IN_ISDIR)
          walk({{path, w.root, false, false}});
        else if (is_link_to_folder(path))
          walk_link(path, w.root);
      }
      if (from != moves.end()) moves.erase(from);
    }
  }

  void walk_link(const std::string& path, size_t root) {
    if (leads_to_a_root(path)) return;
    walk({{path, root, true, false}});
  }

  void after_overflow() {
    log().error("File-system events were lost; watching the folders again");
    reopen_tree_queue();
    for (size_t i = 0; i < roots.size(); ++i) {
      const Identity before = roots[i].identity;
      roots[i].identity = {};
      roots[i].wd = -1;
      watch_ancestors(i);
      const Identity now = folder_identity(roots[i].path);
      if (now != before && (cflags & create_flags::kWatchRoot))
        enqueue(roots[i].path, flags::kRootChanged, i, true);
      if (!now.present) continue;
      watch_root_tree(i, now);
      enqueue(roots[i].path, flags::kMustScanSubDirs | flags::kKernelDropped, i, true);
    }
  }

  void on_tree_readable() {
    if (tree_fd < 0) return;
    bool drained = false;
    const auto raws = read_queue(tree_fd, drained);
    bool overflow = false;
    std::set<size_t> roots_to_resolve;
    for (const auto& raw : raws) {
      if (raw.mask & IN_Q_OVERFLOW) {
        overflow = true;
        continue;
      }
      if (!overflow) handle_tree_event(raw, roots_to_resolve);
    }
    if (overflow) {
      after_overflow();
    } else {
      if (drained) {
        // A move whose other half never came left the trees.
        for (const auto& [cookie, old_path] : moves)
          remove_subtree(old_path);
        moves.clear();
      }
      for (size_t index : roots_to_resolve)
        resolve_root(index);
    }
    if (latency <= 0) deliver();  // the last thing: the callback may drop the stream
  }

  void on_ancestors_readable() {
    if (ancestor_fd < 0) return;
    bool drained = false;
    const auto raws = read_queue(ancestor_fd, drained);
    std::set<size_t> roots_to_resolve;
    for (const auto& raw : raws) {
      if (raw.mask & IN_Q_OVERFLOW) {
        for (size_t i = 0; i < roots.size(); ++i)
          roots_to_resolve.insert(i);
        continue;
      }
      auto it = ancestors.find(raw.wd);
      if (it == ancestors.end()) continue;
      const bool self = raw.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF);
      for (const auto& entry : it->second)
        if (self || entry.child == raw.name) roots_to_resolve.insert(entry.root);
      if (raw.mask & IN_IGNORED) ancestors.erase(it);
    }
    for (size_t index : roots_to_resolve)
      resolve_root(index);
    if (latency <= 0) deliver();
  }
};

// ---- EventStream
// ---------------------------------------------------------------------------------

EventStream::EventStream() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
}

EventStream::~EventStream() {
  invalidate();
}

std::shared_ptr<EventStream> EventStream::create(std::vector<std::string> paths,
                                                 double latency_seconds, std::uint32_t create_flags,
                                                 Callback callback) {
  if (paths.empty()) throw StreamError("An event stream needs at least one folder to watch");
  if (!callback) throw StreamError("An event stream needs a callback");
  for (auto& p : paths) {
    if (p.empty() || p[0] != '/')
      throw StreamError("An event stream watches absolute paths only: \"" + p + "\"");
    p = normalised(p);
  }
  std::shared_ptr<EventStream> stream(new EventStream());
  auto& impl = *stream->impl_;
  impl.paths = std::move(paths);
  impl.latency = std::isfinite(latency_seconds) && latency_seconds > 0 ? latency_seconds : 0.0;
  impl.cflags = create_flags;
  impl.callback = std::move(callback);
  for (const auto& p : impl.paths)
    impl.roots.push_back({p, {}, -1, {}});
  return stream;
}

void EventStream::start() {
  auto& impl = *impl_;
  if (!impl.valid) throw StreamError("The event stream was invalidated");
  if (impl.started) return;
  if (!QCoreApplication::instance() || !QThread::currentThread()->eventDispatcher())
    throw StreamError("An event stream needs a thread with an event loop");
  impl.open_queues();
  impl.started = true;
  // Every root's real folders first, then the links of all of them (see `walk_trees`).
  std::vector<Impl::WalkItem> folders;
  for (size_t i = 0; i < impl.roots.size(); ++i) {
    impl.watch_ancestors(i);
    impl.roots[i].real_path = real_path_of(impl.roots[i].path);
    const Identity now = folder_identity(impl.roots[i].path);
    impl.roots[i].identity = now;
    if (now.present) folders.push_back({impl.roots[i].path, i, true, false});
  }
  impl.walk_trees(folders);
  for (size_t i = 0; i < impl.roots.size(); ++i) {
    if (!impl.roots[i].identity.present || impl.watches.count(impl.roots[i].wd)) continue;
    const std::string path = impl.roots[i].path;
    const int err = impl.last_watch_error;
    stop();
    throw StreamError("Cannot watch the folder " + path + ": " + std::strerror(err));
  }
}

void EventStream::stop() {
  auto& impl = *impl_;
  if (!impl.started) return;
  impl.started = false;
  impl.close_queues();
}

void EventStream::invalidate() {
  stop();
  impl_->valid = false;
}

void EventStream::flush() {
  impl_->deliver();
}

bool EventStream::is_started() const {
  return impl_->started;
}
bool EventStream::is_valid() const {
  return impl_->valid;
}
const std::vector<std::string>& EventStream::paths() const {
  return impl_->paths;
}
double EventStream::latency() const {
  return impl_->latency;
}
std::uint32_t EventStream::create_flags() const {
  return impl_->cflags;
}
EventId EventStream::latest_event_id() const {
  return impl_->latest;
}

std::vector<std::string> EventStream::watched_folders() const {
  std::vector<std::string> out;
  out.reserve(impl_->by_path.size());
  for (const auto& [path, wd] : impl_->by_path)
    out.push_back(path);
  return out;
}

bool EventStream::is_idle() const {
  return impl_->pending.empty() && !(impl_->timer && impl_->timer->isActive());
}

}  // namespace platform::fsevents
