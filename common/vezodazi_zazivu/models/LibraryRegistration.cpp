// The library model's registration: the entity classes the store makes objects of, the named
// queries of collections, and the fixture reset that lets each test suite start as a new launch.
#include <mutex>

#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"
#include "common/vezodazi_zazivu/models/AppInfo.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_zoq();
extern "C" void radodora_register_common_extensions();
extern "C" void radodora_register_common_preferences();

extern "C" void radodora_register_common_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_zoq();
    radodora_register_common_extensions();
    radodora_register_common_preferences();
    Note::define();
    NoteCollection::define();
    CollectionSource::define();
    AppInfo::define();
    NoteCollection::declare_scopes();
    platform::foundation::TestHooks::add_fixture_reset([] {
      Database::reset_for_testing();
      AppInfo::forget_for_testing();
      FSEventsCollection::reset_behaviour_for_testing();
      Concerns::ChangeMonitorOSX::reset_coalescing_delay_for_testing();
    });
  });
}
