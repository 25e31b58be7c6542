#include "common/vezodazi_zazivu/models/Database.h"

#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/FileOperations.h"

namespace pf = platform::foundation;

namespace {

struct State {
  std::mutex mutex;
  std::optional<std::string> base;
  std::optional<pf::Url> url;
};

State& state() {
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

namespace {

struct SaveBatch {
  int depth = 0;
  bool pending = false;
};

// Per thread: each thread saves its own contexts.
thread_local SaveBatch t_batch;

}  // namespace

bool Database::save_now() {
  if (t_batch.depth > 0) {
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
  finished_ = true;
  if (--t_batch.depth > 0 || !t_batch.pending) return true;
  t_batch.pending = false;
  return ZOQ::zoq()->save();
}

Database::BatchedSaves::~BatchedSaves() {
  if (finished_) return;
  try {
    finish();
  } catch (const std::exception& e) {
    Categories::log(std::string("Database.save!: ") + e.what());
  }
}

void Database::clean_up() {
  ZOQ::zoq()->save();
  ZOQ::zoq()->close();
}

void Database::close() {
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
    if (*part && !pf::FileOperations::item_exists(from)) continue;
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
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.base.reset();
  s.url.reset();
}
