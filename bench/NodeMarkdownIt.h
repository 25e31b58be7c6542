#pragma once
// markdown-it alone in node, configured as the application's renderer: the floor of the rendering
// benchmarks. One node process serves the whole run; each text is warmed up in it until its
// timings settle (at least as many renders as our side needed), and its renders are then asked
// for in blocks between blocks of ours, so both sides see the same machine.

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/Processes.h"

namespace bench_node {

class WarmNode {
 public:
  // The run's node process, started on first use; null when node or js/node_modules is missing.
  static WarmNode* shared();

  // Makes `text` the text of the next renders and warms node up on it (at least `at_least`
  // renders, then until its timings settle). False when node failed.
  bool use(const std::string& text, int at_least);
  // The seconds of one render of the current text (nothing when node failed).
  std::optional<double> render();
  std::vector<double> render(int count);
  // Its process (its main thread's id).
  pid_t pid() const;

 private:
  struct Impl;
  explicit WarmNode(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Node's peak resident memory, in bytes, for rendering `text` once in a fresh process: with the
// page rendered (`rendered`), and with it then written out as UTF-8 (`written`), the work our page
// build does too: until it is read, node keeps the render's result as the pieces it was joined
// from and never makes the page's text.
struct NodePeak {
  int64_t rendered = 0;
  int64_t written = 0;
};
std::optional<NodePeak> markdown_it_peak_bytes(const std::string& text);

// The first render of `text` in a fresh node process, after one render of `before` when it is not
// empty: its seconds, and the seconds markdown-it and its plugins took to load before it.
struct NodeFirstRender {
  double seconds = 0;
  double load_seconds = 0;
};
std::optional<NodeFirstRender> markdown_it_first_render(const std::string& text,
                                                        const std::string& before);

// Our side of a comparison with warm node on one text: `warm_up` settles our work (once per
// benchmark and text in a run) and node on the same text with at least as many renders; `pair`
// times one run of our work, and after every `kBlock` of ours node renders as many; `report` sets
// the counters "times_node", "node_ms" (node's median) and "core" (the one core both sides'
// rendering threads were kept on after the warm-up, -1 when they could not be).
//
// Each side runs a block in its own loop, as it would at its best; the two sides share one core,
// so the first render of a block comes right after the other process's block, with the core's
// caches full of that process's work. "times_node" is the median of ours over node's median
// without those first renders; "times_node_first" compares the first renders alone (ours over
// node's), the case of a render that follows other work.
class Comparison {
 public:
  // `key` names the work (one warm-up per key and text size in a run).
  Comparison(benchmark::State& state, std::string key, const std::string& text);
  template <class F>
  void warm_up(F&& work);
  // Times one run of `work` (answers its seconds) and one render in node; `prepare` runs untimed
  // right before the work.
  template <class F, class P>
  double pair(F&& work, P&& prepare);
  void report();
  bool ok() const { return node_ != nullptr; }

  static constexpr int kBlock = 8;

 private:
  // Node renders `count` times in a row; the first goes with the block's first renders.
  void node_block(int count);
  void warm_node(int ours);
  // Puts this thread and node's main thread on one core until the comparison ends. It comes after
  // our warm-up, so that the engine's own threads, started with it, keep every core.
  void share_core();

  benchmark::State& state_;
  std::string key_;
  const std::string& text_;
  WarmNode* node_ = nullptr;
  std::vector<double> ours_, nodes_;              // all but each block's first render
  std::vector<double> ours_first_, nodes_first_;  // each block's first render
  int in_block_ = 0;                              // our renders in the current block
  std::unique_ptr<bench_process::SharedCore> core_;
};

// Runs `work` as the benchmark's iterations, in blocks alternating with blocks of renders of
// `text` in warm node, after both sides' warm-up; reports "times_node", "node_ms" and the bytes of
// text processed. `prepare` runs untimed before each run of the work (the warm-up's included).
template <class F, class P = void (*)()>
void run_against_node(
    benchmark::State& state, const std::string& key, const std::string& text, F&& work,
    P&& prepare = [] {});

// Reports node's renders of a text as the iterations of a manual-time benchmark.
void report_markdown_it(benchmark::State& state, const std::string& text);

}  // namespace bench_node

#include "bench/Timings.h"

namespace bench_node {

// True when `key` was warmed up on a text of that size before in this run (and marks it).
bool warmed_before(const std::string& key, size_t text_size);

template <class F>
void Comparison::warm_up(F&& work) {
  int ours = 0;
  if (!warmed_before(key_, text_.size())) ours = bench_timing::settle(work);
  share_core();
  warm_node(ours);
}

template <class F, class P>
double Comparison::pair(F&& work, P&& prepare) {
  state_.PauseTiming();
  prepare();
  state_.ResumeTiming();
  const double seconds = bench_timing::seconds_of(work);
  (in_block_ == 0 ? ours_first_ : ours_).push_back(seconds);
  if (++in_block_ == kBlock) {
    state_.PauseTiming();
    node_block(kBlock);
    state_.ResumeTiming();
  }
  return seconds;
}

template <class F, class P>
void run_against_node(benchmark::State& state, const std::string& key, const std::string& text,
                      F&& work, P&& prepare) {
  Comparison versus(state, key, text);
  versus.warm_up([&] {
    prepare();
    work();
  });
  for (auto _ : state)
    versus.pair(work, prepare);
  versus.report();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace bench_node
