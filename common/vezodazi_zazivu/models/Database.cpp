/*
 * Opens, saves and puts aside the index store, and has a failed save tried again. `load_or_create`
 * has to run first, since it records the store's URL and sets up the store that the other methods
 * reach through `ZOQ::zoq()`. Saves pass through `save_now`, which a batch open on the same thread
 * turns into a note for later. `save_or_retry` and `run_handler` catch what is thrown and share
 * one timer, which calls `save_or_retry` again with growing delays until a save goes through.
 */
#include "common/vezodazi_zazivu/models/Database.h"

#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/kamuvet/reactor/Reactor.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileOperations.h"

namespace pf = platform::foundation;

namespace {

struct State {
  std::mutex mutex;
  std::optional<std::string> base;
  std::optional<pf::Url> url;
};

State& state() {
  // Allocated once and never deleted, so it can still be used while static objects are destroyed
  // at exit.
  static State* s = new State;
  return *s;
}

}  // namespace

const std::string& Database::DATABASE_BASE() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.base) s.base = Preferences::is_testing() ? "Radodora-spec" : App::name().value_or("");
  return *s.base;
}

bool Database::load_or_create(const std::string& package) {
  // Joined as path components, so that an empty base leaves no empty folder name behind.
  const std::string name = Categories::appending_path_component(
      Categories::appending_path_component(DATABASE_BASE(), package), "metadata");
  auto config = ZOQ::ZOQConfig::create(
      pf::Value(pf::Dictionary{{"database_dir", pf::Value("NSApplicationSupportDirectory")},
                               {"database_name", pf::Value(name)}}));
  {
    // The URL is recorded before `setup` opens the store: when opening throws, `move_store_aside`
    // still learns from it which file to rename. `DATABASE_BASE` takes the same mutex, so the name
    // has to be built before this lock is held.
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.url = config->database_url();
  }
  ZOQ::SetupOptions options;
  options.config = config;
  return ZOQ::zoq()->setup(options);
}

const std::optional<pf::Url>& Database::database_url() {
  return state().url;
}

// ---- Saves -----------------------------------------------------------------------------------

namespace {

// Main thread only.
struct Retry {
  std::optional<int64_t> timer;
  double delay = Database::kFirstRetryDelay;
  int failures = 0;  // saves in a row that failed
  bool told = false;
  std::optional<double> first_delay_for_testing;
};

Retry& retry() {
  static Retry* r = new Retry;
  return *r;
}

void arm_retry();

// A failed save: counted, the user told once when they keep failing, and another try armed.
void save_failed(std::string_view caller, const std::string& why) {
  Retry& r = retry();
  ++r.failures;
  Categories::log(std::string(caller) + ": the index could not be saved (" + why +
                  "); the changes are kept and saved again later");
  // With a limit of 3, the first two failures are only logged and the third shows the alert.
  // `told` then keeps later failures quiet until `save_succeeded` clears it.
  if (r.failures >= Database::kFailuresBeforeAlert && !r.told) {
    r.told = true;
    const std::string informative =
        "Your notes are not affected. The changes to the library are kept and saved as soon as "
        "the index can be written again (" +
        why + ").";
    if (auto* delegate = App::delegate())
      delegate->show_alert("The library's index cannot be saved at the moment.", informative);
  }
  arm_retry();
}

void save_succeeded() {
  Retry& r = retry();
  if (r.failures > 0)
    Categories::log("Database: the index was saved again after " + std::to_string(r.failures) +
                    " failed saves");
  r.failures = 0;
  r.told = false;
  r.delay = r.first_delay_for_testing.value_or(Database::kFirstRetryDelay);
}

void arm_retry() {
  Retry& r = retry();
  // One timer at most: a failure that comes while it waits is counted, but neither moves it nor
  // lengthens the delay.
  if (r.timer) return;
  const double delay = r.delay;
  // The next round's delay is doubled after this round's was taken: 1, 2, 4, 8, 16, 32, then 60
  // seconds, as 64 is over the limit.
  r.delay = std::min(r.delay * 2, Database::kLongestRetryDelay);
  r.timer = EM::add_timer(delay, [] {
    // Cleared before the save, because a save that fails arms the timer again and would otherwise
    // find it still set.
    retry().timer.reset();
    Database::save_or_retry("Database: saving again");
  });
}

struct SaveBatch {
  int depth = 0;
  bool pending = false;
};

// Per thread: each thread saves its own contexts.
thread_local SaveBatch t_batch;

}  // namespace

bool Database::save_now() {
  if (t_batch.depth > 0) {
    // True here means only that the save was noted; the outermost batch makes it and meets any
    // failure.
    t_batch.pending = true;
    return true;
  }
  return ZOQ::zoq()->save();
}

Database::BatchedSaves::BatchedSaves() {
  ++t_batch.depth;
}

bool Database::BatchedSaves::finish() {
  if (finished_) return true;
  // Set before anything can throw: after a failed save the destructor must not run this again and
  // lower the depth twice.
  finished_ = true;
  // With two nested batches the inner one lowers the depth from 2 to 1 and returns; the outer one
  // reaches 0 and saves, if a save was noted.
  if (--t_batch.depth > 0 || !t_batch.pending) return true;
  t_batch.pending = false;
  return ZOQ::zoq()->save();
}

Database::BatchedSaves::~BatchedSaves() {
  if (finished_) return;
  // An exception leaving a destructor would end the program, so a failed save is caught here. The
  // retry state belongs to the main thread; on another thread the failure is only logged.
  try {
    finish();
  } catch (const std::exception& e) {
    Categories::log(std::string("Database.save!: ") + e.what());
    // The changes stay in the context: saved again later.
    if (pf::DispatchQueue::is_main_thread()) save_failed("Database.save!", e.what());
  }
}

bool Database::save_or_retry(std::string_view caller) {
  try {
    const bool saved = save_now();
    save_succeeded();
    return saved;
  } catch (const std::exception& e) {
    save_failed(caller, e.what());
  } catch (...) {
    save_failed(caller, "unknown failure");
  }
  return false;
}

void Database::run_handler(std::string_view caller, const std::function<void()>& work) {
  try {
    work();
    return;
  } catch (const std::exception& e) {
    Categories::log(std::string(caller) + ": " + e.what());
  } catch (...) {
    Categories::log(std::string(caller) + ": unknown failure");
  }
  try {
    // Whatever failed (a save, or the work before it), what is left unsaved is saved later; only
    // failed saves count towards telling the user.
    if (has_unsaved_changes()) arm_retry();
  } catch (...) {
    // Nothing to look at: the store is not open.
  }
}

bool Database::has_unsaved_changes() {
  const auto contexts = ZOQ::zoq()->contexts();
  if (!contexts) return false;
  for (const auto& context : contexts->all())
    if (context && context->has_changes()) return true;
  return false;
}

bool Database::is_save_retry_armed() {
  return retry().timer.has_value();
}

void Database::set_first_retry_delay_for_testing(double seconds) {
  retry().first_delay_for_testing = seconds;
  retry().delay = seconds;
}

void Database::clean_up() {
  ZOQ::zoq()->save();
  ZOQ::zoq()->close();
}

void Database::close() {
  // A timer left armed would ask for a save after the store is closed.
  if (retry().timer) EM::cancel_timer(*retry().timer);
  retry().timer.reset();
  ZOQ::zoq()->close();
}

void Database::reset_now() {
  ZOQ::zoq()->reset_now();
}

std::optional<std::string> Database::move_store_aside() {
  ZOQ::zoq()->abandon();
  const auto url = database_url();
  if (!url) return std::nullopt;
  const std::string store = url->path();
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string suffix = std::string(".unopenable-") + stamp;
  // The three files move together or not at all: a store parted from its journal loses what the
  // journal holds.
  std::vector<std::pair<std::string, std::string>> moved;
  for (const char* part : {"", "-wal", "-shm"}) {
    const std::string from = store + part;
    // A journal file may be absent and is skipped; the move of the store file itself (the empty
    // part) is tried in any case.
    if (*part && !pf::FileOperations::item_exists(from)) continue;
    // The suffix goes before the journal part: `metadata.sqlite-wal` becomes
    // `metadata.sqlite.unopenable-<stamp>-wal`, the name SQLite expects beside the renamed store.
    const std::string to = store + suffix + part;
    const pf::WriteResult r = pf::FileOperations::move(from, to);
    if (!r.ok) {
      Categories::log("Database: cannot move the store aside: " + r.error);
      for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        pf::FileOperations::move(it->second, it->first);
      return std::nullopt;
    }
    moved.emplace_back(from, to);
  }
  return store + suffix;
}

platform::store::ManagedObjectPtr Database::find_by_unique_id(
    const std::optional<std::string>& identity) {
  if (!identity) return nullptr;
  return ZOQ::zoq()->find(*identity);
}

platform::store::ManagedObjectPtr Database::get_saved_item() {
  const auto saved = Preferences::current_selected_item();
  if (!saved || saved->empty()) return nullptr;
  return find_by_unique_id(saved);
}

void Database::reset_for_testing() {
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.base.reset();
    s.url.reset();
  }
  // Cancelled before the state is replaced, since the timer's id is lost with it.
  if (retry().timer) EM::cancel_timer(*retry().timer);
  retry() = Retry{};
}
