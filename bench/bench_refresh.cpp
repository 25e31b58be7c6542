// The folder refresh against the floor it stands on: a full refresh of a source of 10,000 notes in
// 1,000 folders into an empty index (every node created, one save), beside a bare walk of the
// same tree that lists every folder and stats every entry. The target: the refresh takes at most
// twice the walk.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>
#include <string>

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

struct Tree {
  LibraryHome home;
  std::string folder;
  int stores = 0;

  Tree() {
    const std::string& h = home.path();
    folder = h + "/Library";
    auto add_notes = [](const std::string& dir) {
      for (int n = 0; n < kNotesPerFolder; ++n)
        if (!pf::FileWriter::write_atomically(dir + "/Note " + std::to_string(n) + ".md",
                                              "# Note\n"))
          throw std::runtime_error(dir);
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

  // A new, empty store with the tree added as a source (its refresh not yet run).
  std::shared_ptr<CollectionSource> new_source() {
    ZOQ::ZOQObject::forget_all_for_testing();
    Database::load_or_create("refresh-" + std::to_string(stores++));
    return CollectionSource::create_item(pf::Dictionary{
        {"name", "Library"}, {"source_url", pf::Value(folder)}, {"source_type", "folder"}});
  }
};

// Kept for the whole run (the benchmarks share it, and the store and the application may still
// refer to it at exit), so its folder is removed by path when the run ends.
Tree& tree() {
  static Tree* t = [] {
    auto* made = new Tree;
    static const std::string home = made->home.path();
    std::atexit([] { pf::FileOperations::remove(home); });
    return made;
  }();
  return *t;
}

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
  const std::string folder = tree().folder;
  int64_t items = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(items = walk(folder));
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DirectoryWalkWithStat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshFromEmptyIndex(benchmark::State& state) {
  auto& t = tree();
  for (auto _ : state) {
    state.PauseTiming();
    auto source = t.new_source();
    state.ResumeTiming();
    source->refresh_all_files();
    state.PauseTiming();
    if (NoteCollection::count() != kTopFolders * (1 + kSubFolders) + 1 ||
        Note::count() != kTopFolders * (1 + kSubFolders) * kNotesPerFolder)
      state.SkipWithError("the index does not hold the library");
    Database::close();
    state.ResumeTiming();
  }
  state.counters["nodes"] = kTopFolders * (1 + kSubFolders) * (1 + kNotesPerFolder) + 1;
}
BENCHMARK(BM_RefreshFromEmptyIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
