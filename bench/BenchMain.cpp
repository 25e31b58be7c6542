// The shared main of the benchmarks: the "test" build mode, an application object (for web views
// after the web layer's schemes), the linked libraries' registration, then Google Benchmark (or
// one measurement of a child process).
#include <benchmark/benchmark.h>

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
