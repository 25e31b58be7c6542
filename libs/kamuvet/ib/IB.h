#pragma once
// Outlet declarations for controller classes. `outlet` and `outlet_collection` declare a
// read-write property `name` (reader `name`, writer "name="; nil at first) in the class's table
// of named operations; `ib_outlet`, `ib_outlet_collection` and `ib_action` are markers that
// change nothing. The type is ignored ("id" when left out).

#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace IB {

namespace pf = platform::foundation;

pf::Value outlet(pf::ClassInfo& cls, std::string_view name, std::string_view type = "id");
pf::Value outlet_collection(pf::ClassInfo& cls, std::string_view name,
                            std::string_view type = "id");
pf::Value ib_outlet(pf::ClassInfo& cls, std::string_view name, std::string_view type = "id");
pf::Value ib_outlet_collection(pf::ClassInfo& cls, std::string_view name,
                               std::string_view type = "id");
pf::Value ib_action(pf::ClassInfo& cls, std::string_view name, std::string_view type = "id");

}  // namespace IB
