#pragma once
// Sending operations by name to platform objects, with the platform's naming rules.
//
// An object answers a name when its class table (pf::ClassInfo) has an operation of that name,
// or of that name followed by ":" (a one-argument message arrives without its colon). For
// platform objects (views, windows, columns, constraints: everything below `PlatformObject`)
// two renamings apply as well: an assignment name "x=" (with or without a trailing ":") stands
// for the setter "setX:", and a query name "x?" for "isX". Only what a class registers can be
// reached: there is no reflection over the Qt objects behind the views.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace platform::appkit {

namespace pf = platform::foundation;

// The root of the platform objects of this layer ("NSObject" in the class registry).
class PlatformObject : public pf::Object {
 public:
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
};

bool is_platform_object(const pf::Object& object);

// The name of the table operation that `name` designates on the object, if any.
std::optional<std::string> resolve_message(const pf::Object& object, std::string_view name);

// Whether the object answers the name under the rules above.
bool answers(const pf::Object& object, std::string_view name);

// Sends the name under the rules above; a name that nothing answers goes to the object's own
// handling of missing operations (method-missing forwarding, else pf::NoMethodError).
pf::Value perform(pf::Object& object, std::string_view name, const pf::Args& args = {},
                  const pf::Block& block = {});

// "setX:" for "x", "setTitle:" for "title:": the platform setter message for a name.
std::string setter_message(std::string_view name);

}  // namespace platform::appkit
