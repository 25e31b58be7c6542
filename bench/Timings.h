#pragma once
// Timing helpers shared by the benchmarks that measure against a floor: the seconds of one call,
// medians and minima of samples, and the warm-up that runs a piece of work until its timings
// settle (the same rule node's side applies in node_markdown_it.js).

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <vector>

namespace bench_timing {

template <class F>
double seconds_of(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of the whole process so far (all its threads).
inline double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  const size_t mid = samples.size() / 2;
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(mid),
                   samples.end());
  const double upper = samples[mid];
  if (samples.size() % 2 == 1) return upper;
  return (*std::max_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(mid)) +
          upper) /
         2;
}

inline double minimum(const std::vector<double>& samples) {
  return samples.empty() ? 0 : *std::min_element(samples.begin(), samples.end());
}

// The warm-up rule: at least `at_least` runs (and at least 10); then the runs go on until the
// median of the last five is within 3 % of the median of the five before (at most 400 runs or
// 20 s of runs). Answers the number of runs made.
constexpr int kSettleWindow = 5;
constexpr double kSettleTolerance = 0.03;
constexpr int kSettleMaxRuns = 400;
constexpr double kSettleMaxSeconds = 20;

inline bool settled(const std::vector<double>& runs) {
  if (runs.size() < 2 * kSettleWindow) return false;
  const auto end = runs.end();
  const double last = median({end - kSettleWindow, end});
  const double before = median({end - 2 * kSettleWindow, end - kSettleWindow});
  return before > 0 && last <= before * (1 + kSettleTolerance) &&
         last >= before * (1 - kSettleTolerance);
}

template <class F>
int settle(F&& run, int at_least = 0) {
  std::vector<double> runs;
  double spent = 0;
  while (runs.size() < static_cast<size_t>(std::max(at_least, 2 * kSettleWindow)) ||
         (!settled(runs) && runs.size() < static_cast<size_t>(kSettleMaxRuns) &&
          spent < kSettleMaxSeconds)) {
    runs.push_back(seconds_of(run));
    spent += runs.back();
  }
  return static_cast<int>(runs.size());
}

}  // namespace bench_timing
