// The registration of the preferences store's library: a new launch (each test fixture, with its
// own resources) lists the shipped themes again.
#include <mutex>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_common_extensions();

extern "C" void radodora_register_common_preferences() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_common_extensions();
    platform::foundation::TestHooks::add_fixture_reset([] { Preferences::reset_for_testing(); });
  });
}
