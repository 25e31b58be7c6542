#pragma once
// The index store's facade: where the store lives, opening, saving, closing and deleting it, and
// turning a node's or source's identity string back into the object. Class-level only; it adds
// no caching or locking of its own. Everything acts on the calling thread's current context.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"
#include "platform/store/ManagedObject.h"

class Database {
 public:
  // The folder below the application-support folder that holds the package folders: the
  // bundle's display name, or "Radodora-spec" in the test build; fixed at its first use.
  static const std::string& DATABASE_BASE();

  // Configures and opens the store "<application
  // support>/<DATABASE_BASE>/<package>/metadata.sqlite" (its folders made first) and puts a
  // main-queue context on the calling thread. Store errors reach the caller.
  static bool load_or_create(const std::string& package = "default");
  // The store file, once `load_or_create` ran (kept after closing).
  static const std::optional<platform::foundation::Url>& database_url();

  // Saves the calling thread's contexts down to the store, stamping creation and update times.
  // A store failure throws ("Error while fetching: …"). While a `BatchedSaves` is open on the
  // calling thread, the save is only noted and made once when the outermost batch finishes.
  static bool save_now();

  // Saves for handlers of events, timers and notifications, which no exception may leave. A
  // store failure (the store locked by another program past its busy timeout, a full disk) is
  // logged with the caller's name and answered false: the changes stay in the context for the
  // next save, and a save is tried again later (after `kFirstRetryDelay` seconds, then twice as
  // long each time, at most `kLongestRetryDelay`) until one succeeds. When `kFailuresBeforeAlert`
  // saves in a row failed, the user is told once through the application delegate's alert (once
  // more only after a save succeeded in between). Main thread only.
  static bool save_or_retry(std::string_view caller);
  // Runs a handler's work: an exception is caught and logged with the caller's name, never
  // passed on; when changes are left unsaved after it, a save is tried later as above.
  static void run_handler(std::string_view caller, const std::function<void()>& work);
  static constexpr double kFirstRetryDelay = 1.0;
  static constexpr double kLongestRetryDelay = 60.0;
  static constexpr int kFailuresBeforeAlert = 3;
  // Whether the calling thread's contexts hold changes not saved yet.
  static bool has_unsaved_changes();
  // Whether a save is waiting to be tried again.
  static bool is_save_retry_armed();
  // Tests shorten the delays (reset per fixture).
  static void set_first_retry_delay_for_testing(double seconds);

  // Gathers the saves of a long run of changes (a folder scan) into one. `finish` makes the save
  // (store failures reach the caller); a batch left without `finish` (an exception) still saves
  // what was noted, logging a failure.
  class BatchedSaves {
   public:
    BatchedSaves();
    ~BatchedSaves();
    BatchedSaves(const BatchedSaves&) = delete;
    BatchedSaves& operator=(const BatchedSaves&) = delete;
    bool finish();

   private:
    bool finished_ = false;
  };
  // A save, then `close`.
  static void clean_up();
  // Saves, then lets the store and every context go.
  static void close();
  // Deletes the store's files and lets the store and its contexts go.
  static void reset_now();
  // After a store failed to open: lets it go without writing anything, then renames its files
  // ("metadata.sqlite" to "metadata.sqlite.unopenable-<UTC stamp>", its journal files likewise)
  // beside them, never replacing an item, all or none. Answers the new path of the store file, or nothing when it could not
  // be moved (the files stay as they were).
  static std::optional<std::string> move_store_aside();

  // The note, collection or source the identity string names in the calling thread's current
  // context; nothing for nothing, for a text that names no object of the open store, and for a
  // deleted object.
  static platform::store::ManagedObjectPtr find_by_unique_id(
      const std::optional<std::string>& identity);
  // The item saved as the current selection, or nothing.
  static platform::store::ManagedObjectPtr get_saved_item();

  // A new launch: the base name and the store URL are worked out again.
  static void reset_for_testing();
};
