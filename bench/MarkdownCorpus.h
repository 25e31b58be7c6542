#pragma once
// Generated notes for the rendering benchmarks, the same text for a size on every run. Two corpora:
// - the feature corpus (`markdown_note`): every construct the renderer knows in each section
//   (headings, paragraphs with inline marks, lists, task boxes, code, tables, quotes, links,
//   footnotes, math, definition lists, grid commands), footnotes among them every tenth section;
// - the ordinary corpus (`ordinary_note`): notes as people write them, mostly prose with emphasis,
//   links and some text beyond ASCII, headings, nested and task lists, tables, fenced code in
//   several languages, quotes, images and rules, footnotes as rare as in real notes; drawn from a
//   fixed seed;
// - the mixed corpus (`mixed_note`): notes as mixed as real working notes are, drawn from another
//   seed: headings of four levels, prose with emphasis, strong words and inline code, many links,
//   bare web addresses and autolinks, a little text beyond ASCII and emoji, bullet, ordered and
//   task lists nested up to three deep, tables holding links and code, fenced code in several
//   languages, quotes (some nested), images and rules; no math and no footnotes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench_corpus {

// A note of at least `bytes` bytes, ending at a block boundary.
std::string markdown_note(size_t bytes);
std::string ordinary_note(size_t bytes);
std::string mixed_note(size_t bytes);

enum class Corpus { Features = 0, Ordinary = 1, Mixed = 2 };

// The note of a corpus of at least `bytes` bytes, made afresh.
std::string make_note(size_t bytes, Corpus corpus);

// The note of a corpus (made once per size and corpus in a process).
const std::string& note(size_t bytes, Corpus corpus);

// The sizes every rendering benchmark runs at (10 KB, 100 KB, 1 MB of note), timed in
// milliseconds: `BENCHMARK(BM_Something)->Apply(bench_corpus::note_sizes)`.
inline void note_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
}

// The corpora as the arguments (bytes, corpus): the feature corpus at 10 KB, 100 KB and 1 MB, the
// ordinary and the mixed corpus at those and 5 MB.
inline void corpus_sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "corpus"});
  for (const long bytes : {10L << 10, 100L << 10, 1L << 20})
    b->Args({bytes, static_cast<long>(Corpus::Features)});
  for (const Corpus corpus : {Corpus::Ordinary, Corpus::Mixed})
    for (const long bytes : {10L << 10, 100L << 10, 1L << 20, 5L << 20})
      b->Args({bytes, static_cast<long>(corpus)});
  b->Unit(benchmark::kMillisecond);
}

inline Corpus corpus_of(const benchmark::State& state) {
  return static_cast<Corpus>(state.range(1));
}

// The note a benchmark of `corpus_sizes` runs on.
inline const std::string& note_of(const benchmark::State& state) {
  return note(static_cast<size_t>(state.range(0)), corpus_of(state));
}

// The key of a comparison with node of a `corpus_sizes` benchmark: one warm-up per benchmark,
// corpus and size.
inline std::string comparison_key(const char* name, const benchmark::State& state) {
  switch (corpus_of(state)) {
    case Corpus::Ordinary:
      return std::string(name) + "/ordinary";
    case Corpus::Mixed:
      return std::string(name) + "/mixed";
    case Corpus::Features:
      break;
  }
  return name;
}

}  // namespace bench_corpus
