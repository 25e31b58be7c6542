// The shared main of the benchmarks: the "test" build mode, an application object (for web views
// after the web layer's schemes), the linked libraries' registration, then Google Benchmark (or
// one measurement of a child process).
//
// "--radodora-ballast=<MiB>" makes the benchmark program touch that much memory of its own before
// it runs the benchmarks and keep it to the end: every peak a benchmark reports is that of the
// process measured (a fresh child of ours, or a peer's process), so the figures must come out the
// same with it as without it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <QCoreApplication>
#ifdef RADODORA_BENCH_GUI
#include <QApplication>
#include <cstdlib>
#endif
#ifdef RADODORA_BENCH_WEB
#include "platform/web/Schemes.h"
#endif

#include "bench/Processes.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"

extern "C" void radodora_register_linked_libraries();

namespace {

// Takes "--radodora-ballast=<MiB>" out of the arguments and answers the MiB (0 without it).
size_t take_ballast_flag(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--radodora-ballast=";
  size_t mib = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).substr(0, kFlag.size()) == kFlag)
      mib = std::strtoul(argv[i] + kFlag.size(), nullptr, 10);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return mib;
}

}  // namespace

int main(int argc, char** argv) {
  platform::foundation::BuildMode::set("test");
  int qt_argc = 1;
#ifdef RADODORA_BENCH_WEB
  platform::web::register_schemes();
#endif
#ifdef RADODORA_BENCH_GUI
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(qt_argc, argv);
#else
  QCoreApplication app(qt_argc, argv);
#endif
  platform::foundation::Application facade;
  radodora_register_linked_libraries();
  if (const auto status = bench_process::run_if_child(argc, argv)) return *status;
  const size_t ballast_mib = take_ballast_flag(argc, argv);
  // Touched page by page so that it is resident; released only by the process's exit.
  char* ballast = ballast_mib ? static_cast<char*>(std::malloc(ballast_mib << 20)) : nullptr;
  if (ballast) {
    for (size_t at = 0; at < (ballast_mib << 20); at += 4096)
      ballast[at] = static_cast<char>(at >> 12);
    benchmark::DoNotOptimize(ballast);
    benchmark::AddCustomContext("ballast_MiB", std::to_string(ballast_mib));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
