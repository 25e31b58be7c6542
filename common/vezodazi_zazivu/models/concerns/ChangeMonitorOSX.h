#pragma once
// Keeps a library source's part of the index in step with changes other programs make in the
// source's folder. A base of `CollectionSource`: each source watches its own folder through an
// `FSEventsCollection` and is that collection's delegate.
//
// Each event runs one handler, chosen by the first of its flags removed, renamed, created,
// modified, root changed (and, last, must-rescan after lost events): removals, modifications and
// renames of known items act on the index at once; new items queue a rescan of the folder that
// holds them, and the queue runs once no rescan was merged into it for the coalescing delay
// (2 seconds), then "FolderChanged" is posted without an object. In the test build the queue runs
// at once, inside the event's handling.
//
// Queued rescans and the timer hold identities, never node pointers: a collection (or the
// source) deleted while its rescan waited is skipped when the queue runs.
//
// No exception leaves the handling of an event or the queue's run: a failure is logged, and
// changes a failed save left in the index are saved later (`Database::run_handler`).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"
#include "platform/foundation/Url.h"
#include "platform/store/ObjectID.h"

class CollectionSource;
class NoteCollection;

namespace Concerns {

// One queued rescan.
struct ChangeOperation {
  platform::store::ManagedObjectID node;  // the collection to rescan
  std::string path;                       // its absolute path when queued, for merging
  std::optional<int64_t> refresh_level;   // 0: the folder alone; nothing: its whole tree

  // The collection, looked up again; nothing once it was deleted.
  std::shared_ptr<NoteCollection> collection() const;
};

class ChangeMonitorOSX : public FSEventsCollection::Delegate {
 public:
  static constexpr double kCoalescingDelay = 2.0;
  // The delay before a queued rescan runs; nothing (run at once) in the test build.
  static std::optional<double> coalescing_delay();
  // Tests that need the delay ask for one (reset per fixture).
  static void set_coalescing_delay_for_testing(double seconds);
  static void reset_coalescing_delay_for_testing();

  ~ChangeMonitorOSX() override;

  // Watches the source's folder for the delegate (the source itself). Nothing is watched without
  // a delegate or a folder; a stream the kernel refuses is logged and nothing is watched. A
  // watch already running is not stopped: switch monitoring off first.
  void enable_file_monitoring(FSEventsCollection::Delegate* delegate);
  // Stops the watch and empties the queue. A run already armed still fires (and finds nothing).
  void disable_file_monitoring();

  bool is_file_monitoring() const { return watcher_ != nullptr; }
  const std::shared_ptr<FSEventsCollection>& watcher() const { return watcher_; }
  // The watched folder while monitoring.
  std::optional<platform::foundation::Url> watched_folder() const;
  const std::vector<ChangeOperation>& changed_operation_queue() const { return queue_; }
  // The handle of the armed run, if any.
  std::optional<int64_t> timer() const { return timer_; }

  void file_changed(const platform::foundation::Url& url,
                    const FSEventsCollection::FlagsRecord& flags) override;
  std::shared_ptr<const void> retain_while_handling() override;

  // Merges the operation into the queue: a queued rescan of the same folder, or a whole-tree
  // rescan of a folder inside it (by path components), is replaced by one of this folder that
  // reaches at least as deep; a replacement restarts the delay. Otherwise it is appended.
  void add_to_operation_queue(ChangeOperation operation);
  // Merges the operation into the queue and arms the run unless it is armed (in the test build
  // the queue runs at once, before this returns).
  void queue_operation(ChangeOperation operation);
  // Rescans every queued folder that still exists, posts "FolderChanged" once, empties the queue.
  void execute_operation_queue();

  void handle_removed(const platform::foundation::Url& url,
                      const FSEventsCollection::FlagsRecord& flags);
  std::optional<ChangeOperation> handle_renamed(const platform::foundation::Url& url,
                                                const FSEventsCollection::FlagsRecord& flags);
  std::optional<ChangeOperation> handle_created(const platform::foundation::Url& url,
                                                const FSEventsCollection::FlagsRecord& flags);
  void handle_modified(const platform::foundation::Url& url,
                       const FSEventsCollection::FlagsRecord& flags);
  void handle_root_renamed(const platform::foundation::Url& url,
                           const FSEventsCollection::FlagsRecord& flags);
  // After lost events: the folder at the path (the source's root for the root) is rescanned
  // whole through the queue.
  std::optional<ChangeOperation> handle_must_rescan(const platform::foundation::Url& url,
                                                    const FSEventsCollection::FlagsRecord& flags);

 protected:
  // The source this monitor belongs to.
  virtual CollectionSource& monitored_source() = 0;

 private:
  // What `file_changed` does, without its guard.
  void handle_change(const platform::foundation::Url& url,
                     const FSEventsCollection::FlagsRecord& flags);
  std::optional<ChangeOperation> operation_for_folder(const std::string& folder_path,
                                                      std::optional<int64_t> level);
  void schedule_run();

  std::shared_ptr<FSEventsCollection> watcher_;
  std::optional<platform::foundation::Url> watched_folder_;
  std::vector<ChangeOperation> queue_;
  std::optional<int64_t> timer_;
};

}  // namespace Concerns
