// The sidebar over a library of 10,000 notes, 5,000 of them in one folder (the rest in 50
// folders of 100): expanding that folder, and reloading the whole outline with it expanded. Both
// ask the library for the rows and make views for the rows in sight only; the target is under
// 100 ms each. The counters say how many rows there are and how many cells each step made.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "bench/LibraryHome.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"

namespace {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

constexpr int kBigFolder = 5000;
constexpr int kFolders = 50;
constexpr int kNotesPerFolder = 100;

// The library and a sidebar over it in a window, made once for the run.
class SidebarLibrary {
 public:
  // Built on the first call and never deleted, so the window and views are not torn down during
  // static destruction after main returns. Both benchmarks get the same object, and whatever one
  // leaves expanded or collapsed is what the next one finds.
  static SidebarLibrary& shared() {
    static SidebarLibrary* made = new SidebarLibrary;
    return *made;
  }

  SidebarController& sidebar() { return *main_->sidebar_controller(); }
  OutlineView& outline() { return *sidebar().outline_view(); }
  const std::shared_ptr<NoteCollection>& big() const { return big_; }

 private:
  // The order matters: the notes must be on disk before the refresh that looks for them, and the
  // outline can expand the root collection only once the controller and its view exist. A failed
  // step throws, so no benchmark runs over a partial library.
  SidebarLibrary() {
    const std::string folder = home_.path() + "/Library";
    auto note = [](const std::string& path) {
      if (!pf::FileWriter::write_atomically(path, "# Note\n")) throw std::runtime_error(path);
    };
    pf::FileOperations::make_folders(folder + "/Big");
    // Names run from Note 0 to Note 4999 here; with the 50 times 100 notes below, that makes the
    // 10,000.
    for (int n = 0; n < kBigFolder; ++n)
      note(folder + "/Big/Note " + std::to_string(n) + ".md");
    for (int f = 0; f < kFolders; ++f) {
      const std::string sub = folder + "/Folder " + std::to_string(f);
      pf::FileOperations::make_folders(sub);
      for (int n = 0; n < kNotesPerFolder; ++n)
        note(sub + "/Note " + std::to_string(n) + ".md");
    }
    Database::load_or_create("sidebar");
    auto source = CollectionSource::create_item(pf::Dictionary{
        {"name", "Library"}, {"source_url", pf::Value(folder)}, {"source_type", "folder"}});
    source->root_collection()->refresh(std::nullopt);
    // Keeps the collection object itself, because the outline is later asked to expand and
    // collapse by item, not by name or row.
    for (const auto& child : source->root_collection()->children())
      if (child->name() == "Big") big_ = std::dynamic_pointer_cast<NoteCollection>(child);
    if (!big_) throw std::runtime_error("the big folder was not indexed");

    window_ = ak::Window::make(ak::Rect(0, 0, 260, 700));
    main_ = std::make_shared<MainController>();
    main_->view()->set_frame(ak::Rect(0, 0, 260, 700));
    window_->set_content_view(main_->view());
    window_->order_front();
    window_->layout_if_needed();
    // Showing the window, laying it out and handling the pending events here keeps that one-time
    // work out of the timed loops.
    QApplication::processEvents();
    outline().expand_item(source->root_collection());
    // A negative row means the outline does not show the folder, so expanding it would measure
    // nothing useful.
    if (outline().row_for_item(big_) < 0) throw std::runtime_error("the big folder has no row");
  }

  // Declared first, so it is constructed before the constructor body asks it for the path.
  LibraryHome home_;
  std::shared_ptr<NoteCollection> big_;
  std::shared_ptr<ak::Window> window_;
  std::shared_ptr<MainController> main_;
};

void BM_SidebarExpandBigFolder(benchmark::State& state) {
  auto& library = SidebarLibrary::shared();
  auto& outline = library.outline();
  int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass has to start collapsed, since the previous one left the folder expanded. The
    // collapse and both counter reads fall in paused stretches, leaving the expansion alone on the
    // clock.
    outline.collapse_item(library.big());
    const int64_t before = library.sidebar().sidebar_delegate()->cell_views_made();
    state.ResumeTiming();
    outline.expand_item(library.big());
    state.PauseTiming();
    // The delegate's count is a running total, so the difference is what this pass made. It is
    // overwritten each time, and the reported figure is the last pass's.
    made = library.sidebar().sidebar_delegate()->cell_views_made() - before;
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(outline.number_of_rows());
  state.counters["cells_made"] = static_cast<double>(made);
}
// Five repetitions, reported only as aggregates such as the mean and median.
BENCHMARK(BM_SidebarExpandBigFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_SidebarReloadAll(benchmark::State& state) {
  auto& library = SidebarLibrary::shared();
  auto& outline = library.outline();
  // Expanded here rather than relying on the other benchmark, which a filter on the command line
  // can leave out.
  outline.expand_item(library.big());
  int64_t made = 0;
  for (auto _ : state) {
    const int64_t before = library.sidebar().sidebar_delegate()->cell_views_made();
    library.sidebar().reload_sidebar_data();
    state.PauseTiming();
    made = library.sidebar().sidebar_delegate()->cell_views_made() - before;
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(outline.number_of_rows());
  state.counters["cells_made"] = static_cast<double>(made);
}
BENCHMARK(BM_SidebarReloadAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
