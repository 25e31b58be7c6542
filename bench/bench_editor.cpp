// The editor with a long note (10 KB, 100 KB, 1 MB of generated Markdown), shown in a window the
// way the editor pane shows it, the whole text highlighted first:
//
// - Keystroke: one character typed in the middle of what is visible (the edit, its undo record,
//   the notice and the moved display attributes);
// - TimerToPainted: what follows the pause after typing, from the timer firing to the visible
//   part painted on screen: the parse of the text around the visible part, the painting of the
//   visible range, and the view's repaint. The target is under 16 ms (one frame);
// - TimerToPaintedNoBlankLine: the same at the end of a note without any blank line, where the
//   parse reaches back to the start of the text;
// - WholeTextParse and WholeTextPaint: the two halves of the background highlighting that runs
//   when the editor is shown (the parse off the main thread, the painting on it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <memory>
#include <string>

#include "LibraryHome.h"
#include "MarkdownCorpus.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/Window.h"

namespace ak = platform::appkit;
using ak::TextRange;

namespace {

void process_events() {
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
}

// The editor pane in a shown window with the text, the whole text highlighted, scrolled to the
// middle.
struct Editor {
  LibraryHome home;
  std::shared_ptr<EditNoteController> controller;
  std::shared_ptr<ak::Window> window = ak::Window::make(ak::Rect(0, 0, 1000, 800));

  explicit Editor(const std::string& text) {
    Preferences::set_defaults();
    controller = EditNoteController::make();
    controller->prepare_view(nullptr);
    controller->set_content(text);
    auto view = controller->view();
    view->set_frame(window->content_view()->bounds());
    window->content_view()->add_subview(view);
    window->make_key_and_order_front();
    process_events();
    highlight_all();
    const int64_t middle = field().length() / 2;
    field().set_selected_range(TextRange{middle, 0});
    field().scroll_cursor_to_top(TextRange{middle, 0});
    process_events();
  }
  ~Editor() { window->order_out(); }

  MarkdownEditorTextView& field() { return *controller->edit_field(); }
  MarkdownHighlighter& highlighter() { return *controller->mdhighlighter(); }
  void highlight_all() {
    highlighter().apply_highlighting(highlighter().parse(field().string()), std::nullopt);
  }
  // The caret's line on screen, inside the visible part.
  int64_t caret() { return field().selected_range().location; }
};

std::string no_blank_line(size_t bytes) {
  std::string text;
  int i = 0;
  while (text.size() < bytes)
    text += "Line " + std::to_string(i++) + " of one long paragraph with *emphasis* and `code`\n";
  return text;
}

void BM_Keystroke(benchmark::State& state) {
  Editor editor(bench_corpus::markdown_note(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    editor.field().insert_text(std::u16string_view(u"x"));
    state.PauseTiming();
    process_events();
    state.ResumeTiming();
  }
}

void timer_to_painted(benchmark::State& state, Editor& editor) {
  auto* viewport = editor.field().text_edit()->viewport();
  for (auto _ : state) {
    state.PauseTiming();
    editor.field().insert_text(std::u16string_view(u"x"));
    process_events();
    state.ResumeTiming();
    editor.highlighter().text_view_update_timer_fire();
    viewport->repaint();
  }
  state.counters["source_chars"] =
      static_cast<double>(editor.highlighter().visible_source().length);
}

void BM_TimerToPainted(benchmark::State& state) {
  Editor editor(bench_corpus::markdown_note(static_cast<size_t>(state.range(0))));
  timer_to_painted(state, editor);
}

void BM_TimerToPaintedNoBlankLine(benchmark::State& state) {
  Editor editor(no_blank_line(static_cast<size_t>(state.range(0))));
  editor.field().set_selected_range(TextRange{editor.field().length(), 0});
  editor.field().scroll_cursor_to_top(TextRange{editor.field().length(), 0});
  process_events();
  timer_to_painted(state, editor);
}

void BM_WholeTextParse(benchmark::State& state) {
  Editor editor(bench_corpus::markdown_note(static_cast<size_t>(state.range(0))));
  const std::string text = editor.field().string();
  size_t elements = 0;
  for (auto _ : state)
    elements = editor.highlighter().parse(text).size();
  state.counters["elements"] = static_cast<double>(elements);
}

void BM_WholeTextPaint(benchmark::State& state) {
  Editor editor(bench_corpus::markdown_note(static_cast<size_t>(state.range(0))));
  const ElementList elements = editor.highlighter().parse(editor.field().string());
  for (auto _ : state)
    editor.highlighter().apply_highlighting(elements, std::nullopt);
}

}  // namespace

BENCHMARK(BM_Keystroke)->Apply(bench_corpus::note_sizes);
BENCHMARK(BM_TimerToPainted)->Apply(bench_corpus::note_sizes);
BENCHMARK(BM_TimerToPaintedNoBlankLine)->Apply(bench_corpus::note_sizes);
BENCHMARK(BM_WholeTextParse)->Apply(bench_corpus::note_sizes);
BENCHMARK(BM_WholeTextPaint)->Apply(bench_corpus::note_sizes);
