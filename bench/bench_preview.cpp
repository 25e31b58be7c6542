// The preview on a real web engine: from a display request to the loaded page, for notes of
// 10 KB, 1 MB and 3 MB and for 1 MB of misnested markup (the costly road of the HTML parser),
// shown for the first time (no rendered page, no remembered filter runs) and again (the rendered
// page current); and the main thread's own share of a request, the `display_data` call.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/LibraryHome.h"
#include "bench/MarkdownCorpus.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/views/NoteWebView.h"
#include "platform/appkit/Window.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

constexpr int64_t kMisnested = -1;  // the size argument of the misnested markup

std::string text_for(int64_t arg) {
  if (arg == kMisnested) {
    std::string text;
    while (text.size() < (1u << 20))
      text += "<p><b>x</p>\n";
    return text;
  }
  return bench_corpus::markdown_note(static_cast<size_t>(arg));
}

// A library in a temporary home and a preview web view in a window.
struct Preview {
  LibraryHome home;
  std::shared_ptr<NoteCollection> root;
  std::shared_ptr<ak::Window> window;
  std::shared_ptr<NoteWebView> view;
  std::map<int64_t, std::shared_ptr<Note>> notes;

  Preview() {
    const std::string& h = home.path();
    Database::load_or_create("bench-preview");
    std::filesystem::create_directories(h + "/Library");
    root = CollectionSource::create_item(
               pf::Dictionary{{"name", "Library"},
                              {"source_url", pf::Value(h + "/Library")},
                              {"source_type", "folder"},
                              {"no_monitoring", pf::Value(true)}})
               ->root_collection();
    window = ak::Window::make(ak::Rect(0, 0, 1000, 800));
    view = NoteWebView::create_instance(window->content_view()->bounds());
    window->content_view()->add_subview(view);
    view->setup();
  }

  const std::shared_ptr<Note>& note(int64_t arg) {
    auto& n = notes[arg];
    if (!n) {
      n = Note::create_item(pf::Dictionary{{"name", pf::Value("Note " + std::to_string(arg))},
                                           {"parent", pf::Value(root)}});
      if (!n->set_content(text_for(arg))) throw std::runtime_error("note not written");
    }
    return n;
  }

  // Runs the event loop until the view's latest request has loaded (waking for events only, so
  // that the waiting costs the main thread nothing).
  bool wait_loaded() {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(10);
    while (!(view->finished_loading() && !view->is_loading())) {
      if (clock.elapsed() > 180000) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
  }
};

Preview& preview() {
  static Preview* p = new Preview;
  return *p;
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10 << 10)->Arg(1 << 20)->Arg(3 << 20)->Arg(kMisnested)->Unit(benchmark::kMillisecond);
}

void label(benchmark::State& state) {
  state.SetLabel(state.range(0) == kMisnested ? "1 MB of <p><b>x</p>"
                                              : std::to_string(state.range(0) >> 10) + " KB");
}

// Requests for the note, each timed to its loaded page; with `first_view` the note's rendered page
// and the remembered filter runs are dropped before each (a note shown for the first time).
void time_requests(benchmark::State& state, bool first_view) {
  auto& p = preview();
  const auto& n = p.note(state.range(0));
  p.view->display_data(n);  // the engine's and the renderer's first passes
  if (!p.wait_loaded()) return state.SkipWithError("the page did not load");
  for (auto _ : state) {
    if (first_view) {
      n->delete_rendered_cache_contents();
      HtmlTemplate::reset_for_testing();
    }
    const auto start = std::chrono::steady_clock::now();
    p.view->display_data(n);
    if (!p.wait_loaded()) return state.SkipWithError("the page did not load");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  label(state);
}

void BM_RequestToLoadedPage(benchmark::State& state) {
  time_requests(state, true);
}
BENCHMARK(BM_RequestToLoadedPage)->Apply(sizes)->UseManualTime()->Iterations(3);

// The same note shown again: its rendered page is current.
void BM_RequestToLoadedPageAgain(benchmark::State& state) {
  time_requests(state, false);
}
BENCHMARK(BM_RequestToLoadedPageAgain)->Apply(sizes)->UseManualTime()->Iterations(3);

// What a request costs the main thread before it returns: the base path, the pending line and
// the start of the build on its queue.
void BM_DisplayDataMainThread(benchmark::State& state) {
  auto& p = preview();
  const auto& n = p.note(state.range(0));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    p.view->display_data(n);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!p.wait_loaded()) return state.SkipWithError("the page did not load");
  }
  label(state);
}
// The page build alone, on the calling thread (what the request's queue does).
void BM_PageBuildOnly(benchmark::State& state) {
  auto& p = preview();
  const auto& n = p.note(state.range(0));
  for (auto _ : state) {
    n->delete_rendered_cache_contents();
    HtmlTemplate::reset_for_testing();
    const auto page = NoteWebView::create_html(n);
    benchmark::DoNotOptimize(NoteWebView::prepared_page(page.html, true));
    state.counters["page_bytes"] = static_cast<double>(page.html.size());
  }
  label(state);
}
BENCHMARK(BM_PageBuildOnly)->Apply(sizes)->Iterations(3);

BENCHMARK(BM_DisplayDataMainThread)
    ->Apply(sizes)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
