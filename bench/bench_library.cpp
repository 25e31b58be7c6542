// The library index: building it from a folder of 10,000 notes in 1,000 folders (a full rescan
// of a new source, every node created and saved as the application does), and looking up 1,000
// note paths over the library, first with every node loaded and then in a freshly opened store.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/GeneratedLibrary.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"

namespace {

constexpr int kLookups = 1000;

using Lib = GeneratedLibrary;

void BM_BuildIndex(benchmark::State& state) {
  auto& lib = Lib::shared();
  for (auto _ : state) {
    state.PauseTiming();
    auto source = lib.new_source();
    state.ResumeTiming();
    source->refresh_all_files();
    state.PauseTiming();
    if (NoteCollection::count() != lib.folders() + 1 || Note::count() != lib.notes())
      state.SkipWithError("the index does not hold the library");
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(Note::count() + NoteCollection::count());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

std::vector<std::string> lookup_paths() {
  const auto& all = Lib::shared().note_paths();
  std::mt19937 random(8);
  std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
  std::vector<std::string> out;
  for (int i = 0; i < kLookups; ++i)
    out.push_back(all[pick(random)]);
  return out;
}

void look_up(benchmark::State& state, const std::vector<std::string>& paths) {
  for (const auto& p : paths) {
    auto found = CollectionSource::find_node_by_path_in_library(Categories::Location(p));
    if (!found.node) {
      state.SkipWithError(("not found: " + p).c_str());
      return;
    }
    benchmark::DoNotOptimize(found.node);
  }
}

// A store with the whole library in it, built once.
std::string built_store() {
  static std::string package = [] {
    Lib::shared().new_source()->refresh_all_files();
    return Lib::shared().last_store();
  }();
  return package;
}

void BM_LookUpPathsLoaded(benchmark::State& state) {
  const auto paths = lookup_paths();
  const std::string package = built_store();
  ZOQ::ZOQObject::forget_all_for_testing();
  Database::load_or_create(package);
  look_up(state, paths);  // loads what the lookups touch
  for (auto _ : state)
    look_up(state, paths);
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LookUpPathsLoaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookUpPathsFreshStore(benchmark::State& state) {
  const auto paths = lookup_paths();
  const std::string package = built_store();
  for (auto _ : state) {
    state.PauseTiming();
    ZOQ::ZOQObject::forget_all_for_testing();
    Database::load_or_create(package);
    state.ResumeTiming();
    look_up(state, paths);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LookUpPathsFreshStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
