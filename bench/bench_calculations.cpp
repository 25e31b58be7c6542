// Calculations: the sum of one attribute over 100,000 notes computed by the store (one
// statement, no object read), beside fetching the same notes into a fresh context and summing
// their values in C++. The second benchmark also times the store's sum in each of its
// iterations and reports how many times slower the fetch is (`times_store_sum`), since the
// machine's load drifts between separate benchmarks.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <stdexcept>

#include "platform/foundation/Bundle.h"
#include "platform/store/Context.h"

namespace pf = platform::foundation;
namespace ps = platform::store;

namespace {

constexpr int kFolders = 100;
constexpr int kNotesPerFolder = 1000;
constexpr int64_t kNotes = int64_t(kFolders) * kNotesPerFolder;

ps::ManagedObjectContextPtr open_root(const std::string& path) {
  ps::StoreError error;
  auto model =
      ps::ManagedObjectModel::load(pf::Bundle::main().resource_path() + "/radodora.momd", &error);
  if (!model) throw std::runtime_error(error.debug_description());
  auto coordinator = ps::PersistentStoreCoordinator::create(model);
  if (!coordinator->add_sqlite_store(path, {}, &error))
    throw std::runtime_error(error.debug_description());
  auto ctx = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  ctx->set_persistent_store_coordinator(coordinator);
  return ctx;
}

// 100,000 notes in 100 folders, each note's row_order its number within the folder.
struct NotesStore {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/metadata.sqlite";
  NotesStore() {
    auto ctx = open_root(path);
    for (int f = 0; f < kFolders; ++f) {
      auto folder = ctx->insert_new_object("NoteCollection");
      folder->set_value("name", pf::Value("Folder " + std::to_string(f)));
      for (int n = 0; n < kNotesPerFolder; ++n) {
        auto note = ctx->insert_new_object("Note");
        note->set_value("name", pf::Value("Note " + std::to_string(n)));
        note->set_value("row_order", pf::Value(n));
        note->set_to_one("note_collection", folder);
      }
    }
    ps::StoreError error;
    if (!ctx->save(&error)) throw std::runtime_error(error.debug_description());
  }
};

constexpr int64_t kExpectedSum = int64_t(kFolders) * kNotesPerFolder * (kNotesPerFolder - 1) / 2;

int64_t store_sum(const ps::ManagedObjectContextPtr& ctx) {
  return ctx->aggregate_for_fetch_request({"Note"}, ps::AggregateFunction::Sum, "row_order")
      ->as_integer();
}

int64_t fetch_and_sum(const ps::ManagedObjectContextPtr& ctx) {
  int64_t sum = 0;
  const auto notes = ctx->execute_fetch_request({"Note"});
  for (const auto& note : *notes) {
    const pf::Value v = note->value("row_order");
    if (v.is_integer()) sum += v.as_integer();
  }
  return sum;
}

void BM_SumInTheStore(benchmark::State& state) {
  static NotesStore store;
  auto ctx = open_root(store.path);
  int64_t sum = 0;
  for (auto _ : state)
    sum = store_sum(ctx);
  if (sum != kExpectedSum) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_SumInTheStore)->Unit(benchmark::kMillisecond);

void BM_FetchAndSumInCpp(benchmark::State& state) {
  static NotesStore store;
  auto ctx = open_root(store.path);
  int64_t sum = 0;
  double fetch_seconds = 0, store_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ctx->reset();  // a fresh identity map: every note is read and made again
    const auto a = std::chrono::steady_clock::now();
    if (store_sum(ctx) != kExpectedSum) state.SkipWithError("wrong store sum");
    const auto b = std::chrono::steady_clock::now();
    state.ResumeTiming();
    sum = fetch_and_sum(ctx);
    state.PauseTiming();
    const auto c = std::chrono::steady_clock::now();
    store_seconds += std::chrono::duration<double>(b - a).count();
    fetch_seconds += std::chrono::duration<double>(c - b).count();
    state.ResumeTiming();
  }
  if (sum != kExpectedSum) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(state.iterations() * kNotes);
  state.counters["times_store_sum"] = store_seconds > 0 ? fetch_seconds / store_seconds : 0;
}
BENCHMARK(BM_FetchAndSumInCpp)->Unit(benchmark::kMillisecond);

}  // namespace
