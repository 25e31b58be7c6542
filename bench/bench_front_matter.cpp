// Splitting a note's front matter on texts that made the block's pattern slow: an opened block
// followed by many blank lines, a long run of spaces, and a closed block of indented lines. The
// split's time per byte must stay flat as the texts grow; the pattern itself is timed beside it
// on the smaller sizes for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"

namespace {

using MarkdownTransforms::FrontMatter;

std::string blank_lines(int64_t count) {
  return "---\n\nText\n" + std::string(static_cast<size_t>(count), '\n');
}

std::string spaces(int64_t count) {
  return "---\n" + std::string(static_cast<size_t>(count), ' ');
}

std::string indented_block(int64_t lines) {
  std::string text = "---\n";
  for (int64_t i = 0; i < lines; ++i)
    text += "    key" + std::to_string(i) + ": value\n";
  return text + "---\nbody\n";
}

template <std::string (*Make)(int64_t)>
void BM_Split(benchmark::State& state) {
  const std::string text = Make(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(FrontMatter::content_with_metadata(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

template <std::string (*Make)(int64_t)>
void BM_Pattern(benchmark::State& state) {
  const std::string text = Make(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(FrontMatter::FRONT_MATTER_REGEXP().first_match(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Split<blank_lines>)
    ->Name("BM_SplitBlankLines")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_Split<spaces>)
    ->Name("BM_SplitSpaces")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_Split<indented_block>)
    ->Name("BM_SplitIndentedBlock")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_Pattern<blank_lines>)
    ->Name("BM_PatternBlankLines")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
