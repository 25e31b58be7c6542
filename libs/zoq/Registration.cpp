// The object-store library's registration: its class table entries, the operations reachable by
// name on managed objects and entity classes, the store's default object class, and the fixture
// reset that lets each test suite start without managers, as a new process would.
#include <mutex>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/TestHooks.h"

extern "C" void radodora_register_platform_foundation();

namespace {

namespace pf = platform::foundation;
namespace ps = platform::store;

ZOQ::ZOQManagedObject& managed(pf::Object& self) {
  return dynamic_cast<ZOQ::ZOQManagedObject&>(self);
}

const pf::Value& argument(const pf::Args& args, size_t index) {
  return index < args.size() ? args[index] : pf::Value::nil_value();
}

// Readers and writers by name: the yes/no reader of each Boolean attribute under its
// conventional name, a reader for every attribute and relationship (a to-many one answers its
// relationship query), and "<key>=" writers.
pf::Value managed_object_missing(pf::Object& self, std::string_view name, const pf::Args& args,
                                 const pf::Block&) {
  auto& object = managed(self);
  const auto& entity = object.entity();
  if (name.size() > 1 && name.back() == '=' && args.size() == 1) {
    const std::string_view key = name.substr(0, name.size() - 1);
    if (ZOQ::has_writer(object, key)) {
      ZOQ::assign_attribute(object, key, args[0]);
      return args[0];
    }
  } else if (args.empty()) {
    for (const auto& a : entity.attributes())
      if (a.type == ps::AttributeType::Boolean && ZOQ::boolean_reader_name(a.name) == name)
        return pf::Value(object.boolean(a.name));
    if (entity.attribute(name)) return object.value(name);
    if (const auto* r = entity.relationship(name)) {
      if (!r->to_many) return object.value(name);
      auto owner = std::static_pointer_cast<ps::ManagedObject>(object.shared_from_this());
      return pf::Value(std::make_shared<ZOQ::ZOQRelationshipQuery>(owner, std::string(name)));
    }
  }
  throw pf::NoMethodError(name, "an instance of " + object.object_class().name());
}

void define_managed_object_operations() {
  auto& cls = ZOQ::ZOQManagedObject::class_info();
  cls.set_method_missing(managed_object_missing);
  cls.define_method("update", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    return managed(self).update(argument(args, 0));
  });
  cls.define_method("destroy", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    managed(self).destroy();
    return pf::Value();
  });
  cls.define_method("attributes", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    return pf::Value(managed(self).attributes());
  });
  cls.define_method("zoq", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    return pf::Value(managed(self).instance_zoq(argument(args, 0)));
  });

  // Class level: every entity class answers these through its class query.
  auto query_of = [](pf::ClassInfo& c) { return ZOQ::class_query(c); };
  cls.define_singleton_method(
      "zoq", [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) -> pf::Value {
        if (argument(args, 0).truthy()) return pf::Value(ZOQ::zoq(args[0]));
        return pf::Value(query_of(c));
      });
  cls.define_singleton_method("is_zoq_initialized",
                              [](pf::ClassInfo& c, const pf::Args&, const pf::Block&) {
                                return pf::Value(ZOQ::has_class_query(c));
                              });
  cls.define_singleton_method("all",
                              [query_of](pf::ClassInfo& c, const pf::Args&, const pf::Block&) {
                                return pf::Value(query_of(c)->all());
                              });
  cls.define_singleton_method("count",
                              [query_of](pf::ClassInfo& c, const pf::Args&, const pf::Block&) {
                                return pf::Value(query_of(c)->count());
                              });
  cls.define_singleton_method("first",
                              [query_of](pf::ClassInfo& c, const pf::Args&, const pf::Block&) {
                                auto o = query_of(c)->first();
                                return o ? pf::Value(o) : pf::Value();
                              });
  cls.define_singleton_method(
      "where", [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) -> pf::Value {
        const pf::Value& condition = argument(args, 0);
        auto q = query_of(c);
        if (condition.is_dictionary()) return pf::Value(q->where(condition.as_dictionary()));
        if (auto text = condition.text()) return pf::Value(q->where(ZOQ::Key(*text)));
        if (auto other = condition.object_as<ZOQ::ZOQQuery>()) return pf::Value(q->where(*other));
        throw std::invalid_argument("where takes a dictionary, a key or a query");
      });
  for (const char* name : {"create", "new_"})
    cls.define_singleton_method(
        name, [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) {
          const pf::Value& attributes = argument(args, 0);
          return pf::Value(query_of(c)->new_(attributes.is_dictionary() ? attributes.as_dictionary()
                                                                        : pf::Dictionary{}));
        });
  cls.define_singleton_method("attribute_names",
                              [query_of](pf::ClassInfo& c, const pf::Args&, const pf::Block&) {
                                pf::Array names;
                                for (const auto& a : query_of(c)->entity_description().attributes())
                                  names.push_back(pf::Value(a.name));
                                return pf::Value(std::move(names));
                              });
}

// Queries answer their entity's named scopes by name.
pf::Value targeted_query_missing(pf::Object& self, std::string_view name, const pf::Args& args,
                                 const pf::Block&) {
  auto& query = dynamic_cast<ZOQ::ZOQTargetedQuery&>(self);
  return pf::Value(query.named(name, args));
}

}  // namespace

extern "C" void radodora_register_zoq() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    auto& root = pf::ClassRegistry::object_class();
    ZOQ::managed_object_class();
    auto& object = pf::ClassRegistry::define("ZOQ::ZOQObject", &root);
    auto& query = pf::ClassRegistry::define("ZOQ::ZOQQuery", &object);
    auto& targeted = pf::ClassRegistry::define("ZOQ::ZOQTargetedQuery", &query);
    targeted.set_method_missing(targeted_query_missing);
    pf::ClassRegistry::define("ZOQ::ZOQRelationshipQuery", &targeted);
    pf::ClassRegistry::define("ZOQ::ZOQPartialPredicate", &object);
    pf::ClassRegistry::define("ZOQ::ZOQObjectProxy", &object);
    pf::ClassRegistry::define("ZOQ::ZOQCollectionProxy", &targeted);
    for (const char* name : {"ZOQ::ZOQConfig", "ZOQ::ZOQModelManager", "ZOQ::ZOQStoreManager"})
      pf::ClassRegistry::define(name, &root);
    ZOQ::ZOQContextManager::register_operations();
    define_managed_object_operations();
    // Every object the store makes is at least a ZOQManagedObject.
    ps::ManagedObject::set_default_factory(
        [] { return std::make_shared<ZOQ::ZOQManagedObject>(); });
    pf::TestHooks::add_fixture_reset([] { ZOQ::ZOQObject::forget_all_for_testing(); });
  });
}
