#pragma once
// What the library's tests share: the configuration the note library uses (the store inside the
// fixture's application-support folder) and small helpers.

#include <string>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/store/Context.h"

namespace zoq_test {

namespace pf = platform::foundation;
namespace ps = platform::store;

inline std::shared_ptr<ZOQ::ZOQConfig> library_config(const std::string& package = "default") {
  return ZOQ::ZOQConfig::create(pf::Value(
      pf::Dictionary{{"database_dir", pf::Value::symbol("NSApplicationSupportDirectory")},
                     {"database_name", pf::Value("Radodora-spec/" + package + "/metadata")}}));
}

inline std::string store_path(const std::string& package = "default") {
  return pf::StandardPaths::application_support() + "/Radodora-spec/" + package +
         "/metadata.sqlite";
}

inline ps::ManagedObjectPtr new_note(const ps::ManagedObjectContextPtr& ctx,
                                     const std::string& name) {
  auto note = ctx->insert_new_object("Note");
  note->set_value("name", pf::Value(name));
  return note;
}

}  // namespace zoq_test
