// The registration of the file helpers' library: a new launch (each test fixture) forgets the
// kept documents folder, which depends on the user's folders.
#include <mutex>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_platform_foundation();
extern "C" void radodora_register_kamuvet();

extern "C" void radodora_register_common_extensions() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    radodora_register_kamuvet();
    platform::foundation::TestHooks::add_fixture_reset([] { FileSystem::reset_for_testing(); });
  });
}
