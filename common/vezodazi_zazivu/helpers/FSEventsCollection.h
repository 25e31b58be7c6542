#pragma once
// Watches one library folder through a file-system event stream and hands each change that
// matters to one delegate (the change monitor of the folder's library source), one event at a
// time, on the thread that started the watch (the main thread).
//
// What the delegate can count on:
// - outside the test build, no change this application made itself reaches it;
// - no event reaches it whose item name is excluded (".DS_Store", "*.*~") or that lies below a
//   folder whose name begins with "." inside the watched folder (the folders above it do not
//   count, so a library inside a hidden folder is watched like any other);
// - no flags record holds `isRemoved` together with `isCreated` or `isRenamed`: such an event
//   (another program's save that deletes and writes the file again, within one batch) is
//   decided by whether the item exists now. When it does, the record says created and modified
//   and carries `isReplaced`; when it does not, it says removed.
//
// The flags record is a keyed record of yes/no entries named after the event's flags, in the order
// of `FLAG_METHODS`, then `isOwnEvent`, `isReplaced` and (for renames) `doesExist`; a name without
// an entry reads as no.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/fsevents/EventStream.h"

class FSEventsCollection : public std::enable_shared_from_this<FSEventsCollection> {
 public:
  using FlagsRecord = platform::foundation::Dictionary;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void file_changed(const platform::foundation::Url& url, const FlagsRecord& flags) = 0;
    // Held while the delegate handles one event: handling may delete the delegate's own object
    // from the index, and with it the last reference to it.
    virtual std::shared_ptr<const void> retain_while_handling() { return nullptr; }
  };

  // Seconds over which the stream collects changes into one batch: 1.0; 0.0 in the test build.
  static double NOTIFICATION_LATENCY();
  static constexpr bool SHOULD_IGNORE_EVENT_FROM_SUB_DIRS = false;
  // Use CF types, watch the root, file events, mark own events.
  static constexpr std::uint32_t kCreateFlags = 0x35;
  static const std::vector<std::string>& EXCLUDED_FILES();
  // The flag tests in record order (`isRootChanged` is listed twice and recorded once).
  static const std::vector<std::string>& FLAG_METHODS();

  // The test build delivers at once and lets the application's own changes through; tests that
  // need the release behaviour (a latency, own changes dropped) ask for it. Reset per fixture.
  static void use_release_behaviour_for_testing(double latency_seconds);
  static void reset_behaviour_for_testing();

  static std::shared_ptr<FSEventsCollection> create();

  const std::shared_ptr<platform::fsevents::EventStream>& watcher() const { return watcher_; }
  Delegate* delegate() const { return delegate_; }
  void set_delegate(Delegate* delegate) { delegate_ = delegate; }
  bool is_enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }

  // Starts watching the folder (a running stream is stopped first) for the delegate.
  // platform::fsevents::StreamError when the stream cannot be made or started; `delegate` and
  // `enabled` are set then, and no stream is held.
  void watch(const platform::foundation::Url& folder, Delegate* delegate = nullptr);
  // Stops and drops the stream; nothing when none is held.
  void unwatch();

  // Never throws: a failure of the delegate is logged.
  void handle_event(platform::fsevents::EventStream& stream,
                    const platform::fsevents::Event& event);
  FlagsRecord convert_flags(const platform::fsevents::Event& event) const;
  static bool is_own_event(const platform::fsevents::Event& event);
  // Whether events of the item may reach the delegate as far as its name and place go.
  bool is_allowed(const platform::foundation::Url& url) const;
  void log_event(const platform::fsevents::Event& event, const FlagsRecord& flags) const;
  // The names of the entries that are yes, in record order, joined by ", ".
  static std::string flags_to_s(const FlagsRecord& flags);
  // Reads one entry of a record: no when it has none.
  static bool flag(const FlagsRecord& flags, std::string_view name);

  ~FSEventsCollection();

 private:
  FSEventsCollection() = default;

  std::shared_ptr<platform::fsevents::EventStream> watcher_;
  Delegate* delegate_ = nullptr;
  bool enabled_ = false;
  std::string watched_path_;
};
