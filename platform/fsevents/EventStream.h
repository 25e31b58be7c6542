#pragma once
// File-system event streams on Linux inotify.
//
// A stream watches one or more folder trees by path and reports what changed in them as events:
// an item's path, a 32-bit flag word and an increasing event id. Events are collected while the
// latency runs and handed to the callback as one batch, in the order they were first seen; several
// changes of one path within a batch come as one event whose flags combine them (a file made and
// deleted within one latency period reports created and removed together). A latency of 0 hands
// every read of the kernel queue over at once.
//
// Folders are watched recursively: a folder that appears is watched (its entries found at that
// moment are reported as created, since they may have been made before the watch existed), a
// folder that goes away or is moved out stops being watched, and a folder moved within the tree
// keeps its watch under its new path. A symbolic link to a folder is followed, so the folder's
// items are reported under the link's path, but a folder is never watched twice: a link to a
// folder that is already watched (a loop, or a second way into the tree) adds nothing, and a link
// to a folder that holds a watched root is not followed at all. Real folders are watched before
// links, so items are reported under their real paths wherever they can be.
//
// The watched paths themselves are followed as paths: when a root, or a folder on its path, is
// moved, renamed or removed, the stream reports one root-changed event for the root path and
// watches whatever stands at that path from then on (nothing until it comes back, then the new
// folder, with another root-changed event). When the kernel's queue overflows, detail is lost:
// the stream rebuilds its watches and reports must-scan-subdirs for every root.
//
// Changes the application makes itself through the file layer (pf::FileWriter, pf::FileOperations
// record them in pf::OwnWrites) are marked as own events: an event is own when its path, or a
// folder above it up to the root, was recorded within `kOwnWriteWindowSeconds` before the change
// was first seen, or at any time after it until the batch is handed over.
//
// Threads: `start` must run on a thread with a Qt event loop (the main thread in the
// application); the stream reads the kernel queue and calls the callback there, one batch at a
// time. A stream belongs to that thread. An idle stream costs nothing: no timer runs and nothing
// is polled until the kernel reports a change.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::fsevents {

using EventId = std::uint64_t;
using EventFlags = std::uint32_t;

// The bits of an event's flag word. Their values are fixed: callers test and log the word.
namespace flags {
inline constexpr EventFlags kNone = 0x0;             // a change without detail
inline constexpr EventFlags kMustScanSubDirs = 0x1;  // detail was lost: scan the tree again
inline constexpr EventFlags kUserDropped = 0x2;      // lost in this process (a folder unwatched)
inline constexpr EventFlags kKernelDropped = 0x4;    // lost in the kernel (queue overflow)
inline constexpr EventFlags kEventIdsWrapped = 0x8;  // never set: ids are 64-bit
inline constexpr EventFlags kHistoryDone = 0x10;     // never set: streams start "since now"
inline constexpr EventFlags kRootChanged = 0x20;     // the root, or a folder on its path, changed
inline constexpr EventFlags kMount = 0x40;           // never set
inline constexpr EventFlags kUnmount = 0x80;         // never set
inline constexpr EventFlags kItemCreated = 0x100;    // item created
inline constexpr EventFlags kItemRemoved = 0x200;    // item removed
inline constexpr EventFlags kItemInodeMetaMod = 0x400;    // permissions, times, owner, attributes
inline constexpr EventFlags kItemRenamed = 0x800;         // renamed: both the old and the new path
inline constexpr EventFlags kItemModified = 0x1000;       // content written
inline constexpr EventFlags kItemFinderInfoMod = 0x2000;  // never set
inline constexpr EventFlags kItemChangeOwner = 0x4000;    // never set (owner changes are meta)
inline constexpr EventFlags kItemXattrMod = 0x8000;       // never set (attributes are meta)
inline constexpr EventFlags kItemIsFile = 0x10000;
inline constexpr EventFlags kItemIsDir = 0x20000;
inline constexpr EventFlags kItemIsSymlink = 0x40000;
inline constexpr EventFlags kOwnEvent = 0x80000;  // caused by this application
}  // namespace flags

// What a stream is asked to do, as bits; other bits are accepted and ignored (events are always
// reported per item, and paths are always plain strings).
namespace create_flags {
inline constexpr std::uint32_t kNone = 0x0;
inline constexpr std::uint32_t kWatchRoot = 0x4;    // report root-changed events
inline constexpr std::uint32_t kIgnoreSelf = 0x8;   // drop own events
inline constexpr std::uint32_t kFileEvents = 0x10;  // per-item events (always so here)
inline constexpr std::uint32_t kMarkSelf = 0x20;    // mark own events with flags::kOwnEvent
}  // namespace create_flags

// How long before a change a recorded own write still explains it: the writer records after
// finishing, and the stream may read the kernel queue only once the event loop is back.
inline constexpr double kOwnWriteWindowSeconds = 2.0;

// The item's kind (file, folder, link) is looked up when the change is read; an item that is
// already gone is a folder when the kernel says so, else a file.
struct Event {
  std::string path;  // absolute; under the root path as it was given
  EventFlags flags = flags::kNone;
  EventId id = 0;  // increasing over the process; a combined event keeps its first id

  bool has(EventFlags bits) const { return (flags & bits) != 0; }
  friend bool operator==(const Event&, const Event&) = default;
};

// The names of the bits set in a flag word, in bit order, joined by ", " (for logs and tests).
std::string describe_flags(EventFlags word);

class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventStream : public std::enable_shared_from_this<EventStream> {
 public:
  using Callback = std::function<void(EventStream& stream, const std::vector<Event>& events)>;

  // A stream over absolute folder paths (a trailing "/" is dropped); a negative latency counts
  // as 0. Throws StreamError when there is no path, a path is not absolute, or the callback is
  // empty. Nothing is watched before `start`.
  static std::shared_ptr<EventStream> create(std::vector<std::string> paths, double latency_seconds,
                                             std::uint32_t create_flags, Callback callback);

  // Starts watching "since now" (nothing that happened before is reported). A root that does not
  // exist yet is waited for. Throws StreamError when the stream was invalidated, the thread has
  // no event loop, the kernel refuses a queue (too many open), or an existing root cannot be
  // watched; the stream is then stopped. Starting a started stream does nothing.
  void start();
  // Stops watching; events not yet handed over are dropped, and changes made while stopped are
  // never reported. The stream may be started again. Safe inside the callback (the batch being
  // handed over has already been given to it).
  void stop();
  // Stops for good: `start` fails afterwards. The destructor does the same.
  void invalidate();
  // Hands the events collected so far to the callback now instead of when the latency runs out.
  void flush();

  bool is_started() const;
  bool is_valid() const;
  const std::vector<std::string>& paths() const;
  double latency() const;
  std::uint32_t create_flags() const;
  // The id of the last event handed over (0 before the first).
  EventId latest_event_id() const;

  // For diagnostics and tests: the folders watched now, sorted; and whether the stream is idle
  // (no events waiting, no timer armed).
  std::vector<std::string> watched_folders() const;
  bool is_idle() const;

  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  struct Impl;

 private:
  EventStream();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::fsevents
