// The foundation layer's registration: its class tables and its fixture resets.
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/UserDefaults.h"

extern "C" void radodora_register_platform_foundation() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace platform::foundation;
    ClassRegistry::object_class();
    ClassRegistry::define("UserDefaults");
    TestHooks::add_fixture_reset([] {
      UserDefaults::reset_standard();
      Bundle::main().reset_for_testing();
      OwnWrites::forget_all();
    });
  });
}
