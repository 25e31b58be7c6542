// The renderer's Markdown conversion (grid commands, the math switch and markdown-it in the
// embedded engine) against markdown-it alone in a warm node on the same generated notes, in blocks
// alternating with blocks of node's renders ("times_node", against node's steady state;
// "times_node_first", the first renders of the blocks); the crossings of text into and out of the
// engine; and remark's parse with its tree converted, as the highlighter uses it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "bench/MarkdownCorpus.h"
#include "bench/NodeMarkdownIt.h"
#include "bench/Processes.h"
#include "bench/Timings.h"
#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/helpers/RemarkJS.h"
#include "platform/foundation/Json.h"
#include "platform/js/JavaScript.h"

namespace {

const std::string& note(size_t bytes) {
  return bench_corpus::note(bytes, bench_corpus::Corpus::Features);
}

using bench_corpus::comparison_key;

void BM_RendererToHtml(benchmark::State& state) {
  const std::string& text = bench_corpus::note_of(state);
  auto renderer = MarkdownRenderer::instance();
  bench_node::run_against_node(state, comparison_key("RendererToHtml", state), text,
                               [&] { benchmark::DoNotOptimize(renderer->to_html(text)); });
}
BENCHMARK(BM_RendererToHtml)->Apply(bench_corpus::corpus_sizes);

// The renderer's conversion of ordinary notes just under and just over the size from which a
// collection of the engine's garbage follows (1 MiB), as a user meets it: one conversion in a fresh
// process, either the process's first (`warm` 0: the engine made, nothing converted yet) or after
// a small note has been converted until its timings settled (`warm` 1). "ns_per_byte" is the median
// conversion's time over the text's size (processes of both sizes alternate: run the two together);
// the two sizes should cost the same per byte.
std::string note_of_exactly(size_t bytes) {
  std::string text = bench_corpus::ordinary_note(bytes);
  text.resize(text.rfind('\n', bytes - 1) + 1);
  text.append(bytes - text.size(), '\n');
  return text;
}

int one_conversion(const std::vector<std::string>& args) {
  if (args.size() != 2) return 2;
  const std::string text = note_of_exactly(std::stoul(args[0]));
  const std::string& small = bench_corpus::note(10 << 10, bench_corpus::Corpus::Ordinary);
  auto renderer = MarkdownRenderer::instance();
  if (args[1] == "1")
    bench_timing::settle([&] { benchmark::DoNotOptimize(renderer->to_html(small)); });
  const double seconds =
      bench_timing::seconds_of([&] { benchmark::DoNotOptimize(renderer->to_html(text)); });
  std::printf("%.9f\n", seconds);
  return 0;
}
const bench_process::Child one_conversion_child("one_conversion", one_conversion);

void BM_RendererAroundLimit(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto out = bench_process::run_child(
        "one_conversion", {std::to_string(bytes), std::to_string(state.range(1))});
    if (!out) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    seconds.push_back(std::stod(*out));
    state.SetIterationTime(seconds.back());
  }
  state.counters["ms"] = bench_timing::median(seconds) * 1e3;
  state.counters["ns_per_byte"] = bench_timing::median(seconds) * 1e9 / static_cast<double>(bytes);
}
BENCHMARK(BM_RendererAroundLimit)
    ->ArgNames({"bytes", "warm"})
    ->Args({1046000, 0})
    ->Args({1050000, 0})
    ->Args({1046000, 1})
    ->Args({1050000, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first render of a note in a fresh process, as a user meets it with the first notes opened
// after a launch: the renderer made (untimed; "make_ms"), then, when `before` is not 0, a note of
// that many bytes converted first (untimed), then the note converted once (timed). Node's fresh
// process does the same with markdown-it ("node_load_ms" its loading). Processes of the two sides
// alternate; "times_node" is the median of ours over node's median.
int first_render(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  const auto corpus = static_cast<bench_corpus::Corpus>(std::stoi(args[2]));
  const std::string text = bench_corpus::note(std::stoul(args[0]), corpus);
  const size_t before_bytes = std::stoul(args[1]);
  const std::string before = before_bytes ? bench_corpus::note(before_bytes, corpus) : std::string();
  std::shared_ptr<MarkdownRenderer> renderer;
  const double make = bench_timing::seconds_of([&] { renderer = MarkdownRenderer::instance(); });
  if (!before.empty() && renderer->to_html(before).empty()) return 1;
  std::string page;
  const double seconds = bench_timing::seconds_of([&] { page = renderer->to_html(text); });
  if (page.empty()) return 1;
  std::printf("%.9f %.9f\n", seconds, make);
  return 0;
}
const bench_process::Child first_render_child("first_render", first_render);

void BM_FirstRenderInFreshProcess(benchmark::State& state) {
  const auto bytes = std::to_string(state.range(0));
  const auto before_bytes = static_cast<size_t>(state.range(1));
  const auto corpus = static_cast<bench_corpus::Corpus>(state.range(2));
  const std::string& text = bench_corpus::note(static_cast<size_t>(state.range(0)), corpus);
  const std::string before =
      before_bytes ? bench_corpus::note(before_bytes, corpus) : std::string();
  std::vector<double> ours, makes, nodes, node_loads;
  for (auto _ : state) {
    const bool node_first = state.iterations() % 2 == 1;
    const auto run_node = [&] {
      if (auto n = bench_node::markdown_it_first_render(text, before)) {
        nodes.push_back(n->seconds);
        node_loads.push_back(n->load_seconds);
      }
    };
    if (node_first) run_node();
    const auto out = bench_process::run_child(
        "first_render", {bytes, std::to_string(before_bytes), std::to_string(state.range(2))});
    double seconds = 0, make = 0;
    if (!out || std::sscanf(out->c_str(), "%lf %lf", &seconds, &make) != 2) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    ours.push_back(seconds);
    makes.push_back(make);
    state.SetIterationTime(seconds);
    if (!node_first) run_node();
  }
  state.counters["ms"] = bench_timing::median(ours) * 1e3;
  state.counters["make_ms"] = bench_timing::median(makes) * 1e3;
  if (nodes.empty()) return;
  state.counters["node_ms"] = bench_timing::median(nodes) * 1e3;
  state.counters["node_load_ms"] = bench_timing::median(node_loads) * 1e3;
  state.counters["times_node"] = bench_timing::median(ours) / bench_timing::median(nodes);
}
BENCHMARK(BM_FirstRenderInFreshProcess)
    ->ArgNames({"bytes", "before", "ordinary"})
    ->Args({10 << 10, 0, 1})
    ->Args({10 << 10, 1 << 10, 1})
    ->Args({10 << 10, 0, 0})
    ->Args({10 << 10, 1 << 10, 0})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A long ordinary note converted right after the one before it (`collected` 0), or after the
// collection that note left pending has run (`collected` 1, as when the next long note is opened
// a moment later): "faults" is the rendering thread's page faults a conversion. What the second
// costs more is the memory the collection handed back, taken again page by page.
void BM_LongNoteAfterCollection(benchmark::State& state) {
  const std::string& text = bench_corpus::note(1 << 20, bench_corpus::Corpus::Ordinary);
  auto renderer = MarkdownRenderer::instance();
  benchmark::DoNotOptimize(renderer->to_html(text));
  std::vector<double> faults;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 1) renderer->collect_pending_garbage();
    struct rusage before {};
    ::getrusage(RUSAGE_THREAD, &before);
    state.ResumeTiming();
    benchmark::DoNotOptimize(renderer->to_html(text));
    state.PauseTiming();
    struct rusage after {};
    ::getrusage(RUSAGE_THREAD, &after);
    faults.push_back(static_cast<double>(after.ru_minflt - before.ru_minflt));
    state.ResumeTiming();
  }
  state.counters["faults"] = bench_timing::median(faults);
}
BENCHMARK(BM_LongNoteAfterCollection)
    ->ArgName("collected")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// A renderer of its own: a new engine with markdown-it and its plugins loaded.
void BM_NewRenderer(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(std::make_unique<MarkdownRenderer>());
}
BENCHMARK(BM_NewRenderer)->Unit(benchmark::kMillisecond);

// The parts of a conversion: markdown-it's render call through the bridge, and the grid commands.
void BM_EngineRenderOnly(benchmark::State& state) {
  const std::string& text = bench_corpus::note_of(state);
  auto renderer = MarkdownRenderer::instance();
  bench_node::run_against_node(state, comparison_key("EngineRenderOnly", state), text, [&] {
    benchmark::DoNotOptimize(renderer->markdownit().render(text));
  });
}
BENCHMARK(BM_EngineRenderOnly)->Apply(bench_corpus::corpus_sizes);

void BM_GridCommands(benchmark::State& state) {
  const std::string& text = note(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string copy = text;
    MarkdownTransforms::Commands::replace_rows_now(copy);
    MarkdownTransforms::Commands::replace_cols_now(copy);
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GridCommands)->Apply(bench_corpus::note_sizes);

// Node's renders after its warm-up, one an iteration.
void BM_NodeMarkdownItAlone(benchmark::State& state) {
  bench_node::report_markdown_it(state, note(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_NodeMarkdownItAlone)->Apply(bench_corpus::note_sizes)->UseManualTime()->Iterations(20);

void BM_RemarkParseTree(benchmark::State& state) {
  const std::string& text = note(static_cast<size_t>(state.range(0)));
  static auto parser = std::make_unique<RemarkJS::Parser>(
      platform::foundation::Dictionary{{"commonmark", platform::foundation::Value(true)}});
  parser->parse(text);
  for (auto _ : state)
    benchmark::DoNotOptimize(parser->parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RemarkParseTree)->Apply(bench_corpus::note_sizes);

// The parse alone, its tree left in the engine: the difference to the above is the conversion.
void BM_RemarkParseInEngine(benchmark::State& state) {
  namespace js = platform::js;
  const std::string& text = note(static_cast<size_t>(state.range(0)));
  static auto parser = std::make_unique<RemarkJS::Parser>(
      platform::foundation::Dictionary{{"commonmark", platform::foundation::Value(true)}});
  auto& ctx = *parser->context();
  ctx.set_global("benchText", ctx.make(platform::foundation::Value(text)));
  ctx.evaluate_script("md.parse(benchText)");
  for (auto _ : state)
    benchmark::DoNotOptimize(ctx.evaluate_script("md.parse(benchText)"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RemarkParseInEngine)->Apply(bench_corpus::note_sizes);

void BM_RemarkParseViaJson(benchmark::State& state) {
  const std::string& text = note(static_cast<size_t>(state.range(0)));
  static auto parser = std::make_unique<RemarkJS::Parser>(
      platform::foundation::Dictionary{{"commonmark", platform::foundation::Value(true)}});
  auto& ctx = *parser->context();
  ctx.set_global("benchText", ctx.make(platform::foundation::Value(text)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        platform::foundation::Json::parse(*ctx.evaluate_script("md.parse(benchText)").to_json()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RemarkParseViaJson)->Apply(bench_corpus::note_sizes);

// A note's text crossing into the engine, and a page's text coming back out of it: the crossings
// every render makes. The page is ASCII in the first case and holds typographic quotes (text the
// engine keeps at two bytes a character) in the second.
void BM_TextIntoEngine(benchmark::State& state) {
  auto context = platform::js::Context::create();
  const platform::foundation::Value text(note(static_cast<size_t>(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(context->make(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_TextIntoEngine)->Apply(bench_corpus::note_sizes);

void BM_TextOutOfEngine(benchmark::State& state) {
  auto context = platform::js::Context::create();
  context->set_global(
      "note",
      context->make(platform::foundation::Value(note(static_cast<size_t>(state.range(0))))));
  const auto page = context->evaluate_script(
      state.range(1) ? "note.replace(/\"/g, '\\u201c') + note" : "note + note");
  const size_t bytes = page.to_string().size();
  for (auto _ : state)
    benchmark::DoNotOptimize(page.to_string());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TextOutOfEngine)
    ->Args({10 << 10, 0})
    ->Args({100 << 10, 0})
    ->Args({1 << 20, 0})
    ->Args({10 << 10, 1})
    ->Args({100 << 10, 1});

}  // namespace
