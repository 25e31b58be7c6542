// The date detector over long texts: one of near-dates made to tempt every rule (digits, colons,
// month and week-day names, "at", "in", "from … to" without an end) and holding no date, and
// one dense with real dates. Each runs at 100 KB and 1 MB: the time per byte stays flat when
// the scan is linear. The reference time is fixed, so nothing depends on the clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/DateDetector.h"

namespace pf = platform::foundation;

namespace {

const pf::Date kReference(1781685000.0);  // 17 June 2026, 08:30 UTC

// Fragments that begin a date, a time, a zone or a span and then fail.
const std::vector<std::string>& near_dates() {
  static const std::vector<std::string> fragments = {
      "12:1",
      "99:99",
      "12:12:12:12:12",
      "Dec 32",
      "May I",
      "march",
      "Fri",
      "Sat",
      "Mondays",
      "2026-13-45",
      "2026-12-03-1",
      "31/31/31",
      "12/32",
      "3.10",
      "3.14159",
      "1.2.3.4",
      "555-1234",
      "from 9 to 9",
      "from 7 to",
      "between 3 and",
      "at",
      "at 7",
      "in",
      "in 12",
      "in a minute",
      "on the",
      "the 3th of",
      "3rd",
      "21nd",
      "12th floor",
      "next to",
      "last one",
      "ago",
      "for",
      "9 o'",
      "clockwise",
      "a.",
      "a.k.a",
      "UTC",
      "GMT+",
      "+0200",
      "Europe/",
      "Dec.5x",
      "the day after",
      "0am",
      "13pm",
      "25:00",
      "123456789012",
      "2026",
      "42",
      "v2026-12-03",
      "10-11",
      "1/2",
      "Jan,",
      "Sept. 0",
  };
  return fragments;
}

const std::vector<std::string>& real_dates() {
  static const std::vector<std::string> fragments = {
      "tomorrow at 9am",    "December 3, 2026", "10:00 UTC",     "from 9 to 11am",
      "next Monday",        "2 weeks ago",      "3pm on Friday", "2026-12-03T10:00:00Z",
      "12/03/2026",         "in 3 days",        "9:00 CET",      "10:00-11:30",
      "9:00 Europe/Berlin",
  };
  return fragments;
}

// Random fragments joined by punctuation and words until the text has `size` bytes. (A blank
// alone could join two near-dates into a date: "at 7" and "Dec." make "7 Dec.")
std::string text_of(const std::vector<std::string>& fragments, size_t size) {
  std::mt19937 random(20261203);
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  static const char* const joins[] = {", ", "; ", ". ", "\n", " - ", " x ", " and "};
  std::uniform_int_distribution<size_t> join(0, std::size(joins) - 1);
  std::string out;
  out.reserve(size + 64);
  while (out.size() < size) {
    out += fragments[pick(random)];
    out += joins[join(random)];
  }
  out.resize(size);
  return out;
}

void scan(benchmark::State& state, const std::vector<std::string>& fragments, bool expect_none) {
  const std::string text = text_of(fragments, static_cast<size_t>(state.range(0)));
  const pf::DateDetector detector;
  // One scan before timing: the word table is built on first use, once per process.
  const size_t found = detector.matches(text, kReference).size();
  if (expect_none && found != 0) {
    for (const auto& m : detector.matches(text, kReference))
      std::fprintf(stderr, "a date in the near-dates: %s\n",
                   text.substr(m.location, m.length).c_str());  // ASCII: units are bytes
    state.SkipWithError("the text of near-dates holds a date");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(detector.matches(text, kReference));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // Seconds per byte, printed with its prefix ("25n" is 25 ns a byte).
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(text.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["matches"] = static_cast<double>(found);
}

void BM_DateDetectorNearDates(benchmark::State& state) {
  scan(state, near_dates(), true);
}
BENCHMARK(BM_DateDetectorNearDates)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);

void BM_DateDetectorRealDates(benchmark::State& state) {
  scan(state, real_dates(), false);
}
BENCHMARK(BM_DateDetectorRealDates)
    ->Arg(100 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);

}  // namespace
