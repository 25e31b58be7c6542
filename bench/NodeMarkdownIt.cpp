/*
 * Obtains markdown-it's figures from node, to set beside the benchmarks' own. One long-lived
 * process answers commands line by line: a text is loaded from a temporary file, warmed, then
 * rendered as often as asked. Peak memory and first render each start a fresh process instead and
 * parse its output. A failure comes back as an empty result, and once the long-lived process has
 * failed it is no longer handed out. Comparison collects both sides' times in blocks and reduces
 * them to medians.
 */
#include "bench/NodeMarkdownIt.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bench/Processes.h"

namespace bench_node {

namespace {

const std::string kScript = RADODORA_SOURCE_DIR "/bench/node_markdown_it.js";
const std::string kJsFolder = RADODORA_SOURCE_DIR "/js";

// The name holds the process id and the text's length, so two texts of equal length would share a
// file. The suffix keeps two files apart when both are needed at once.
std::filesystem::path note_file(const std::string& text, const char* suffix = "") {
  const auto file = std::filesystem::temp_directory_path() /
                    ("radodora-bench-note-" + std::to_string(::getpid()) + "-" +
                     std::to_string(text.size()) + suffix + ".md");
  // The stream is a temporary, closed at the end of this statement, so the file is written out
  // before node is given its path.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace

struct WarmNode::Impl {
  bench_process::Process node{{"node", kScript, kJsFolder}};
  size_t text_size = 0;
  // Serves only to recognise the loaded text by its address; it is never read through and owns
  // nothing.
  const std::string* text = nullptr;
  bool failed = false;

  // Sends one command and waits for its one line of answer. A failure is permanent: later calls
  // return at once, since commands and answers might no longer match.
  std::optional<std::string> ask(const std::string& command) {
    if (failed || !node.write_line(command)) {
      failed = true;
      return std::nullopt;
    }
    auto answer = node.read_line();
    if (!answer || answer->rfind("error", 0) == 0) failed = true;
    return failed ? std::nullopt : answer;
  }
};

WarmNode::WarmNode(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WarmNode* WarmNode::shared() {
  // Set up once per process, and a null result is kept too, so a missing package or a failed start
  // is not tried again. The object is never deleted.
  static WarmNode* node = []() -> WarmNode* {
    if (!std::filesystem::exists(kJsFolder + "/node_modules/markdown-it")) return nullptr;
    try {
      return new WarmNode(std::make_unique<Impl>());
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  return node && !node->impl_->failed ? node : nullptr;
}

bool WarmNode::use(const std::string& text, int at_least) {
  // Address and length stand for the text, and its content is not compared. The caller must
  // therefore keep the string in place and unchanged while it is in use.
  if (impl_->text != &text || impl_->text_size != text.size()) {
    const auto file = note_file(text);
    const auto loaded = impl_->ask("text " + file.string());
    // Removed only after the answer, as node needs the file until it has loaded the text.
    std::filesystem::remove(file);
    if (!loaded) return false;
    impl_->text = &text;
    impl_->text_size = text.size();
  }
  return impl_->ask("warm " + std::to_string(at_least)).has_value();
}

pid_t WarmNode::pid() const {
  return impl_->node.pid();
}

std::optional<double> WarmNode::render() {
  const auto seconds = render(1);
  if (seconds.empty()) return std::nullopt;
  return seconds.front();
}

std::vector<double> WarmNode::render(int count) {
  std::vector<double> out;
  const auto answer = impl_->ask("render " + std::to_string(count));
  if (!answer) return out;
  std::istringstream in(*answer);
  // Reading stops at the first thing that is not a number, so the result can be shorter than
  // `count`; node_block checks for that.
  for (double s; in >> s;)
    out.push_back(s);
  return out;
}

std::optional<NodePeak> markdown_it_peak_bytes(const std::string& text) {
  const auto file = note_file(text);
  const auto out = bench_process::output_of({"node", kScript, kJsFolder, "--peak", file.string()});
  std::filesystem::remove(file);
  if (!out) return std::nullopt;
  NodePeak peak;
  std::istringstream in(*out);
  if (!(in >> peak.rendered >> peak.written)) return std::nullopt;
  return peak;
}

std::optional<NodeFirstRender> markdown_it_first_render(const std::string& text,
                                                        const std::string& before) {
  const auto file = note_file(text);
  std::vector<std::string> argv{"node", kScript, kJsFolder, "--first", file.string()};
  std::filesystem::path before_file;
  if (!before.empty()) {
    before_file = note_file(before, "-before");
    argv.push_back(before_file.string());
  }
  const auto out = bench_process::output_of(argv);
  // Both files are removed before the result is looked at, so a failed run leaves none behind.
  std::filesystem::remove(file);
  if (!before_file.empty()) std::filesystem::remove(before_file);
  if (!out) return std::nullopt;
  NodeFirstRender first;
  std::istringstream in(*out);
  if (!(in >> first.seconds >> first.load_seconds)) return std::nullopt;
  return first;
}

bool warmed_before(const std::string& key, size_t text_size) {
  static std::set<std::pair<std::string, size_t>> warmed;
  // The insertion succeeds only for a new pair, so the first call with a key and size returns
  // false and later ones true.
  return !warmed.emplace(key, text_size).second;
}

Comparison::Comparison(benchmark::State& state, std::string key, const std::string& text)
    : state_(state), key_(std::move(key)), text_(text), node_(WarmNode::shared()) {}

void Comparison::warm_node(int ours) {
  if (node_ && !node_->use(text_, ours)) node_ = nullptr;
}

void Comparison::share_core() {
  core_ = std::make_unique<bench_process::SharedCore>();
  if (node_) core_->add(node_->pid());
}

// `count` must be at least 1, since the first time is read unconditionally. It is kept apart from
// the rest: 5 renders give one first time and four warm ones.
void Comparison::node_block(int count) {
  in_block_ = 0;
  if (!node_) return;
  const auto seconds = node_->render(count);
  if (seconds.size() != static_cast<size_t>(count)) {
    node_ = nullptr;
    return;
  }
  nodes_first_.push_back(seconds.front());
  nodes_.insert(nodes_.end(), seconds.begin() + 1, seconds.end());
}

void Comparison::report() {
  // Node renders as many times as our last block, if it was cut short, had renders.
  if (in_block_ > 0) node_block(in_block_);
  if (nodes_first_.empty() || ours_first_.empty()) return;
  // Runs too short for a second render in a block compare their first renders alone.
  const bool warm = !ours_.empty() && !nodes_.empty();
  const auto& ours = warm ? ours_ : ours_first_;
  const auto& nodes = warm ? nodes_ : nodes_first_;
  const double node = bench_timing::median(nodes);
  state_.counters["node_ms"] = node * 1000;
  // Below 1 means ours is faster: 2 ms against node's 10 ms gives 0.2.
  state_.counters["times_node"] = bench_timing::median(ours) / node;
  state_.counters["times_node_first"] =
      bench_timing::median(ours_first_) / bench_timing::median(nodes_first_);
  state_.counters["core"] = core_ ? core_->core() : -1;
}

void report_markdown_it(benchmark::State& state, const std::string& text) {
  WarmNode* node = WarmNode::shared();
  if (!node || !node->use(text, 0)) {
    state.SkipWithError("node did not run (node and js/node_modules are needed)");
    return;
  }
  for (auto _ : state) {
    const auto seconds = node->render();
    if (!seconds) {
      state.SkipWithError("node stopped");
      break;
    }
    // Counts the time node reports, not that of the round trip; it takes effect for benchmarks
    // registered with manual time.
    state.SetIterationTime(*seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace bench_node
