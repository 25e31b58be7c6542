// The convenience library's registration: the facade's operation table with its deprecation.
#include <mutex>

#include "libs/kamuvet/core/App.h"

extern "C" void radodora_register_platform_foundation();

extern "C" void radodora_register_kamuvet() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    Kamuvet::App::register_operations();
  });
}
