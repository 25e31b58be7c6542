#include "bench/NodeMarkdownIt.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace bench_node {

std::vector<double> markdown_it_render_seconds(const std::string& text, int count) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("radodora-bench-note-" + std::to_string(::getpid()) + "-" +
                     std::to_string(text.size()) + ".md");
  std::ofstream(file, std::ios::binary) << text;
  const std::string command = "node '" RADODORA_SOURCE_DIR
                              "/bench/node_markdown_it.js' '" RADODORA_SOURCE_DIR "/js' '" +
                              file.string() + "' " + std::to_string(count);
  std::vector<double> seconds;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[64];
    while (std::fgets(line, sizeof line, p))
      seconds.push_back(std::strtod(line, nullptr));
    ::pclose(p);
  }
  std::filesystem::remove(file);
  return seconds;
}

void report_markdown_it(benchmark::State& state, const std::string& text) {
  const std::vector<double> seconds =
      markdown_it_render_seconds(text, state.range(0) >= (1 << 20) ? 20 : 60);
  if (seconds.empty()) {
    state.SkipWithError("node did not run (node and js/node_modules are needed)");
    return;
  }
  size_t i = 0;
  for (auto _ : state)
    state.SetIterationTime(seconds[i++ % seconds.size()]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace bench_node
