// The object-store library's registration: its class table entries and the fixture reset that
// lets each test suite start without managers, as a new process would.
#include <mutex>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_platform_foundation();

extern "C" void radodora_register_zoq() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    namespace pf = platform::foundation;
    auto& root = pf::ClassRegistry::object_class();
    ZOQ::managed_object_class();
    auto& object = pf::ClassRegistry::define("ZOQ::ZOQObject", &root);
    auto& query = pf::ClassRegistry::define("ZOQ::ZOQQuery", &object);
    auto& targeted = pf::ClassRegistry::define("ZOQ::ZOQTargetedQuery", &query);
    pf::ClassRegistry::define("ZOQ::ZOQPartialPredicate", &object);
    pf::ClassRegistry::define("ZOQ::ZOQObjectProxy", &object);
    pf::ClassRegistry::define("ZOQ::ZOQCollectionProxy", &targeted);
    for (const char* name : {"ZOQ::ZOQConfig", "ZOQ::ZOQModelManager", "ZOQ::ZOQStoreManager"})
      pf::ClassRegistry::define(name, &root);
    ZOQ::ZOQContextManager::register_operations();
    pf::TestHooks::add_fixture_reset([] { ZOQ::ZOQObject::forget_all_for_testing(); });
  });
}
