#include <charconv>
#include <numeric>
#include <ranges>
#include <string>

#include "libs/benchmark/Benchmark.h"
#include "platform/foundation/StandardStreams.h"

namespace Benchmark {

namespace {

// Makes the one-character text and keeps the compiler from dropping it.
void make_text() {
  std::string a = "1";
  asm volatile("" : : "r"(a.data()) : "memory");
}

// The same work in the three shapes of loop the demonstration compares.
void loop_over_range(long count) {
  for (long i : std::views::iota(1L, count + 1)) {
    (void)i;
    make_text();
  }
}

void loop_times(long count) {
  long left = count;
  while (left-- > 0)
    make_text();
}

void loop_up_to(long count) {
  for (long i = 1; i <= count; ++i)
    make_text();
}

}  // namespace

long demonstration_count(const std::vector<std::string>& arguments) {
  long count = 0;
  if (!arguments.empty()) {
    // Leading digits count, as an integer conversion of the text reads them; anything else is 0.
    const std::string& text = arguments.front();
    const char* begin = text.data();
    while (begin != text.data() + text.size() && *begin == ' ')
      ++begin;
    if (begin != text.data() + text.size() && *begin == '+') ++begin;
    std::from_chars(begin, text.data() + text.size(), count);
  }
  return count == 0 ? 50000 : count;
}

void demonstrate(long count) {
  pf::standard_output().write("[" + std::to_string(count) + " times iterations of `a = \"1\"']\n");
  benchmark(std::string(7, ' ') + std::string(CAPTION), 7, std::string(FMTSTR), {},
            [count](Report& x) -> Extra {
              x.report("for:", {}, [count] { loop_over_range(count); });
              x.report("times:", {}, [count] { loop_times(count); });
              x.report("upto:", {}, [count] { loop_up_to(count); });
              return std::nullopt;
            });
  benchmark("", std::nullopt, std::nullopt, {}, [count](Report&) -> Extra {
    return std::vector<std::optional<Tms>>{measure([count] { loop_over_range(count); }),
                                           measure([count] { loop_times(count); }),
                                           measure([count] { loop_up_to(count); })};
  });
}

}  // namespace Benchmark
