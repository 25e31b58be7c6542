// The object-store library's registration: its class table entries, the operations reachable by
// name on managed objects and entity classes, the store's default object class, and the fixture
// reset that lets each test suite start without managers, as a new process would.
#include <mutex>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/TestHooks.h"

// Called by radodora_register_zoq below before it defines a class of its own.
extern "C" void radodora_register_platform_foundation();

namespace {

namespace pf = platform::foundation;
namespace ps = platform::store;

// The cast to a reference throws std::bad_cast for an object of another class, so the callers need
// no null check.
ZOQ::ZOQManagedObject& managed(pf::Object& self) {
  return dynamic_cast<ZOQ::ZOQManagedObject&>(self);
}

// A missing argument reads as nil, so handlers need not test the count for an optional one. The
// result can point into args and must not outlive it.
const pf::Value& argument(const pf::Args& args, size_t index) {
  return index < args.size() ? args[index] : pf::Value::nil_value();
}

// The output mode of the logs: the symbol (or text) "string" asks for the text.
bool is_string_mode(const pf::Value& mode) {
  // A mode without text gives an empty optional, which compares unequal, so the answer is false.
  return mode.text() == "string";
}

// An attribute or operation name given as text or symbol.
std::string name_argument(const pf::Args& args, size_t index) {
  if (auto text = argument(args, index).text()) return *text;
  throw std::invalid_argument("a name is given as a text or a symbol");
}

// The calculations by name: "calculate" with the operation and the attribute, the others with
// the attribute. The operation's name is only looked up in the query's own table.
constexpr const char* kCalculations[] = {"calculate", "sum",     "average", "min",
                                         "minimum",   "maximum", "max"};

// The class-level and the query handlers both come here with a name from kCalculations. The last
// line serves "maximum" and "max" without a test, so a name added to that list with no branch here
// would answer the maximum.
pf::Value calculation(const ZOQ::ZOQTargetedQuery& query, std::string_view name,
                      const pf::Args& args) {
  // Handled first because only here is argument 0 the operation and argument 1 the attribute;
  // below, argument 0 is the attribute.
  if (name == "calculate")
    return query.calculate(name_argument(args, 0), ZOQ::Key(name_argument(args, 1)));
  const ZOQ::Key attribute(name_argument(args, 0));
  if (name == "sum") return query.sum(attribute);
  if (name == "average") return query.average(attribute);
  if (name == "min" || name == "minimum") return query.min(attribute);
  return query.max(attribute);
}

// Readers and writers by name: the yes/no reader of each Boolean attribute under its
// conventional name, a reader for every attribute and relationship (a to-many one answers its
// relationship query), and "<key>=" writers.
pf::Value managed_object_missing(pf::Object& self, std::string_view name, const pf::Args& args,
                                 const pf::Block&) {
  auto& object = managed(self);
  const auto& entity = object.entity();
  // A writer needs exactly one argument and something before the "=": "title=" with one argument
  // assigns title and answers the given value. A key without a writer falls through to the error
  // at the end.
  if (name.size() > 1 && name.back() == '=' && args.size() == 1) {
    const std::string_view key = name.substr(0, name.size() - 1);
    if (ZOQ::has_writer(object, key)) {
      ZOQ::assign_attribute(object, key, args[0]);
      return args[0];
    }
  } else if (args.empty()) {
    // Boolean readers are tried before plain names, so where a reader's name is also that of an
    // attribute or relationship, the Boolean answers.
    for (const auto& a : entity.attributes())
      if (a.type == ps::AttributeType::Boolean && ZOQ::boolean_reader_name(a.name) == name)
        return pf::Value(object.boolean(a.name));
    if (entity.attribute(name)) return object.value(name);
    if (const auto* r = entity.relationship(name)) {
      if (!r->to_many) return object.value(name);
      // shared_from_this requires the object to be held by a shared_ptr already. The query is made
      // anew on each call and is handed that shared pointer as its owner.
      auto owner = std::static_pointer_cast<ps::ManagedObject>(object.shared_from_this());
      return pf::Value(std::make_shared<ZOQ::ZOQRelationshipQuery>(owner, std::string(name)));
    }
  }
  // Reached for an unknown name, for a reader called with arguments and for a writer with a
  // missing or extra one.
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
  cls.define_method("inspect", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    return pf::Value(managed(self).inspect());
  });
  cls.define_method("oid", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    return pf::Value(managed(self).oid());
  });
  cls.define_method("log", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    // When log returns no text the caller gets nil.
    const auto text = managed(self).log(is_string_mode(argument(args, 0)));
    return text ? pf::Value(*text) : pf::Value();
  });
  // The pretty-printer sends it with its options record.
  cls.define_method("pelizo", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    // Options that are missing or not a dictionary count as an empty one.
    const pf::Value& options = argument(args, 0);
    return pf::Value(managed(self).pelizo(Pelizo::Options::from(
        options.is_dictionary() ? options.as_dictionary() : pf::Dictionary{})));
  });

  // Class level: every entity class answers these through its class query.
  auto query_of = [](pf::ClassInfo& c) { return ZOQ::class_query(c); };
  cls.define_singleton_method(
      "zoq", [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) -> pf::Value {
        // With a truthy argument the receiving class plays no part: ZOQ::zoq gets the argument
        // alone. Otherwise the class's own query is the answer.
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
                                // A null result becomes nil instead of a value around a null
                                // pointer.
                                auto o = query_of(c)->first();
                                return o ? pf::Value(o) : pf::Value();
                              });
  cls.define_singleton_method(
      "where", [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) -> pf::Value {
        // A condition that is none of dictionary, text or query throws, so a wrong call does not
        // quietly answer an unfiltered query.
        const pf::Value& condition = argument(args, 0);
        auto q = query_of(c);
        if (condition.is_dictionary()) return pf::Value(q->where(condition.as_dictionary()));
        if (auto text = condition.text()) return pf::Value(q->where(ZOQ::Key(*text)));
        if (auto other = condition.object_as<ZOQ::ZOQQuery>()) return pf::Value(q->where(*other));
        throw std::invalid_argument("where takes a dictionary, a key or a query");
      });
  // Both names run the same handler. An argument that is not a dictionary is ignored and the
  // object is made with no given attributes.
  for (const char* name : {"create", "new_"})
    cls.define_singleton_method(
        name, [query_of](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) {
          const pf::Value& attributes = argument(args, 0);
          return pf::Value(query_of(c)->new_(attributes.is_dictionary() ? attributes.as_dictionary()
                                                                        : pf::Dictionary{}));
        });
  // The captured name points to a string literal, so it stays valid for as long as the handler
  // does.
  for (const char* name : kCalculations)
    cls.define_singleton_method(
        name, [query_of, name](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) {
          return calculation(*query_of(c), name, args);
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
  // No check of the name is made here; it goes to named together with the arguments.
  auto& query = dynamic_cast<ZOQ::ZOQTargetedQuery&>(self);
  return pf::Value(query.named(name, args));
}

// ZOQ::ZOQRelationshipQuery and ZOQ::ZOQCollectionProxy are defined with this class as their
// parent, so a change here concerns them too.
void define_query_operations(pf::ClassInfo& targeted) {
  targeted.set_method_missing(targeted_query_missing);
  for (const char* name : kCalculations)
    targeted.define_method(name, [name](pf::Object& self, const pf::Args& args, const pf::Block&) {
      return calculation(dynamic_cast<ZOQ::ZOQTargetedQuery&>(self), name, args);
    });
  targeted.define_method("log", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    const auto text =
        dynamic_cast<ZOQ::ZOQTargetedQuery&>(self).log(is_string_mode(argument(args, 0)));
    return text ? pf::Value(*text) : pf::Value();
  });
}

// The object proxy answers "get", "destroy" and, by forwarding, the name of every relationship
// of its object's entity (extra arguments are ignored); `responds_to` asks the same.
void define_proxy_operations(pf::ClassInfo& proxy, pf::ClassInfo& collection) {
  // Shared by the proxy handlers below, which copy it; it throws std::bad_cast for an object of
  // another class.
  auto object_proxy = [](pf::Object& self) -> ZOQ::ZOQObjectProxy& {
    return dynamic_cast<ZOQ::ZOQObjectProxy&>(self);
  };
  proxy.define_method("get", [object_proxy](pf::Object& self, const pf::Args&, const pf::Block&) {
    const auto& object = object_proxy(self).get();
    return object ? pf::Value(object) : pf::Value();
  });
  proxy.define_method("destroy",
                      [object_proxy](pf::Object& self, const pf::Args&, const pf::Block&) {
                        object_proxy(self).destroy();
                        return pf::Value();
                      });
  proxy.set_method_missing(
      [object_proxy](pf::Object& self, std::string_view name, const pf::Args&, const pf::Block&) {
        return pf::Value(object_proxy(self).relationship(name));
      });
  collection.define_method("get", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    pf::Array list;
    // A null entry becomes nil and is not skipped, so positions and length match the collection.
    for (const auto& o : dynamic_cast<ZOQ::ZOQCollectionProxy&>(self).get())
      list.push_back(o ? pf::Value(o) : pf::Value());
    return pf::Value(std::move(list));
  });
}

}  // namespace

// Later calls do nothing. If the body throws, std::call_once leaves the flag unset and the next
// call runs it again from the start.
extern "C" void radodora_register_zoq() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_foundation();
    auto& root = pf::ClassRegistry::object_class();
    // Called for its effect; the result is not used.
    ZOQ::managed_object_class();
    // Parents must be defined before children, because each definition takes the address of its
    // parent: object, then query, then targeted.
    auto& object = pf::ClassRegistry::define("ZOQ::ZOQObject", &root);
    auto& query = pf::ClassRegistry::define("ZOQ::ZOQQuery", &object);
    auto& targeted = pf::ClassRegistry::define("ZOQ::ZOQTargetedQuery", &query);
    define_query_operations(targeted);
    pf::ClassRegistry::define("ZOQ::ZOQRelationshipQuery", &targeted);
    pf::ClassRegistry::define("ZOQ::ZOQPartialPredicate", &object);
    // C++ does not fix which of the two arguments is evaluated first; both parents already exist,
    // so either order works.
    define_proxy_operations(pf::ClassRegistry::define("ZOQ::ZOQObjectProxy", &object),
                            pf::ClassRegistry::define("ZOQ::ZOQCollectionProxy", &targeted));
    // These hang directly under the root class and get no operations here.
    for (const char* name : {"ZOQ::ZOQConfig", "ZOQ::ZOQModelManager", "ZOQ::ZOQStoreManager"})
      pf::ClassRegistry::define(name, &root);
    ZOQ::ZOQContextManager::register_operations();
    define_managed_object_operations();
    // Every object the store makes is at least a ZOQManagedObject.
    ps::ManagedObject::set_default_factory(
        [] { return std::make_shared<ZOQ::ZOQManagedObject>(); });
    // Being inside call_once, the reset is added once however often registration is requested.
    pf::TestHooks::add_fixture_reset([] { ZOQ::ZOQObject::forget_all_for_testing(); });
  });
}
