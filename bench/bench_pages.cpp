// The whole page build of a note (read afresh, front matter split off, grid commands, markdown-it
// in the engine, item block, filter chain, page container), beside markdown-it alone in node on
// the same texts in the same run (with the filter chain's remembered runs used or dropped); and the
// page of a note whose rendered cache is current, both for a stand-in note with its cache in memory
// and for a real note of a library, whose cache is a file of the package's rendered-page cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "bench/LibraryHome.h"
#include "bench/MarkdownCorpus.h"
#include "bench/NodeMarkdownIt.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"
#include "libs/zunafel/DocumentFragment.h"

namespace {

// A note over a file, as the note library model keeps one: its text read from disk on request,
// its rendered cache in memory (kept or not, as the benchmark needs).
class BenchNote : public RenderableNote {
 public:
  BenchNote(std::string path, bool caching) : path_(std::move(path)), caching_(caching) {}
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
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::optional<std::string> content_no_metadata(bool refresh) override {
    auto text = content(refresh);
    return MarkdownTransforms::FrontMatter::content_with_metadata(*text).content;
  }
  bool is_rendered_cache_exists() const override { return cache_.has_value(); }
  bool is_rendered_cache_old() const override { return !cache_; }
  std::optional<std::string> rendered_cache_contents() const override { return cache_; }
  bool save_rendered_cache_contents(std::string_view html) override {
    if (caching_) cache_ = std::string(html);
    return caching_;
  }

 private:
  std::string path_;
  bool caching_;
  std::optional<std::string> cache_;
};

const std::string& note_text(size_t bytes) {
  static std::map<size_t, std::string> notes;
  auto it = notes.find(bytes);
  if (it == notes.end()) it = notes.emplace(bytes, bench_corpus::markdown_note(bytes)).first;
  return it->second;
}

std::shared_ptr<BenchNote> note_file(size_t bytes, bool caching) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("radodora-bench-pages-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / ("note-" + std::to_string(bytes) + ".md");
  std::ofstream(path, std::ios::binary) << note_text(bytes);
  return std::make_shared<BenchNote>(path.string(), caching);
}

void BM_PageBuild(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = note_file(bytes, false);
  const HtmlTemplate::ItemRef item(note);
  HtmlTemplate::build_html(item);  // the engine's first pass compiles its code
  for (auto _ : state)
    benchmark::DoNotOptimize(HtmlTemplate::build_html(item));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PageBuild)->Apply(bench_corpus::note_sizes);

// The same build when the page's body was not seen before (a note opened for the first time): the
// remembered filter chain runs are dropped before each build, so the chain runs every time.
void BM_PageBuildFirstView(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  auto note = note_file(bytes, false);
  const HtmlTemplate::ItemRef item(note);
  HtmlTemplate::build_html(item);
  for (auto _ : state) {
    state.PauseTiming();
    HtmlTemplate::reset_for_testing();
    state.ResumeTiming();
    benchmark::DoNotOptimize(HtmlTemplate::build_html(item));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PageBuildFirstView)->Apply(bench_corpus::note_sizes);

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
    auto n = Note::create_item(platform::foundation::Dictionary{
        {"name", platform::foundation::Value("Note " + std::to_string(bytes))},
        {"parent", platform::foundation::Value(root)}});
    if (!n->set_content(note_text(bytes))) throw std::runtime_error("note not written");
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
  const std::string& text = note_text(static_cast<size_t>(state.range(0)));
  auto renderer = MarkdownRenderer::instance();
  renderer->to_html(text);
  for (auto _ : state)
    benchmark::DoNotOptimize(renderer->to_html(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RendererOnly)->Apply(bench_corpus::note_sizes);

// The other parts of a page build: the front-matter split of the note's text and one run of the
// filter chain over the body.
void BM_FrontMatterSplit(benchmark::State& state) {
  const std::string& text = note_text(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(MarkdownTransforms::FrontMatter::content_with_metadata(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FrontMatterSplit)->Apply(bench_corpus::note_sizes);

void BM_FilterChain(benchmark::State& state) {
  const std::string& text = note_text(static_cast<size_t>(state.range(0)));
  const std::string body = HtmlRenderers::OneNoteRow::render(
      {"Bench", MarkdownRenderer::instance()->to_html(text), "", "markdown_note "});
  auto context = Zunafel::KeyedRecord::create();
  context->set("base_path", platform::foundation::Value("/tmp"));
  for (auto _ : state) {
    auto result =
        Tovari::Pipeline::MarkdownPipeline::call(platform::foundation::Value(body), context);
    benchmark::DoNotOptimize(
        Zunafel::DocumentFragment::from_value(result->get("output"))->to_html());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FilterChain)->Apply(bench_corpus::note_sizes);

void BM_NodeMarkdownItAlone(benchmark::State& state) {
  bench_node::report_markdown_it(state, note_text(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_NodeMarkdownItAlone)
    ->Apply(bench_corpus::note_sizes)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
