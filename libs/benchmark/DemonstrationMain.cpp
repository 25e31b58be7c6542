// benchmark_demo [count]: the timing module's demonstration on standard output.
#include <string>
#include <vector>

#include "libs/benchmark/Benchmark.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  Benchmark::demonstrate(Benchmark::demonstration_count(arguments));
  return 0;
}
