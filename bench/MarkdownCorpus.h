#pragma once
// Generated notes for the rendering benchmarks: the same text for a size on every run, mixing what
// notes hold (headings, paragraphs with inline marks, lists, task boxes, code, tables, quotes,
// links, footnotes, math, definition lists, grid commands).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench_corpus {

// A note of at least `bytes` bytes, ending at a block boundary.
std::string markdown_note(size_t bytes);

// The sizes every rendering benchmark runs at (10 KB, 100 KB, 1 MB of note), timed in
// milliseconds: `BENCHMARK(BM_Something)->Apply(bench_corpus::note_sizes)`.
inline void note_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
}

}  // namespace bench_corpus
