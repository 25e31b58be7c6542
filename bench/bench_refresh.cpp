// The folder refresh against the floors it stands on: a full refresh of a generated library into an
// empty index (every node created, one save), against the fastest walk of the same tree
// (bench/FairFloors.h) plus SQLite alone inserting the rows that refresh wrote into the same
// schema with the same pragmas. Walks and floor inserts run several times beside each refresh, in
// alternating order, and each refresh is compared with the lowest of them ("times_floor": the
// median refresh over the lowest walk plus the lowest insert; "times_walk": over the walk alone).
// The target: "times_floor" at most 1.5. "cpu_times_floor" compares the processor times the same
// way.
//
// The usual library has 10,000 notes in 1,000 folders. The large one (100,000 notes in 10,000
// folders) takes a while to generate and is left out unless RADODORA_BENCH_LARGE=1 is set:
//   RADODORA_BENCH_LARGE=1 build/bench/bench_refresh --benchmark_filter=Large
// The peak memory of a refresh is measured in a fresh process ("KiB_per_node": the highest
// resident memory during the refresh, less the resident memory before it, per node made).
// Beside them, a tree of folders that all link to each other, which a scan must enter once each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/FairFloors.h"
#include "bench/GeneratedLibrary.h"
#include "bench/Processes.h"
#include "bench/Timings.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/Memory.h"

namespace {

using Lib = GeneratedLibrary;
using bench_timing::median;
using bench_timing::minimum;
using bench_timing::seconds_of;

constexpr int kWalksPerRefresh = 3;
constexpr int kInsertsPerRefresh = 2;

bool holds_library(const Lib& lib) {
  return NoteCollection::count() == lib.folders() + 1 && Note::count() == lib.notes();
}

std::string store_file() {
  return Database::database_url() ? Database::database_url()->path() : std::string();
}

void BM_DirectoryWalkWithStat(benchmark::State& state) {
  const std::string folder = Lib::shared().folder();
  int64_t items = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(items = bench_floor::walk(folder));
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DirectoryWalkWithStat)->Unit(benchmark::kMillisecond)->UseRealTime();

// One refresh into an empty index, untimed, to learn the rows that SQLite alone is to write.
bench_floor::SqliteFloor floor_rows(Lib& lib) {
  auto source = lib.new_source();
  Database::save_now();
  const std::string file = store_file();
  Database::close();
  const auto before = bench_floor::SqliteFloor::last_rows(file);
  source = lib.new_source();
  source->refresh_all_files();
  const std::string refreshed = store_file();
  Database::close();
  return bench_floor::SqliteFloor::capture(refreshed, before);
}

void refresh_against_floor(benchmark::State& state, Lib& lib) {
  const bench_floor::SqliteFloor rows = floor_rows(lib);
  const std::string floor_file = lib.home() + "/floor.sqlite";
  std::vector<double> walks, inserts, refreshes;
  // The processor time of each (the process's, all threads), beside the wall times.
  std::vector<double> walk_cpus, insert_cpus, refresh_cpus;
  auto run_floors = [&] {
    for (int i = 0; i < kWalksPerRefresh; ++i) {
      const double cpu = bench_timing::process_cpu_seconds();
      walks.push_back(seconds_of([&] { benchmark::DoNotOptimize(bench_floor::walk(lib.folder())); }));
      walk_cpus.push_back(bench_timing::process_cpu_seconds() - cpu);
    }
    for (int i = 0; i < kInsertsPerRefresh; ++i) {
      double cpu = 0;
      inserts.push_back(rows.insert_seconds(floor_file, &cpu));
      insert_cpus.push_back(cpu);
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    const bool floors_first = refreshes.size() % 2 == 0;
    if (floors_first) run_floors();
    // Brings the tree back into the caches whatever ran before pushed it out of.
    benchmark::DoNotOptimize(bench_floor::walk(lib.folder()));
    auto source = lib.new_source();
    state.ResumeTiming();
    const double cpu = bench_timing::process_cpu_seconds();
    refreshes.push_back(seconds_of([&] { source->refresh_all_files(); }));
    refresh_cpus.push_back(bench_timing::process_cpu_seconds() - cpu);
    state.PauseTiming();
    if (!holds_library(lib)) state.SkipWithError("the index does not hold the library");
    Database::close();
    if (!floors_first) run_floors();
    state.ResumeTiming();
  }
  const double walk = minimum(walks), insert = minimum(inserts), refresh = median(refreshes);
  state.counters["nodes"] = lib.nodes();
  state.counters["rows"] = static_cast<double>(rows.new_rows());
  state.counters["refresh_ms"] = refresh * 1000;
  state.counters["walk_ms"] = walk * 1000;
  state.counters["insert_ms"] = insert * 1000;
  state.counters["times_walk"] = walk > 0 ? refresh / walk : 0;
  state.counters["times_floor"] = walk + insert > 0 ? refresh / (walk + insert) : 0;
  // The same in processor time: the median refresh's over the lowest walk's and insert's. The
  // refresh lists folders on several threads, so this counts all of its work, which the load of
  // other processes moves far less than the wall time.
  const double floor_cpu = minimum(walk_cpus) + minimum(insert_cpus);
  state.counters["cpu_times_floor"] = floor_cpu > 0 ? median(refresh_cpus) / floor_cpu : 0;
}

void BM_RefreshFromEmptyIndex(benchmark::State& state) {
  refresh_against_floor(state, Lib::shared());
}
BENCHMARK(BM_RefreshFromEmptyIndex)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The launch's refresh of a library that did not change since the last launch: the index holds
// every node, its store is opened anew (nothing of it loaded, as at a launch), and the refresh
// finds everything where the index has it. Against the fair walk of the same tree alone
// ("times_walk"), the least such a refresh must ask of the file system.
void BM_RefreshUnchangedLibrary(benchmark::State& state) {
  auto& lib = Lib::shared();
  lib.new_source()->refresh_all_files();
  if (!holds_library(lib)) return state.SkipWithError("the index does not hold the library");
  Database::close();
  const std::string store = lib.last_store();
  std::vector<double> walks, refreshes, walk_cpus, refresh_cpus;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kWalksPerRefresh; ++i) {
      const double cpu = bench_timing::process_cpu_seconds();
      walks.push_back(
          seconds_of([&] { benchmark::DoNotOptimize(bench_floor::walk(lib.folder())); }));
      walk_cpus.push_back(bench_timing::process_cpu_seconds() - cpu);
    }
    ZOQ::ZOQObject::forget_all_for_testing();
    Database::load_or_create(store);
    const auto sources = CollectionSource::array();
    state.ResumeTiming();
    const double cpu = bench_timing::process_cpu_seconds();
    refreshes.push_back(seconds_of([&] {
      for (const auto& source : sources)
        source->refresh_all_files();
    }));
    refresh_cpus.push_back(bench_timing::process_cpu_seconds() - cpu);
    state.PauseTiming();
    if (!holds_library(lib)) state.SkipWithError("the index does not hold the library");
    Database::close();
    state.ResumeTiming();
  }
  const double walk = minimum(walks), refresh = median(refreshes);
  state.counters["nodes"] = lib.nodes();
  state.counters["refresh_ms"] = refresh * 1000;
  state.counters["walk_ms"] = walk * 1000;
  state.counters["times_walk"] = walk > 0 ? refresh / walk : 0;
  const double walk_cpu = minimum(walk_cpus);
  state.counters["cpu_times_walk"] = walk_cpu > 0 ? median(refresh_cpus) / walk_cpu : 0;
}
BENCHMARK(BM_RefreshUnchangedLibrary)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

bool large_wanted() {
  const char* v = std::getenv("RADODORA_BENCH_LARGE");
  return v && std::string(v) == "1";
}

void BM_RefreshFromEmptyIndexLarge(benchmark::State& state) {
  refresh_against_floor(state, Lib::shared(Lib::kLargeTopFolders));
}

// A refresh in a fresh process over a library folder made by the parent. Arguments: the folder
// and its number of top folders. Prints "<resident before> <peak> <nodes>".
const bench_process::Child refresh_memory(
    "refresh_memory", [](const std::vector<std::string>& args) {
      if (args.size() != 2) return 2;
      auto lib = Lib::over(args[0], std::stoi(args[1]));
      auto source = lib->new_source();
      platform::foundation::Memory::release_free_memory();
      const int64_t before = platform::foundation::Memory::resident_bytes();
      source->refresh_all_files();
      if (!holds_library(*lib)) return 1;
      Database::close();
      const int64_t peak = platform::foundation::Memory::peak_resident_bytes();
      std::printf("%lld %lld %d\n", static_cast<long long>(before), static_cast<long long>(peak),
                  lib->nodes());
      return 0;
    });

void refresh_memory_of(benchmark::State& state, Lib& lib, int top_folders) {
  std::vector<double> per_node, peaks;
  for (auto _ : state) {
    const auto out =
        bench_process::run_child("refresh_memory", {lib.folder(), std::to_string(top_folders)});
    long long before = 0, peak = 0;
    int nodes = 0;
    if (!out || std::sscanf(out->c_str(), "%lld %lld %d", &before, &peak, &nodes) != 3 ||
        nodes <= 0) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    peaks.push_back(static_cast<double>(peak));
    per_node.push_back(static_cast<double>(peak - before) / nodes);
  }
  state.counters["nodes"] = lib.nodes();
  state.counters["peak_MiB"] = median(peaks) / (1 << 20);
  state.counters["KiB_per_node"] = median(per_node) / 1024;
}

void BM_RefreshPeakMemory(benchmark::State& state) {
  refresh_memory_of(state, Lib::shared(), Lib::kUsualTopFolders);
}
BENCHMARK(BM_RefreshPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RefreshPeakMemoryLarge(benchmark::State& state) {
  refresh_memory_of(state, Lib::shared(Lib::kLargeTopFolders), Lib::kLargeTopFolders);
}

// The large library only when asked for.
const bool large_registered = [] {
  if (!large_wanted()) return false;
  benchmark::RegisterBenchmark("BM_RefreshFromEmptyIndexLarge", BM_RefreshFromEmptyIndexLarge)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_RefreshPeakMemoryLarge", BM_RefreshPeakMemoryLarge)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->UseRealTime();
  return true;
}();

// Nine folders of ten notes, each with a link to every other: every folder is entered once, at
// its own place (a scan that followed every path of links made 1,972,819 nodes of this, in 45 s).
void BM_RefreshMutuallyLinkedFolders(benchmark::State& state) {
  constexpr int kLinked = 9;
  auto& lib = Lib::shared();
  const std::string folder = lib.home() + "/Linked";
  static const bool made = [&] {
    namespace pf = platform::foundation;
    for (int i = 0; i < kLinked; ++i) {
      const std::string dir = folder + "/F" + std::to_string(i);
      pf::FileOperations::make_folders(dir);
      for (int n = 0; n < Lib::kNotesPerFolder; ++n)
        pf::FileWriter::write_atomically(dir + "/Note " + std::to_string(n) + ".md", "# Note\n");
      for (int j = 0; j < kLinked; ++j)
        if (j != i)
          pf::FileOperations::make_symbolic_link("../F" + std::to_string(j),
                                                 dir + "/to F" + std::to_string(j));
    }
    return true;
  }();
  benchmark::DoNotOptimize(made);
  for (auto _ : state) {
    state.PauseTiming();
    auto source = lib.new_source(folder);
    state.ResumeTiming();
    source->refresh_all_files();
    state.PauseTiming();
    if (NoteCollection::count() != kLinked + 1 || Note::count() != kLinked * Lib::kNotesPerFolder)
      state.SkipWithError("each folder must come in once");
    Database::close();
    state.ResumeTiming();
  }
  state.counters["nodes"] = 1 + kLinked * (1 + Lib::kNotesPerFolder);
}
BENCHMARK(BM_RefreshMutuallyLinkedFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
