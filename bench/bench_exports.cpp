// The PDF and web-archive exports of a 1 MB note on a real web engine, from the panel's answer to
// the file written: the page built and loaded off screen, then paginated into a PDF on A4, or
// saved as an MHTML archive, and written over the file. Each iteration builds the page anew (the
// note's rendered page and the remembered filter runs dropped, as for a note exported first).
//
// And the print command, from the command to the print dialog's first paint, the real dialog on
// the display of the run (Xvfb: QT_QPA_PLATFORM=xcb): the page is built, loaded and typeset first,
// then the dialog comes up. For a 100 KB note of the ordinary corpus (mathematics off) and for
// the 1 MB note with its mathematics on. The dialog is then cancelled before the next iteration.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QPrintDialog>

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
#include "macos/app/services/PrintDocumentService.h"
#include "platform/appkit/Panels.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/WebView.h"

namespace {

namespace pf = platform::foundation;

struct Exports {
  LibraryHome home;
  std::shared_ptr<Note> note;      // 1 MB of the feature corpus
  std::shared_ptr<Note> ordinary;  // 100 KB of the ordinary corpus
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
    ordinary =
        Note::create_item(pf::Dictionary{{"name", "Ordinary"}, {"parent", pf::Value(root)}});
    if (!ordinary->set_content(bench_corpus::ordinary_note(100 << 10)))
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
    ordinary->delete_rendered_cache_contents();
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

// The first paint of a print dialog, seen from the application's event filter.
class DialogPainted : public QObject {
 public:
  QPrintDialog* dialog = nullptr;
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted)
      if (auto* d = qobject_cast<QPrintDialog*>(watched)) {
        dialog = d;
        painted = true;
      }
    return false;
  }
};

// Argument 0: the 100 KB ordinary note, mathematics off; 1: the 1 MB note with mathematics on.
void BM_PrintCommandToDialogShown(benchmark::State& state) {
  auto& e = exports();
  const bool big = state.range(0) == 1;
  const auto item = big ? e.note : e.ordinary;
  pf::UserDefaults::standard()->set_object(pf::Value(big), "mathjax");
  pf::Panels::set_interceptor(nullptr);
  platform::appkit::install_panel_presenter();
  DialogPainted watch;
  qApp->installEventFilter(&watch);
  e.alerts = 0;
  auto print_once = [&](bool timed) -> double {
    e.fresh_page();
    watch.dialog = nullptr;
    watch.painted = false;
    const auto start = std::chrono::steady_clock::now();
    PrintDocumentService(item).execute();
    while (!watch.painted && e.alerts == 0)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (watch.dialog) watch.dialog->reject();
    for (int i = 0; i < 20; ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    return timed ? seconds : 0;
  };
  print_once(false);  // the engine's first start, the printers' first listing
  for (auto _ : state) {
    state.SetIterationTime(print_once(true));
    if (e.alerts > 0) {
      static std::string error;
      error = "the print failed: " + e.last_alert;
      state.SkipWithError(error.c_str());
      break;
    }
  }
  qApp->removeEventFilter(&watch);
  pf::Panels::set_presenter(nullptr);
  state.SetLabel(big ? "1 MB note with math" : "100 KB ordinary note");
}
BENCHMARK(BM_PrintCommandToDialogShown)
    ->ArgName("note")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
