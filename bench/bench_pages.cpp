// The whole page build of a note (read afresh, front matter split off, grid commands, markdown-it
// in the engine, item block, filter chain, page container) against markdown-it alone in a warm
// node on the same texts, in blocks alternating with blocks of node's renders ("times_node" and
// "times_node_first"; with the filter chain's remembered runs used or dropped); the peak memory of
// a page build in a fresh process beside node's for markdown-it alone; and the page of a note whose
// rendered cache is current, both for a stand-in note with its cache in memory and for a real note
// of a library, whose cache is a file of the package's rendered-page cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/LibraryHome.h"
#include "bench/MarkdownCorpus.h"
#include "bench/NodeMarkdownIt.h"
#include "bench/Processes.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"
#include "libs/zunafel/DocumentFragment.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Memory.h"
#include "platform/web/PageText.h"

namespace {

// A note over a file, as the note library model keeps one: its text read from disk on request,
// through the same read as the model's notes (which checks the bytes are UTF-8), its rendered page
// written to a cache file as the model's notes write theirs. Kept or not, as the benchmark needs:
// a note that keeps it shows its cached page (read back from memory), one that does not renders
// every time, but pays for the cache file's write all the same.
class BenchNote : public RenderableNote {
 public:
  BenchNote(std::string path, bool caching)
      : path_(std::move(path)), cache_path_(path_ + ".cache.html"), caching_(caching) {}
  std::string name() const override { return "Bench"; }
  std::string object_id_string() const override {
    return "x-coredata://5C8A0F1E-7B6D-4C1A-9E2F-0A1B2C3D4E5F/Note/p1";
  }
  std::optional<std::string> absolute_path() const override { return path_; }
  std::string file_ext() const override { return ".md"; }
  std::optional<std::string> special_type() const override { return std::nullopt; }
  bool is_alias() const override { return false; }
  bool is_open_file() const override { return false; }
  bool is_aliased_original_exists() const override { return false; }
  std::optional<std::string> content(bool) override {
    stamp_ = platform::foundation::FileOperations::modification_time_ns(path_);
    FileContent file = FileSystem::read_file(Categories::Location(path_));
    if (!file.is_text()) return std::nullopt;
    return std::move(file.text);
  }
  std::optional<std::string> content_no_metadata(bool refresh) override {
    auto text = content(refresh);
    return MarkdownTransforms::FrontMatter::content_with_metadata(*text).content;
  }
  bool is_rendered_cache_exists() const override { return cache_.has_value(); }
  bool is_rendered_cache_old() const override { return !cache_; }
  std::optional<std::string> rendered_cache_contents() const override { return cache_; }
  bool save_rendered_cache_contents(std::string_view html) override {
    if (!FileSystem::replace_cache_file(cache_path_, html)) return false;
    if (caching_) cache_ = std::string(html);
    return true;
  }
  // As the model's notes do: the write goes to the cache writes' queue, with the note file's time.
  std::optional<int64_t> cache_stamp_ns() const override { return stamp_; }
  void save_rendered_cache_contents_later(std::string html,
                                          std::optional<int64_t> stamp_ns) override {
    if (caching_) cache_ = html;
    FileSystem::replace_cache_file_later(cache_path_, std::move(html), stamp_ns);
  }
  bool save_rendered_cache_in_order(std::string_view head, std::string_view fragment,
                                    std::optional<int64_t> stamp_ns) override {
    if (caching_) cache_ = std::string(head) + std::string(fragment);
    const std::string_view pieces[] = {head, fragment};
    return FileSystem::replace_cache_file_in_order(cache_path_, pieces, stamp_ns);
  }

 private:
  std::string path_;
  std::string cache_path_;
  std::optional<int64_t> stamp_;
  bool caching_;
  std::optional<std::string> cache_;
};

const std::string& note_text(size_t bytes,
                             bench_corpus::Corpus corpus = bench_corpus::Corpus::Features) {
  return bench_corpus::note(bytes, corpus);
}

using bench_corpus::comparison_key;
using bench_corpus::corpus_of;

// The notes' folder of this process, removed when it ends (a 5 MB note a run adds up).
const std::filesystem::path& notes_folder() {
  static const auto* folder = [] {
    auto* f = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("radodora-bench-pages-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*f);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(notes_folder(), ignored);
    });
    return f;
  }();
  return *folder;
}

// The note's file holds `text`.
std::shared_ptr<BenchNote> note_file_of(const std::string& text, size_t bytes, bool caching,
                                        bench_corpus::Corpus corpus) {
  const auto& folder = notes_folder();
  const auto path = folder / ("note-" + std::to_string(bytes) + "-" +
                              std::to_string(static_cast<int>(corpus)) + ".md");
  std::ofstream(path, std::ios::binary) << text;
  return std::make_shared<BenchNote>(path.string(), caching);
}

std::shared_ptr<BenchNote> note_file(size_t bytes, bool caching,
                                     bench_corpus::Corpus corpus = bench_corpus::Corpus::Features) {
  return note_file_of(note_text(bytes, corpus), bytes, caching, corpus);
}

void BM_PageBuild(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = note_file(bytes, false, corpus_of(state));
  const HtmlTemplate::ItemRef item(note);
  bench_node::run_against_node(state, comparison_key("PageBuild", state), bench_corpus::note_of(state),
                               [&] { benchmark::DoNotOptimize(HtmlTemplate::build_html(item)); });
}
BENCHMARK(BM_PageBuild)->Apply(bench_corpus::corpus_sizes);

// The same build when the page's body was not seen before (a note opened for the first time): the
// remembered filter chain runs are dropped before each build, so the chain runs every time.
void BM_PageBuildFirstView(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = note_file(bytes, false, corpus_of(state));
  const HtmlTemplate::ItemRef item(note);
  bench_node::run_against_node(
      state, comparison_key("PageBuildFirstView", state), bench_corpus::note_of(state),
      [&] { benchmark::DoNotOptimize(HtmlTemplate::build_html(item)); },
      [] { HtmlTemplate::reset_for_testing(); });
}
BENCHMARK(BM_PageBuildFirstView)->Apply(bench_corpus::corpus_sizes);

void BM_CachedPage(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = note_file(bytes, true);
  const HtmlTemplate::ItemRef item(note);
  HtmlTemplate::build_html(item);  // renders once and keeps the fragment
  for (auto _ : state)
    benchmark::DoNotOptimize(HtmlTemplate::build_html(item));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CachedPage)->Apply(bench_corpus::note_sizes);

// A library in a temporary home, with a package that owns the rendered-page cache folder.
struct Library {
  LibraryHome home;
  std::shared_ptr<NoteCollection> root;

  Library() {
    const std::string& h = home.path();
    Database::load_or_create("bench-pages");
    std::filesystem::create_directories(h + "/Library");
    root = CollectionSource::create_item(
               platform::foundation::Dictionary{
                   {"name", "Library"},
                   {"source_url", platform::foundation::Value(h + "/Library")},
                   {"source_type", "folder"}})
               ->root_collection();
  }

  std::shared_ptr<Note> note(size_t bytes) {
    return note_of("Note " + std::to_string(bytes), note_text(bytes));
  }
  std::shared_ptr<Note> note_of(const std::string& name, std::string_view text) {
    auto n = Note::create_item(platform::foundation::Dictionary{
        {"name", platform::foundation::Value(name)}, {"parent", platform::foundation::Value(root)}});
    if (!n->set_content(text)) throw std::runtime_error("note not written");
    return n;
  }
};

Library& library() {
  static Library* l = new Library;
  return *l;
}

// The preview showing a real note again: the fragment comes from the note's cache file (existence
// and staleness tested on disk, the file read), then rows, filter chain and page container.
void BM_CachedNodePage(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = library().note(bytes);
  NodePages::build_html(note);  // renders once and writes the cache file
  if (!note->is_rendered_cache_exists()) {
    state.SkipWithError("no cache file was written");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(NodePages::build_html(note));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CachedNodePage)->Apply(bench_corpus::note_sizes);

// A real note's page without a current cache: the text read afresh, rendered and the cache file
// written.
void BM_NodePageBuild(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = library().note(bytes);
  NodePages::build_html(note);  // the engine's first pass compiles its code
  for (auto _ : state) {
    state.PauseTiming();
    note->delete_rendered_cache_contents();
    state.ResumeTiming();
    benchmark::DoNotOptimize(NodePages::build_html(note));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NodePageBuild)->Apply(bench_corpus::note_sizes);

// The renderer's conversion alone (engine and grid commands), for the share of the page build
// that the rest takes.
void BM_RendererOnly(benchmark::State& state) {
  const std::string& text = bench_corpus::note_of(state);
  auto renderer = MarkdownRenderer::instance();
  bench_node::run_against_node(state, comparison_key("RendererOnly", state), text,
                               [&] { benchmark::DoNotOptimize(renderer->to_html(text)); });
}
BENCHMARK(BM_RendererOnly)->Apply(bench_corpus::corpus_sizes);

// The other parts of a page build: the front-matter split of the note's text and one run of the
// filter chain over the body.
void BM_FrontMatterSplit(benchmark::State& state) {
  const std::string& text = note_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(MarkdownTransforms::FrontMatter::content_with_metadata(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FrontMatterSplit)->Apply(bench_corpus::note_sizes);

// What the page build hands to the filter chain for a note of `bytes`: the item block of its
// rendered text, and the chain's context.
std::string chain_body(size_t bytes) {
  return HtmlRenderers::OneNoteRow::render(
      {"Bench", MarkdownRenderer::instance()->to_html(note_text(bytes)), "", "markdown_note "});
}
auto chain_context() {
  auto context = Zunafel::KeyedRecord::create();
  context->set("base_path", platform::foundation::Value("/tmp"));
  return context;
}

void BM_FilterChain(benchmark::State& state) {
  const std::string body = chain_body(static_cast<size_t>(state.range(0)));
  const auto context = chain_context();
  for (auto _ : state) {
    auto result =
        Tovari::Pipeline::MarkdownPipeline::call(platform::foundation::Value(body), context);
    benchmark::DoNotOptimize(
        Zunafel::DocumentFragment::from_value(result->get("output"))->to_html());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FilterChain)->Apply(bench_corpus::note_sizes);

// The chain's one-pass form on the same body (what the page build uses for the renderer's markup).
void BM_FilterChainOnePass(benchmark::State& state) {
  const std::string body = chain_body(static_cast<size_t>(state.range(0)));
  const auto context = chain_context();
  for (auto _ : state) {
    auto output = Tovari::Pipeline::MarkdownPipeline::rewrite(body, context);
    if (!output) {
      state.SkipWithError("the body did not take the one pass");
      break;
    }
    benchmark::DoNotOptimize(output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FilterChainOnePass)->Apply(bench_corpus::note_sizes);

// The preview's build of a note's page, as the note view makes it on its queue: the note's text
// read and kept with the page (the view keeps the text a page was made from), the note's page
// through the library's page build (the model keeps the text it read, and the page's fragment is
// written to the package's rendered-page cache), and the page prepared for the web view.
std::string preview_page(const std::shared_ptr<Note>& note) {
  const std::string source = note->content(true);
  return platform::web::prepared_page(NodePages::build_html(note), true);
}

// Memory of one page build in a fresh process, after a small note's page has been built until its
// timings settled (the engine made and its code warm, as after a while of use): the resident
// memory before, at the peak, right after the build with the page let go, and a second after the
// build (the collection a long text leaves pending runs once the renderer has been idle a moment).
// Arguments: "page" (the preview's build of a library note's page, `preview_page`) or "render"
// (the renderer's conversion alone), the note's size and its corpus. Prints "<before> <peak>
// <after a second> <at once>" in bytes. The process holds the note's text only where the
// application would: the page build reads it from the note's file (the model then keeps it), the
// conversion alone is handed it (as node's process holds the text it renders).
const bench_process::Child page_memory("page_memory", [](const std::vector<std::string>& args) {
  namespace memory = platform::foundation::Memory;
  if (args.size() != 3) return 2;
  const bool whole_page = args[0] == "page";
  const size_t bytes = std::stoul(args[1]);
  const auto corpus = static_cast<bench_corpus::Corpus>(std::stoi(args[2]));
  auto& notes = library();
  const auto small = notes.note(10 << 10);
  bench_timing::settle([&] {
    small->delete_rendered_cache_contents();
    preview_page(small);
  });
  std::string text = bench_corpus::make_note(bytes, corpus);
  const auto note = notes.note_of("Long", text);
  if (whole_page) std::string().swap(text);
  memory::release_free_memory();
  const int64_t before = memory::resident_bytes();
  {
    const std::string page =
        whole_page ? preview_page(note) : MarkdownRenderer::instance()->to_html(text);
    if (page.empty()) return 1;
  }
  const int64_t at_once = memory::resident_bytes();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int64_t peak = memory::peak_resident_bytes();
  const int64_t after = memory::resident_bytes();
  std::printf("%lld %lld %lld %lld\n", static_cast<long long>(before), static_cast<long long>(peak),
              static_cast<long long>(after), static_cast<long long>(at_once));
  return 0;
});

// The peak of a page build of a 1 MB and a 5 MB note against node's peak for markdown-it alone on
// the same note with its page written out as UTF-8 (as our build makes its page's text), each
// measured in a fresh process, alternately: "times_node" is the median of our peaks over the
// median of node's; "times_node_rendered" compares with node's peak before it wrote the page (its
// result still the pieces it was joined from); "after_vs_before" tells how much of the memory the
// build took is still held a second after the page was built ("at_once_vs_before" right after it).
// Iterations are processes, not timed work.
void page_memory_against_node(benchmark::State& state, const char* what) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  const std::string& text = bench_corpus::note_of(state);
  std::vector<double> peaks, node_peaks, node_rendered, befores, afters, at_onces;
  const auto measure_node = [&] {
    if (auto n = bench_node::markdown_it_peak_bytes(text)) {
      node_peaks.push_back(static_cast<double>(n->written));
      node_rendered.push_back(static_cast<double>(n->rendered));
    }
  };
  for (auto _ : state) {
    const bool node_first = state.iterations() % 2 == 1;
    if (node_first) measure_node();
    const auto out = bench_process::run_child(
        "page_memory", {what, std::to_string(bytes), std::to_string(state.range(1))});
    long long before = 0, peak = 0, after = 0, at_once = 0;
    if (!out ||
        std::sscanf(out->c_str(), "%lld %lld %lld %lld", &before, &peak, &after, &at_once) != 4) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    befores.push_back(static_cast<double>(before));
    peaks.push_back(static_cast<double>(peak));
    afters.push_back(static_cast<double>(after));
    at_onces.push_back(static_cast<double>(at_once));
    if (!node_first) measure_node();
  }
  constexpr double kMiB = 1 << 20;
  const double peak = bench_timing::median(peaks);
  const double before = bench_timing::median(befores);
  state.counters["peak_MiB"] = peak / kMiB;
  state.counters["before_MiB"] = before / kMiB;
  state.counters["after_MiB"] = bench_timing::median(afters) / kMiB;
  state.counters["after_vs_before"] = bench_timing::median(afters) / before;
  state.counters["at_once_vs_before"] = bench_timing::median(at_onces) / before;
  if (!node_peaks.empty()) {
    const double node = bench_timing::median(node_peaks);
    state.counters["node_peak_MiB"] = node / kMiB;
    state.counters["times_node"] = peak / node;
    const double rendered = bench_timing::median(node_rendered);
    state.counters["node_rendered_MiB"] = rendered / kMiB;
    state.counters["times_node_rendered"] = peak / rendered;
  }
}

// The check that every peak of `page_memory_against_node` is the measured process's own: node's
// peak and our page build's (a 1 MB ordinary note, each in its fresh process), measured once, then
// again while this process holds a gigabyte it has touched. Prints the four peaks in bytes; exits
// with 1 when a figure grew with this process's memory, 77 when node cannot run.
const bench_process::Child own_peaks("own_peaks", [](const std::vector<std::string>&) {
  const size_t bytes = 1 << 20;
  const std::string text = bench_corpus::ordinary_note(bytes);
  const auto measure = [&](int64_t& node, int64_t& ours) {
    const auto n = bench_node::markdown_it_peak_bytes(text);
    const auto out = bench_process::run_child(
        "page_memory",
        {"page", std::to_string(bytes),
         std::to_string(static_cast<int>(bench_corpus::Corpus::Ordinary))});
    long long before = 0, peak = 0, after = 0, at_once = 0;
    if (!out ||
        std::sscanf(out->c_str(), "%lld %lld %lld %lld", &before, &peak, &after, &at_once) != 4)
      return false;
    node = n ? n->written : -1;
    ours = peak;
    return true;
  };
  int64_t node_alone = 0, ours_alone = 0, node_after = 0, ours_after = 0;
  if (!measure(node_alone, ours_alone)) return 1;
  if (node_alone < 0) return 77;
  constexpr size_t kBallast = size_t{1} << 30;
  std::vector<char> ballast(kBallast);
  for (size_t at = 0; at < kBallast; at += 4096)
    ballast[at] = static_cast<char>(at >> 12);
  benchmark::DoNotOptimize(ballast.data());
  if (!measure(node_after, ours_after) || node_after < 0) return 1;
  std::printf("node %lld %lld ours %lld %lld (parent %lld)\n", static_cast<long long>(node_alone),
              static_cast<long long>(node_after), static_cast<long long>(ours_alone),
              static_cast<long long>(ours_after),
              static_cast<long long>(platform::foundation::Memory::resident_bytes()));
  // Each process's own peak moves by a few per cent from run to run; the parent's gigabyte would
  // put it at several times the first figure.
  const auto same = [](int64_t a, int64_t b) { return b < a + a / 4 && a < b + b / 4; };
  return same(node_alone, node_after) && same(ours_alone, ours_after) ? 0 : 1;
});

// A 1 MB and a 5 MB note of each corpus, three processes each.
void memory_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "corpus"});
  for (const long corpus : {0L, 1L, 2L})
    for (const long bytes : {1L << 20, 5L << 20})
      b->Args({bytes, corpus});
  b->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_PageBuildPeakMemory(benchmark::State& state) {
  page_memory_against_node(state, "page");
}
BENCHMARK(BM_PageBuildPeakMemory)->Apply(memory_sizes);

void BM_RenderPeakMemory(benchmark::State& state) {
  page_memory_against_node(state, "render");
}
BENCHMARK(BM_RenderPeakMemory)->Apply(memory_sizes);

void BM_NodeMarkdownItAlone(benchmark::State& state) {
  bench_node::report_markdown_it(state, note_text(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_NodeMarkdownItAlone)->Apply(bench_corpus::note_sizes)->UseManualTime()->Iterations(20);

}  // namespace
