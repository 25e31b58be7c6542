// The PDF and web-archive exports of a 1 MB note on a real web engine, from the panel's answer to
// the file written: the page built and loaded off screen, then paginated into a PDF on A4, or
// saved as an MHTML archive, and written over the file. Each iteration builds the page anew (the
// note's rendered page and the remembered filter runs dropped, as for a note exported first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/LibraryHome.h"
#include "bench/MarkdownCorpus.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/services/ExportPDFService.h"
#include "macos/app/services/ExportWebarchiveService.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/web/WebView.h"

namespace {

namespace pf = platform::foundation;

struct Exports {
  LibraryHome home;
  std::shared_ptr<Note> note;
  std::string out;
  int alerts = 0;
  std::string last_alert;

  Exports() {
    platform::web::WebView::set_load_wait_limit_for_testing(300);
    const std::string& h = home.path();
    Database::load_or_create("bench-exports");
    std::filesystem::create_directories(h + "/Library");
    out = h + "/Exports";
    std::filesystem::create_directories(out);
    auto root =
        CollectionSource::create_item(pf::Dictionary{{"name", "Library"},
                                                     {"source_url", pf::Value(h + "/Library")},
                                                     {"source_type", "folder"},
                                                     {"no_monitoring", pf::Value(true)}})
            ->root_collection();
    note = Note::create_item(pf::Dictionary{{"name", "Big"}, {"parent", pf::Value(root)}});
    if (!note->set_content(bench_corpus::markdown_note(1 << 20)))
      throw std::runtime_error("note not written");
    pf::Alerts::set_interceptor([this](const pf::AlertRequest& alert) {
      ++alerts;
      last_alert = alert.message + ": " + alert.informative;
      return 0;
    });
  }

  // Answers the next panel with the file, on A4 portrait.
  void answer_with(const std::string& path) {
    pf::Panels::set_interceptor([path](const pf::PanelRequest& request) {
      pf::PanelResponse response;
      response.ok = true;
      response.paths = {path};
      response.paper_size = pf::Size{595, 842};
      response.orientation = 0;
      request.completion(response);
    });
  }

  void fresh_page() {
    note->delete_rendered_cache_contents();
    HtmlTemplate::reset_for_testing();
  }
};

Exports& exports() {
  static Exports* e = new Exports;
  return *e;
}

template <class Service>
void time_export(benchmark::State& state, const std::string& file) {
  auto& e = exports();
  const std::string path = e.out + "/" + file;
  e.answer_with(path);
  std::make_shared<Service>(e.note, nullptr)->execute();  // the engine's first start
  e.alerts = 0;
  for (auto _ : state) {
    e.fresh_page();
    std::filesystem::remove(path);
    const auto start = std::chrono::steady_clock::now();
    std::make_shared<Service>(e.note, nullptr)->execute();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (e.alerts > 0 || !std::filesystem::exists(path)) {
      static std::string error;
      error = "the export failed: " + e.last_alert;
      return state.SkipWithError(error.c_str());
    }
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.SetLabel("1 MB note");
}

void BM_ExportPDF(benchmark::State& state) {
  time_export<ExportPDFService>(state, "Big.pdf");
}
BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ExportWebArchive(benchmark::State& state) {
  time_export<ExportWebarchiveService>(state, "Big.mhtml");
}
BENCHMARK(BM_ExportWebArchive)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
