// The editor's line and table commands on large texts, in the editor pane shown in a window:
//
// - ShiftRight: Shift Right over a selection of 20,000 lines (the whole text), through the
//   responder chain as a menu sends it;
// - CleanupTableTransform: the table clean-up alone over 1 MB of misaligned pipe tables;
// - CleanupTableCommand: Cleanup Table over the same 1 MB selected in the editor.
//
// Each command must be one undo step: the counter "undo_steps" is the number of steps one command
// added (1 when right).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "LibraryHome.h"
#include "common/vezodazi_zazivu/helpers/MarkdownTableCleanup.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/Window.h"

namespace ak = platform::appkit;
using ak::TextRange;

namespace {

void process_events() {
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
}

class Sender : public ak::UserInterfaceItem {
 public:
  explicit Sender(std::string action) : action_(std::move(action)) {}
  const std::string& action() const override { return action_; }

 private:
  std::string action_;
};

struct Editor {
  LibraryHome home;
  std::shared_ptr<EditNoteController> controller;
  std::shared_ptr<ak::Window> window = ak::Window::make(ak::Rect(0, 0, 1000, 800));

  Editor() {
    Preferences::set_defaults();
    controller = EditNoteController::make();
    controller->prepare_view(nullptr);
    auto view = controller->view();
    view->set_frame(window->content_view()->bounds());
    window->content_view()->add_subview(view);
    window->make_key_and_order_front();
    process_events();
  }
  ~Editor() { window->order_out(); }
  MarkdownEditorTextView& field() { return *controller->edit_field(); }

  // Loads the text, selects all of it, and answers how many undo steps the action adds.
  size_t run(benchmark::State& state, const std::string& text, const std::string& action) {
    size_t steps = 0;
    for (auto _ : state) {
      state.PauseTiming();
      controller->set_content(text);
      field().set_selected_range(TextRange{0, field().length()});
      const size_t before = field().undo_manager()->undo_levels();
      Sender sender(action);
      state.ResumeTiming();
      ak::ResponderChain::send_action(action, nullptr, sender, &field());
      state.PauseTiming();
      process_events();
      steps = field().undo_manager()->undo_levels() - before;
      state.ResumeTiming();
    }
    return steps;
  }
};

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "- line " + std::to_string(i) + " of a list that is shifted right\n";
  return text;
}

// Pipe tables with cells of uneven widths, a paragraph between them, up to the size in bytes.
std::string tables(size_t bytes) {
  std::string text;
  int n = 0;
  while (text.size() < bytes) {
    text += "Table " + std::to_string(n) + "\n\n|Name|Quantity|Note|\n|:--|--:|:-:|\n";
    for (int row = 0; row < 12; ++row)
      text += "|item " + std::to_string(n * 12 + row) + "|" + std::to_string(row * 37 % 1000) +
              "|" + std::string(static_cast<size_t>(row % 7 + 1), 'x') + "|\n";
    text += "\n";
    ++n;
  }
  return text;
}

void BM_ShiftRight(benchmark::State& state) {
  Editor editor;
  const std::string text = lines(static_cast<int>(state.range(0)));
  state.counters["undo_steps"] = static_cast<double>(editor.run(state, text, "formatShiftRight:"));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_CleanupTableTransform(benchmark::State& state) {
  const std::u16string text =
      platform::foundation::text::utf16(tables(static_cast<size_t>(state.range(0))));
  size_t out = 0;
  for (auto _ : state)
    out = MarkdownTransforms::TableCleanup().process_text(std::u16string_view(text)).size();
  state.counters["chars_out"] = static_cast<double>(out);
}

void BM_CleanupTableCommand(benchmark::State& state) {
  Editor editor;
  const std::string text = tables(static_cast<size_t>(state.range(0)));
  state.counters["undo_steps"] =
      static_cast<double>(editor.run(state, text, "formatCleanupTable:"));
}

}  // namespace

BENCHMARK(BM_ShiftRight)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CleanupTableTransform)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanupTableCommand)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);
