#pragma once
// The object-store library's entry point `zoq`: it lifts what it is given into the library. An
// entity name, class or description becomes a query over that entity, a symbol a partial
// predicate, a managed object an object proxy, a list of managed objects a collection proxy;
// anything else, and nothing, gives the library's facade (the base object).

#include <memory>
#include <vector>

#include "libs/zoq/zoq/Config.h"
#include "libs/zoq/zoq/Context.h"
#include "libs/zoq/zoq/Deprecation.h"
#include "libs/zoq/zoq/Entity.h"
#include "libs/zoq/zoq/ManagedObject.h"
#include "libs/zoq/zoq/Model.h"
#include "libs/zoq/zoq/Object.h"
#include "libs/zoq/zoq/Query.h"
#include "libs/zoq/zoq/Relationship.h"
#include "libs/zoq/zoq/Store.h"
#include "libs/zoq/zoq/TypedQuery.h"

namespace ZOQ {

// The base object, made by the first call.
std::shared_ptr<ZOQObject> zoq();
// By the kind of the value: text (an entity name; an unknown one throws "Cannot find an entity
// named …"), symbol, a library object (answered as it is), a managed object, a list; nil, false
// and anything else give the base object.
std::shared_ptr<ZOQObject> zoq(const pf::Value& value);
// A class: a managed-object class gives a query on the entity of its short name (or of its
// parent's name); any other class gives the base object.
std::shared_ptr<ZOQObject> zoq(const pf::ClassInfo& cls);
std::shared_ptr<ZOQObject> zoq(const ps::EntityDescription& entity);
std::shared_ptr<ZOQObject> zoq(const std::vector<ps::ManagedObjectPtr>& objects);

// The class every managed-object class descends from in the class registry.
pf::ClassInfo& managed_object_class();

}  // namespace ZOQ

extern "C" void radodora_register_zoq();
