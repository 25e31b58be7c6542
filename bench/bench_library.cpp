// The library index: building it from a folder of 10,000 notes in 1,000 folders (a full rescan
// of a new source, every node created and saved as the application does), and looking up 1,000
// note paths over the library, first with every node loaded and then in a freshly opened store.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/LibraryHome.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"

namespace pf = platform::foundation;

namespace {

constexpr int kTopFolders = 10;
constexpr int kSubFolders = 99;      // per top folder: 10 + 990 = 1,000 folders
constexpr int kNotesPerFolder = 10;  // 10,000 notes
constexpr int kLookups = 1000;

struct Library {
  LibraryHome home;
  std::string folder;
  std::vector<std::string> note_paths;
  int stores = 0;

  Library() {
    const std::string& h = home.path();
    folder = h + "/Library";
    auto add_notes = [this](const std::string& dir) {
      for (int n = 0; n < kNotesPerFolder; ++n) {
        const std::string path = dir + "/Note " + std::to_string(n) + ".md";
        if (!pf::FileWriter::write_atomically(path, "# Note\n")) throw std::runtime_error(path);
        note_paths.push_back(path);
      }
    };
    for (int t = 0; t < kTopFolders; ++t) {
      const std::string top = folder + "/Top " + std::to_string(t);
      pf::FileOperations::make_folders(top);
      add_notes(top);
      for (int s = 0; s < kSubFolders; ++s) {
        const std::string sub = top + "/Sub " + std::to_string(s);
        pf::FileOperations::make_folders(sub);
        add_notes(sub);
      }
    }
  }

  // A new, empty store of its own, with the library folder added as a source (its rescan not
  // yet run).
  std::shared_ptr<CollectionSource> new_store() {
    ZOQ::ZOQObject::forget_all_for_testing();
    Database::load_or_create("bench-" + std::to_string(stores++));
    return CollectionSource::create_item(pf::Dictionary{
        {"name", "Library"}, {"source_url", pf::Value(folder)}, {"source_type", "folder"}});
  }
};

// Kept for the whole run (the benchmarks share it, and the store and the application may still
// refer to it at exit), so its folder is removed by path when the run ends.
Library& library() {
  static Library* l = [] {
    auto* made = new Library;
    static const std::string home = made->home.path();
    std::atexit([] { pf::FileOperations::remove(home); });
    return made;
  }();
  return *l;
}

void BM_BuildIndex(benchmark::State& state) {
  auto& lib = library();
  for (auto _ : state) {
    state.PauseTiming();
    auto source = lib.new_store();
    state.ResumeTiming();
    source->refresh_all_files();
    state.PauseTiming();
    if (NoteCollection::count() != kTopFolders * (1 + kSubFolders) + 1 ||
        Note::count() != static_cast<int64_t>(lib.note_paths.size()))
      state.SkipWithError("the index does not hold the library");
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(Note::count() + NoteCollection::count());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

std::vector<std::string> lookup_paths() {
  const auto& all = library().note_paths;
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
    library().new_store()->refresh_all_files();
    return "bench-" + std::to_string(library().stores - 1);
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
