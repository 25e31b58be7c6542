// The convenience library's registration: the facade's operation table with its deprecation,
// and, at each test fixture, the kept prefix of the persistence and the bus's tokens forgotten.
#include <mutex>

#include "libs/kamuvet/core/App.h"
#include "libs/kamuvet/core/Persistence.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_platform_foundation();
extern "C" void radodora_register_platform_appkit();

extern "C" void radodora_register_kamuvet() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    radodora_register_platform_appkit();
    Kamuvet::App::register_operations();
    platform::foundation::TestHooks::add_fixture_reset([] {
      Kamuvet::Persistence::reset_for_testing();
      Kamuvet::NotificationCenter::default_center().forget_observers_for_testing();
    });
  });
}
