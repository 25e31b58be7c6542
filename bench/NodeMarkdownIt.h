#pragma once
// markdown-it alone in node, configured as the application's renderer, on a text: the seconds of
// each timed render (after a few untimed ones). Empty when node or js/node_modules is missing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench_node {

std::vector<double> markdown_it_render_seconds(const std::string& text, int count);

// Runs node once on the text and reports each of its timed renders as one iteration of a
// manual-time benchmark whose argument is the text size (fewer renders from 1 MB on); skips when
// node did not run.
void report_markdown_it(benchmark::State& state, const std::string& text);

}  // namespace bench_node
