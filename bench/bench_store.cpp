// The index store: inserting 10,000 library nodes in one save (against SQLite alone writing the
// same rows), and fetching the children of a folder of 1,000 nodes in sidebar order (row_order).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FairFloors.h"
#include "bench/Timings.h"

#include "platform/foundation/Bundle.h"
#include "platform/store/Context.h"

namespace pf = platform::foundation;
namespace ps = platform::store;

namespace {

std::shared_ptr<const ps::ManagedObjectModel> library_model() {
  static auto model = [] {
    ps::StoreError error;
    auto m =
        ps::ManagedObjectModel::load(pf::Bundle::main().resource_path() + "/radodora.momd", &error);
    if (!m) throw std::runtime_error(error.debug_description());
    return m;
  }();
  return model;
}

ps::ManagedObjectContextPtr open_root(const std::string& path) {
  auto coordinator = ps::PersistentStoreCoordinator::create(library_model());
  ps::StoreError error;
  if (!coordinator->add_sqlite_store(path, {}, &error))
    throw std::runtime_error(error.debug_description());
  auto ctx = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  ctx->set_persistent_store_coordinator(coordinator);
  return ctx;
}

// 10 folders of 999 notes each, under one source: 10,000 nodes with the source's root folder.
void insert_nodes(const ps::ManagedObjectContextPtr& ctx, int folders, int notes_per_folder) {
  auto source = ctx->insert_new_object("CollectionSource");
  source->set_value("name", pf::Value("On My Mac"));
  auto root = ctx->insert_new_object("NoteCollection");
  root->set_value("name", pf::Value("Library"));
  root->set_to_one("collection_source", source);
  source->set_to_one("root_collection", root);
  for (int f = 0; f < folders; ++f) {
    auto folder = ctx->insert_new_object("NoteCollection");
    folder->set_value("name", pf::Value("Folder " + std::to_string(f)));
    folder->set_value("row_order", pf::Value(f));
    folder->set_to_one("note_collection", root);
    folder->set_to_one("collection_source", source);
    for (int n = 0; n < notes_per_folder; ++n) {
      auto note = ctx->insert_new_object("Note");
      note->set_value("name", pf::Value("Note " + std::to_string(n)));
      // Inserted in reverse, so that the sort has work to do.
      note->set_value("row_order", pf::Value(notes_per_folder - n));
      note->set_to_one("note_collection", folder);
      note->set_to_one("collection_source", source);
    }
  }
}

// The objects made in a context and saved, each save beside SQLite alone inserting the rows that
// save wrote (bench/FairFloors.h) at each of its batch sizes, half of them just before the save and
// half just after. This machine's speed moves between spells (SQLite's own time, CPU time
// included, changes by half from one second to the next), so each save is compared with the
// lowest of the floor inserts made around it: "times_sqlite" is the median of those ratios, the
// saves alone timed (without making the objects). The target: at most 1.5. "save_ms" and
// "sqlite_ms" are the medians of the saves and of the floors they were compared with;
// "times_lowest_sqlite" is the median save over the lowest floor of the whole run, which a fast
// spell during a slow run makes too high. Against SQLite's 64-row statements alone:
// "times_sqlite_64" pairs each save with the 64-row insert made right after it,
// "times_lowest_sqlite_64" is the median save over the run's lowest 64-row insert, and
// "cpu_times_sqlite_64" the median of the saves' processor time (the process's, all threads) over
// that of the 64-row insert after each: the figure least moved by the disk's syncs and the load.
void BM_InsertTenThousandNodesInOneSave(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // One save, untimed, to learn its rows.
  const bench_floor::SqliteFloor rows = [&] {
    const std::string path = folder + "/rows.sqlite";
    auto ctx = open_root(path);
    const auto before = bench_floor::SqliteFloor::last_rows(path);
    insert_nodes(ctx, 10, 998);
    if (!ctx->save()) throw std::runtime_error("the save failed");
    ctx.reset();
    return bench_floor::SqliteFloor::capture(path, before);
  }();
  constexpr size_t kFloorsPerSave = std::size(bench_floor::SqliteFloor::kRowsPerStatement);
  std::vector<double> saves, floors, all_floors, ratios;
  // Beside them: each save over the 64-row insert made right after it alone, and the processor
  // time of each (all of the process's threads) over that insert's.
  std::vector<double> ratios_64, cpu_ratios, save_cpus, floor_cpus, floors_64;
  int n = 0;
  size_t floor_runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    double floor = std::numeric_limits<double>::infinity();
    double floor_64 = 0, floor_64_cpu = 0;
    auto run_floors = [&](size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const bool rows_64 =
            bench_floor::SqliteFloor::kRowsPerStatement[floor_runs++ % kFloorsPerSave] == 64;
        double cpu = 0;
        all_floors.push_back(rows.insert_seconds(folder + "/floor.sqlite", &cpu));
        floor = std::min(floor, all_floors.back());
        if (rows_64) {
          floor_64 = all_floors.back();
          floor_64_cpu = cpu;
        }
      }
    };
    run_floors(kFloorsPerSave / 2);
    const std::string path = folder + "/store-" + std::to_string(n++) + ".sqlite";
    auto ctx = open_root(path);
    // The floor opens its connection untimed; so does the store (a count opens it).
    ps::FetchRequest count;
    count.entity_name = "Note";
    if (ctx->count_for_fetch_request(count) != 0) throw std::runtime_error("the store is not new");
    state.ResumeTiming();
    insert_nodes(ctx, 10, 998);
    ps::StoreError error;
    bool saved = false;
    const double cpu_start = bench_timing::process_cpu_seconds();
    saves.push_back(bench_timing::seconds_of([&] { saved = ctx->save(&error); }));
    const double save_cpu = bench_timing::process_cpu_seconds() - cpu_start;
    if (!saved) state.SkipWithError(error.debug_description().c_str());
    state.PauseTiming();
    ctx.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(path + suffix);
    run_floors(kFloorsPerSave - kFloorsPerSave / 2);
    floors.push_back(floor);
    ratios.push_back(saves.back() / floor);
    if (floor_64 > 0) {
      ratios_64.push_back(saves.back() / floor_64);
      floors_64.push_back(floor_64);
      cpu_ratios.push_back(save_cpu / floor_64_cpu);
      save_cpus.push_back(save_cpu);
      floor_cpus.push_back(floor_64_cpu);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  const double save = bench_timing::median(saves), lowest = bench_timing::minimum(all_floors);
  state.counters["rows"] = static_cast<double>(rows.new_rows());
  state.counters["save_ms"] = save * 1000;
  state.counters["sqlite_ms"] = bench_timing::median(floors) * 1000;
  state.counters["times_sqlite"] = bench_timing::median(ratios);
  state.counters["lowest_sqlite_ms"] = lowest * 1000;
  state.counters["times_lowest_sqlite"] = lowest > 0 ? save / lowest : 0;
  state.counters["times_sqlite_64"] = bench_timing::median(ratios_64);
  const double lowest_64 = bench_timing::minimum(floors_64);
  state.counters["times_lowest_sqlite_64"] = lowest_64 > 0 ? save / lowest_64 : 0;
  state.counters["lowest_vs_lowest_64"] = lowest_64 > 0 ? bench_timing::minimum(saves) / lowest_64 : 0;
  state.counters["cpu_times_sqlite_64"] = bench_timing::median(cpu_ratios);
  state.counters["save_cpu_ms"] = bench_timing::median(save_cpus) * 1000;
  state.counters["sqlite_64_cpu_ms"] = bench_timing::median(floor_cpus) * 1000;
}
BENCHMARK(BM_InsertTenThousandNodesInOneSave)->Unit(benchmark::kMillisecond);

struct FolderFixture {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/metadata.sqlite";
  std::string folder_uri;
  FolderFixture() {
    auto ctx = open_root(path);
    insert_nodes(ctx, 10, 1000);
    if (!ctx->save()) throw std::runtime_error("fixture save failed");
    ps::FetchRequest request;
    request.entity_name = "NoteCollection";
    request.predicate =
        ps::Predicate::comparison("name", ps::Predicate::Op::Equal, pf::Value("Folder 4"));
    folder_uri = (*ctx->execute_fetch_request(request))[0]->object_id().uri_representation();
  }
};

std::vector<ps::ManagedObjectPtr> children(const ps::ManagedObjectContextPtr& ctx,
                                           const ps::ManagedObjectPtr& folder) {
  std::vector<ps::ManagedObjectPtr> out;
  for (const char* entity : {"NoteCollection", "Note"}) {
    ps::FetchRequest request;
    request.entity_name = entity;
    request.predicate =
        ps::Predicate::comparison("note_collection", ps::Predicate::Op::Equal, pf::Value(folder));
    request.sort_descriptors = {{"row_order"}};
    auto found = ctx->execute_fetch_request(request);
    out.insert(out.end(), found->begin(), found->end());
  }
  return out;
}

void BM_FetchChildrenOfAThousandNodeFolder(benchmark::State& state) {
  static FolderFixture fixture;
  const bool fresh_context = state.range(0) != 0;
  auto ctx = open_root(fixture.path);
  auto store = ctx->persistent_store_coordinator();
  auto folder = ctx->existing_object_with_id(store->managed_object_id_for_uri(fixture.folder_uri));
  size_t count = 0;
  for (auto _ : state) {
    if (fresh_context) {
      state.PauseTiming();
      ctx->reset();
      folder = ctx->existing_object_with_id(store->managed_object_id_for_uri(fixture.folder_uri));
      state.ResumeTiming();
    }
    auto list = children(ctx, folder);
    count = list.size();
    benchmark::DoNotOptimize(list);
  }
  if (count != 1000) state.SkipWithError("the folder does not hold 1,000 children");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
  state.SetLabel(fresh_context ? "empty identity map" : "objects already registered");
}
BENCHMARK(BM_FetchChildrenOfAThousandNodeFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
