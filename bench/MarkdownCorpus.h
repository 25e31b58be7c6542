#pragma once
// Generated notes for the rendering benchmarks, the same text for a size on every run. Two corpora:
// - the feature corpus (`markdown_note`): every construct the renderer knows in each section
//   (headings, paragraphs with inline marks, lists, task boxes, code, tables, quotes, links,
//   footnotes, math, definition lists, grid commands), footnotes among them every tenth section;
// - the ordinary corpus (`ordinary_note`): notes as people write them, mostly prose with emphasis,
//   links and some text beyond ASCII, headings, nested and task lists, tables, fenced code in
//   several languages, quotes, images and rules, footnotes as rare as in real notes; drawn from a
//   fixed seed.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench_corpus {

// A note of at least `bytes` bytes, ending at a block boundary.
std::string markdown_note(size_t bytes);
std::string ordinary_note(size_t bytes);

enum class Corpus { Features = 0, Ordinary = 1 };

// The note of a corpus (made once per size and corpus in a process).
const std::string& note(size_t bytes, Corpus corpus);

// The sizes every rendering benchmark runs at (10 KB, 100 KB, 1 MB of note), timed in
// milliseconds: `BENCHMARK(BM_Something)->Apply(bench_corpus::note_sizes)`.
inline void note_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
}

// Both corpora as the arguments (bytes, corpus): the feature corpus at 10 KB, 100 KB and 1 MB,
// the ordinary corpus at those and 5 MB.
inline void corpus_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "ordinary"});
  for (const long bytes : {10L << 10, 100L << 10, 1L << 20})
    b->Args({bytes, static_cast<long>(Corpus::Features)});
  for (const long bytes : {10L << 10, 100L << 10, 1L << 20, 5L << 20})
    b->Args({bytes, static_cast<long>(Corpus::Ordinary)});
  b->Unit(benchmark::kMillisecond);
}

// The note a benchmark of `corpus_sizes` runs on.
inline const std::string& note_of(const benchmark::State& state) {
  return note(static_cast<size_t>(state.range(0)), static_cast<Corpus>(state.range(1)));
}

}  // namespace bench_corpus
