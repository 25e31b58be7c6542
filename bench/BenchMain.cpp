// The shared main of the benchmarks: the "test" build mode, an application object, the linked
// libraries' registration, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"

extern "C" void radodora_register_linked_libraries();

int main(int argc, char** argv) {
  platform::foundation::BuildMode::set("test");
  int qt_argc = 1;
  QCoreApplication app(qt_argc, argv);
  platform::foundation::Application facade;
  radodora_register_linked_libraries();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
