#pragma once
// markdown-it alone in node, configured as the application's renderer, on a text: the seconds of
// each timed render (after a few untimed ones). Empty when node or js/node_modules is missing.

#include <string>
#include <vector>

namespace bench_node {

std::vector<double> markdown_it_render_seconds(const std::string& text, int count);

}  // namespace bench_node
