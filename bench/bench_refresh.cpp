// The folder refresh against the floor it stands on: a full refresh of a source of 10,000 notes in
// 1,000 folders into an empty index (every node created, one save), beside a bare walk of the
// same tree that lists every folder and stats every entry. The target: the refresh takes at most
// twice the walk ("times_walk": each refresh against a walk run just before it). Beside them, a
// tree of folders that all link to each other, which a scan must enter once each.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "bench/GeneratedLibrary.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"

namespace {

using Lib = GeneratedLibrary;

// What any scan must do at least: list each folder and stat each entry.
int64_t walk(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return 0;
  int64_t count = 0;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = path + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) continue;
    ++count;
    if (S_ISDIR(st.st_mode)) count += walk(full);
  }
  ::closedir(dir);
  return count;
}

void BM_DirectoryWalkWithStat(benchmark::State& state) {
  const std::string folder = Lib::shared().folder();
  int64_t items = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(items = walk(folder));
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DirectoryWalkWithStat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshFromEmptyIndex(benchmark::State& state) {
  auto& lib = Lib::shared();
  // A walk of the tree beside each refresh, outside the timed part: the machine's load drifts
  // between benchmarks, so the ratio is taken from pairs run one right after the other.
  double walk_seconds = 0, refresh_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The first walk brings the tree back into the caches the previous refresh pushed it out
    // of; the second is the one compared, as in the walk's own benchmark.
    benchmark::DoNotOptimize(walk(lib.folder()));
    const auto walk_start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(walk(lib.folder()));
    const auto walk_end = std::chrono::steady_clock::now();
    walk_seconds += std::chrono::duration<double>(walk_end - walk_start).count();
    auto source = lib.new_source();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    source->refresh_all_files();
    refresh_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (NoteCollection::count() != Lib::kFolders + 1 || Note::count() != Lib::kNotes)
      state.SkipWithError("the index does not hold the library");
    Database::close();
    state.ResumeTiming();
  }
  state.counters["nodes"] = Lib::kFolders + Lib::kNotes + 1;
  state.counters["walk_ms"] =
      benchmark::Counter(walk_seconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["times_walk"] = walk_seconds > 0 ? refresh_seconds / walk_seconds : 0;
}
BENCHMARK(BM_RefreshFromEmptyIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
