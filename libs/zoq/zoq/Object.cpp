/*
 * Lifts an entity, a class, a list of objects or a dynamic value to a query or a proxy, with the
 * shared base object as the answer for much that cannot be lifted. The base reaches three
 * process-wide managers, built as a chain: contexts are made from stores, and stores from models.
 * One recursive mutex guards the slots, because making one manager asks for the next under the
 * same lock. Teardown runs the other way, contexts before stores.
 */
#include "libs/zoq/zoq/Object.h"

#include <mutex>

#include "libs/zoq/Zoq.h"

namespace ZOQ {

namespace {

// The process-wide slots. Each is filled once, also when two threads ask at the same moment.
std::recursive_mutex g_mutex;
std::shared_ptr<ZOQObject> g_base;
std::shared_ptr<ZOQModelManager> g_models;
std::shared_ptr<ZOQStoreManager> g_stores;
std::shared_ptr<ZOQContextManager> g_contexts;

// The part after the last "::": "A::B::Note" gives "Note", and a name without "::" comes back
// whole.
std::string short_name(const std::string& name) {
  const size_t at = name.rfind("::");
  return at == std::string::npos ? name : name.substr(at + 2);
}

// Keeps empty parts, so "A::::B" gives "A", "" and "B", and an empty name gives one empty part.
// `constantize` relies on this to refuse malformed names.
std::vector<std::string> split(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = name.find("::", start);
    parts.emplace_back(name.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 2;
  }
  return parts;
}

// Being [[noreturn]], it lets callers dereference the entity right after the check.
[[noreturn]] void not_found(const std::string& name) {
  throw std::runtime_error("Cannot find an entity named " + name);
}

}  // namespace

// --- the entry point

std::shared_ptr<ZOQObject> zoq() {
  std::lock_guard lock(g_mutex);
  if (!g_base) g_base = std::make_shared<ZOQObject>();
  return g_base;
}

pf::ClassInfo& managed_object_class() {
  return pf::ClassRegistry::define("ManagedObject", &pf::ClassRegistry::object_class());
}

namespace {
// The current model when it holds the entity, so that the query keeps it alive.
std::shared_ptr<const ps::ManagedObjectModel> model_holding(const ps::EntityDescription& entity) {
  // Compares addresses, not just names: an entity of the same name from another model gets no
  // owner here. A missing model file also means no owner instead of an error, since the caller
  // already has its entity.
  std::shared_ptr<const ps::ManagedObjectModel> model;
  try {
    model = zoq()->models()->current();
  } catch (const std::runtime_error&) {
    return nullptr;
  }
  return model && model->entity(entity.name()) == &entity ? model : nullptr;
}
}  // namespace

std::shared_ptr<ZOQObject> zoq(const ps::EntityDescription& entity) {
  zoq();
  return std::make_shared<ZOQTargetedQuery>(
      entity, pf::ClassRegistry::find(entity.managed_object_class_name()), nullptr, QueryOptions{},
      model_holding(entity));
}

std::shared_ptr<ZOQObject> zoq(const pf::ClassInfo& cls) {
  auto base = zoq();
  if (!cls.is_subclass_of(managed_object_class())) return base;
  const auto model = base->models()->current();
  if (!model) not_found(cls.name());
  // "A::Note" is looked up as "Note". If that fails, the direct superclass is tried by its full
  // name, one level up and no further.
  const ps::EntityDescription* entity = model->entity(short_name(cls.name()));
  if (!entity && cls.superclass()) entity = model->entity(cls.superclass()->name());
  if (!entity) not_found(cls.name());
  return std::make_shared<ZOQTargetedQuery>(*entity, &cls, nullptr, QueryOptions{}, model);
}

std::shared_ptr<ZOQObject> zoq(const std::vector<ps::ManagedObjectPtr>& objects) {
  auto base = zoq();
  // The first object alone decides: a null there answers the base object, and its entity becomes
  // the entity of the whole proxy.
  if (objects.empty() || !objects.front()) return base;
  return std::make_shared<ZOQCollectionProxy>(objects, objects.front()->entity());
}

std::shared_ptr<ZOQObject> zoq(const pf::Value& value) {
  auto base = zoq();
  switch (value.kind()) {
    case pf::Value::Kind::String: {
      const auto model = base->models()->current();
      const ps::EntityDescription* entity = model ? model->entity(value.as_string()) : nullptr;
      if (!entity) not_found(value.as_string());
      return zoq(*entity);
    }
    // A symbol starts a condition on a fresh query that is bound to no entity.
    case pf::Value::Kind::Symbol:
      return std::make_shared<ZOQPartialPredicate>(value.as_symbol().name,
                                                   std::make_shared<ZOQQuery>(), Joiner::And);
    case pf::Value::Kind::Object:
      // Queries and proxies are themselves ZOQObjects and pass through unchanged, so lifting twice
      // does no harm.
      if (auto own = value.object_as<ZOQObject>()) return own;
      if (auto object = value.object_as<ps::ManagedObject>())
        return std::make_shared<ZOQObjectProxy>(object);
      return base;
    case pf::Value::Kind::Array: {
      const auto& list = value.as_array();
      // Only the first element decides whether this is a list of objects; later elements of other
      // kinds are dropped. A note, the number 3 and a tag give a proxy for the note and the tag.
      if (list.empty() || !list.front().object_as<ps::ManagedObject>()) return base;
      std::vector<ps::ManagedObjectPtr> objects;
      for (const auto& v : list)
        if (auto o = v.object_as<ps::ManagedObject>()) objects.push_back(o);
      return zoq(objects);
    }
    default:
      return base;
  }
}

// --- the facade

std::shared_ptr<ZOQModelManager> ZOQObject::models() const {
  std::lock_guard lock(g_mutex);
  if (!g_models) g_models = std::make_shared<ZOQModelManager>();
  return g_models;
}

std::shared_ptr<ZOQStoreManager> ZOQObject::stores() const {
  std::lock_guard lock(g_mutex);
  if (!g_stores) {
    StoreManagerOptions options;
    // `models()` locks `g_mutex` again on this thread, which a plain mutex would not allow.
    options.model_manager = models();
    g_stores = std::make_shared<ZOQStoreManager>(std::move(options));
  }
  return g_stores;
}

std::shared_ptr<ZOQContextManager> ZOQObject::contexts() const {
  std::lock_guard lock(g_mutex);
  if (!g_contexts) g_contexts = std::make_shared<ZOQContextManager>(stores());
  return g_contexts;
}

bool ZOQObject::setup(SetupOptions options) {
  // First, so that the managers made below take this configuration.
  ZOQConfig::set_default_config(options.config);
  // A given context ends the setup here, so a store or model passed beside it is not used. Without
  // a context, a given store likewise takes precedence over a given model.
  if (options.context) {
    contexts()->push(options.context);
    return true;
  }
  if (options.store)
    stores()->set_current(options.store);
  else if (options.model)
    models()->set_current(options.model);
  // Comes after the store or model is in place, because the new context may open the store.
  contexts()->push(ps::ConcurrencyType::MainQueue);
  return true;
}

bool ZOQObject::save(const std::vector<ContextRef>& contexts_to_save, SaveOptions options) {
  return contexts()->save(contexts_to_save, options);
}

void ZOQObject::background(WaitOptions options, std::function<void()> block) {
  contexts()->background(options, std::move(block));
}

ps::ManagedObjectPtr ZOQObject::find(std::string_view uri) const {
  const auto coordinator = stores()->current();
  const ps::ManagedObjectID id = coordinator->managed_object_id_for_uri(uri);
  if (id.is_null()) return nullptr;
  const auto context = contexts()->current();
  if (!context) return nullptr;
  return context->existing_object_with_id(id);
}

void ZOQObject::close() {
  // Saves before taking the lock, so other threads can still reach the managers meanwhile. If the
  // save throws, the managers and the default configuration stay as they were.
  save();
  std::lock_guard lock(g_mutex);
  if (g_contexts) g_contexts->reset_now();
  g_contexts.reset();
  // The model manager keeps its slot, so a later setup finds the same one with the model it holds.
  g_stores.reset();
  ZOQConfig::set_default_config(nullptr);
}

// Unlike `close` and `abandon`, this leaves the default configuration installed, and managers made
// afterwards can take it again. Contexts go first, while their store manager still exists.
void ZOQObject::reset_now() {
  std::lock_guard lock(g_mutex);
  if (g_contexts) g_contexts->reset_now();
  g_contexts.reset();
  if (g_stores) g_stores->reset_now();
  g_stores.reset();
}

std::shared_ptr<ZOQObject> ZOQObject::zoq(const pf::Value& value) {
  // `shared_from_this` requires that a shared_ptr already owns this object.
  if (!value.truthy()) return std::static_pointer_cast<ZOQObject>(shared_from_this());
  // The qualification is needed: a bare `zoq` here would name this member and call itself without
  // end.
  return ZOQ::zoq(value);
}

void ZOQObject::abandon() {
  std::lock_guard lock(g_mutex);
  if (g_contexts) g_contexts->reset_now();
  g_contexts.reset();
  g_stores.reset();
  ZOQConfig::set_default_config(nullptr);
}

void ZOQObject::forget_all_for_testing() {
  std::lock_guard lock(g_mutex);
  if (g_contexts) g_contexts->reset_now();
  g_contexts.reset();
  g_stores.reset();
  g_models.reset();
  // A base object that a caller still holds keeps working, since it reads the managers from the
  // slots and has none of its own.
  g_base.reset();
  ZOQConfig::set_default_config(nullptr);
  forget_class_queries();
  ZOQContextManager::forget_names_for_testing();
}

pf::ClassInfo& ZOQObject::constantize(std::string_view name) {
  if (name.substr(0, 2) == "::") name.remove_prefix(2);
  const std::vector<std::string> parts = split(name);
  // Refuses an empty part before any lookup, as in "A::" or an empty name.
  for (const auto& p : parts)
    if (p.empty()) throw NameError("wrong constant name " + std::string(name), std::string(name));
  if (parts.size() == 1) {
    if (auto* cls = pf::ClassRegistry::find(parts[0])) return *cls;
    throw NameError("uninitialized constant " + parts[0], parts[0]);
  }
  const std::string& last = parts.back();
  std::string outer;
  // Joins all parts but the last: "A::B::C" gives the outer name "A::B" and leaves "C" in `last`.
  for (size_t i = 0; i + 1 < parts.size(); ++i)
    outer += (i ? "::" : "") + parts[i];
  if (auto* cls = pf::ClassRegistry::find(outer + "::" + last)) return *cls;
  // The part may come from an ancestor of the outer class, but never from the top level.
  if (auto* ns = pf::ClassRegistry::find(outer)) {
    // If "A::B::C" is not registered and A::B derives from Base, "Base::C" is tried next, then the
    // classes above Base. The walk stops before the root object class, which stands for the top
    // level.
    for (pf::ClassInfo* a = ns->superclass(); a && a != &pf::ClassRegistry::object_class();
         a = a->superclass())
      if (auto* cls = pf::ClassRegistry::find(a->name() + "::" + last)) return *cls;
  }
  throw NameError("uninitialized constant " + outer + "::" + last, last);
}

}  // namespace ZOQ
