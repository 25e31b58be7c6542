// JSON text of engine options and settings: generate and parse a large mixed value.
#include <benchmark/benchmark.h>

#include "platform/foundation/Json.h"

namespace pf = platform::foundation;

// Builds an array of n dictionaries, the same for the same n, so both benchmarks work on equal
// data.
static pf::Value make_value(int n) {
  pf::Array items;
  for (int i = 0; i < n; ++i) {
    // The title holds quotes that JSON must escape, a line separator and a non-ASCII letter.
    // Dividing by 7 gives mostly long fractions, such as 0.142857... for 1, but a whole 1 for 7.
    items.push_back(pf::Value(
        pf::Dictionary{{"id", pf::Value(i)},
                       {"title", pf::Value("Note \"" + std::to_string(i) + "\" \u2028 é")},
                       {"ratio", pf::Value(i / 7.0)},
                       {"flags", pf::Value(pf::Array{pf::Value(true), pf::Value()})}}));
  }
  return pf::Value(std::move(items));
}

static void BM_JsonGenerate(benchmark::State& state) {
  auto v = make_value(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    auto text = pf::Json::generate(v);
    // Each pass generates from the same value, so the last length stands for all.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JsonGenerate)->Arg(100)->Arg(10000);

static void BM_JsonParse(benchmark::State& state) {
  // The input is the generator's own text, made before timing starts.
  auto text = pf::Json::generate(make_value(static_cast<int>(state.range(0))));
  for (auto _ : state)
    benchmark::DoNotOptimize(pf::Json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse)->Arg(100)->Arg(10000);
