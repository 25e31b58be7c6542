// The memory of the preview with its web engine's helper processes, as a user meets it: the real
// preview pane in a window on the display shows notes of the library one after the other, each
// until its page has loaded, and then the proportional set size (PSS) of the process and of every
// process below it (the engine's page, GPU and utility processes) is added up. Twenty notes shown
// are measured against one note shown, each in a fresh process, alternately; "times_one" is the
// median of the twenty over the median of the one.
//
// Goal: twenty notes shown hold at most 1.5 times what one note shown holds.
//
// Run it on a display, as a user sees the preview: under Xvfb with QT_QPA_PLATFORM=xcb (the
// benchmarks' main chooses offscreen when nothing is set).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/LibraryHome.h"
#include "bench/MarkdownCorpus.h"
#include "bench/Processes.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/views/NoteWebView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// The parent of every process.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    out[pid] = parent;
  }
  ::closedir(proc);
  return out;
}

// The process and everything below it.
std::vector<pid_t> process_tree(pid_t root) {
  const auto all = parents();
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : all)
      if (parent == tree[i]) tree.push_back(pid);
  return tree;
}

// A process's PSS in kilobytes; nothing when it is gone.
std::optional<long long> pss_kb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long long value = 0;
  while (rollup >> key) {
    if (key == "Pss:") {
      rollup >> value;
      return value;
    }
    std::string rest;
    std::getline(rollup, rest);
  }
  return std::nullopt;
}

// Runs the event loop for the time given.
void run_for(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.start(10);
  while (clock.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// Shows `count` notes of 40 KB one after the other in the preview pane, each until its page has
// loaded, lets the engine settle, and prints "<pss kB of the tree> <processes in it> <pss kB of
// the process itself>".
const bench_process::Child preview_memory(
    "preview_memory", [](const std::vector<std::string>& args) {
      if (args.size() != 1) return 2;
      const int count = std::stoi(args[0]);
      LibraryHome home;
      Database::load_or_create("bench-preview-memory");
      std::filesystem::create_directories(home.path() + "/Library");
      auto root = CollectionSource::create_item(
                      pf::Dictionary{{"name", "Library"},
                                     {"source_url", pf::Value(home.path() + "/Library")},
                                     {"source_type", "folder"},
                                     {"no_monitoring", pf::Value(true)}})
                      ->root_collection();
      std::vector<std::shared_ptr<Note>> notes;
      for (int i = 0; i < count; ++i) {
        auto note = Note::create_item(pf::Dictionary{
            {"name", pf::Value("Note " + std::to_string(i))}, {"parent", pf::Value(root)}});
        // Each note its own text: no page is another's.
        if (!note->set_content("# Note " + std::to_string(i) + "\n\n" +
                               bench_corpus::markdown_note(40 << 10)))
          return 1;
        notes.push_back(note);
      }
      auto window = ak::Window::make(ak::Rect(0, 0, 1000, 800));
      auto pane = std::make_shared<PreviewController>();
      pane->view()->set_frame(window->content_view()->bounds());
      window->content_view()->add_subview(pane->view());
      window->make_key_and_order_front();
      for (const auto& note : notes) {
        pane->show_item(note);
        auto child = std::dynamic_pointer_cast<NoteController>(pane->current_controller());
        if (!child) return 1;
        QElapsedTimer clock;
        clock.start();
        auto view = child->webview();
        while (!(view && view->finished_loading() && !view->is_loading())) {
          if (clock.elapsed() > 120000) return 1;
          run_for(20);
          view = child->webview();
        }
        // A reader's glance at the page before the next.
        run_for(300);
      }
      run_for(3000);
      long long total = 0;
      const auto tree = process_tree(::getpid());
      for (pid_t pid : tree)
        total += pss_kb(pid).value_or(0);
      std::printf("%lld %zu %lld\n", total, tree.size(), pss_kb(::getpid()).value_or(0));
      return 0;
    });

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void BM_PreviewMemoryTwentyNotesAgainstOne(benchmark::State& state) {
  struct Side {
    std::vector<double> tree_mb, processes, own_mb;
  } one, twenty;
  auto measure = [&](int count, Side& side) {
    const auto out = bench_process::run_child("preview_memory", {std::to_string(count)});
    double kb = 0, n = 0, own = 0;
    if (!out || std::sscanf(out->c_str(), "%lf %lf %lf", &kb, &n, &own) != 3)
      throw std::runtime_error("the measuring process failed");
    side.tree_mb.push_back(kb / 1024.0);
    side.processes.push_back(n);
    side.own_mb.push_back(own / 1024.0);
  };
  try {
    for (auto _ : state) {
      const bool one_first = state.iterations() % 2 == 1;
      if (one_first) measure(1, one);
      measure(20, twenty);
      if (!one_first) measure(1, one);
    }
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  state.counters["one_mb"] = median(one.tree_mb);
  state.counters["twenty_mb"] = median(twenty.tree_mb);
  state.counters["one_processes"] = median(one.processes);
  state.counters["twenty_processes"] = median(twenty.processes);
  state.counters["one_app_mb"] = median(one.own_mb);
  state.counters["twenty_app_mb"] = median(twenty.own_mb);
  state.counters["times_one"] = median(twenty.tree_mb) / median(one.tree_mb);
}
BENCHMARK(BM_PreviewMemoryTwentyNotesAgainstOne)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
