#include "platform/store/ManagedObject.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/store/ContextImpl.h"

namespace platform::store {

namespace pf = platform::foundation;

namespace {

std::mutex g_factories_mutex;
std::unordered_map<std::string, ManagedObject::Factory>& factories() {
  static auto* map = new std::unordered_map<std::string, ManagedObject::Factory>;
  return *map;
}
// Moves (under the mutex) with every registration, so that what a thread keeps of the table
// (`make_for`) is known to be current without the mutex.
std::atomic<uint64_t> g_factories_version{1};

[[noreturn]] void unknown_key(const EntityDescription& e, std::string_view key) {
  throw std::invalid_argument("entity " + e.name() + " has no property '" + std::string(key) + "'");
}

}  // namespace

struct ContextAccess {
  static ManagedObjectContext::Impl* impl(ManagedObjectContext& c) { return c.d_.get(); }
};

namespace {

// Holds the object's context (and its mutex) for the length of one accessor.
class Guard {
 public:
  Guard(const ManagedObject&, const std::weak_ptr<ManagedObjectContext>& c) : context_(c.lock()) {
    if (context_) lock_ = std::unique_lock<std::recursive_mutex>(impl().mutex);
  }
  ManagedObjectContext::Impl& impl() const { return *ContextAccess::impl(*context_); }
  explicit operator bool() const { return context_ != nullptr; }

 private:
  std::shared_ptr<ManagedObjectContext> context_;
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

namespace {
ManagedObject::Factory& default_factory() {
  static auto* f = new ManagedObject::Factory;
  return *f;
}
}  // namespace

void ManagedObject::set_default_factory(Factory factory) {
  std::lock_guard lock(g_factories_mutex);
  default_factory() = std::move(factory);
  ++g_factories_version;
}

void ManagedObject::register_class(const std::string& class_name, Factory factory) {
  std::lock_guard lock(g_factories_mutex);
  factories()[class_name] = std::move(factory);
  ++g_factories_version;
}

uint64_t ManagedObject::classes_version() {
  return g_factories_version.load(std::memory_order_acquire);
}

ManagedObjectPtr ManagedObject::make_for(const EntityDescription& entity) {
  // The factories of the last few classes this thread made objects of (a scan makes thousands,
  // of two classes), each good while no registration happened since it was looked up.
  struct Known {
    uint64_t version = 0;
    std::string class_name;
    Factory factory;
  };
  constexpr size_t kKnown = 4;
  thread_local Known known[kKnown];
  thread_local size_t next = 0;
  const uint64_t version = g_factories_version.load(std::memory_order_acquire);
  const std::string& name = entity.managed_object_class_name();
  Known* found = nullptr;
  for (auto& k : known)
    if (k.version == version && k.class_name == name) found = &k;
  if (!found) {
    found = &known[next++ % kKnown];
    std::lock_guard lock(g_factories_mutex);
    auto it = factories().find(name);
    found->factory = it != factories().end() && it->second ? it->second : default_factory();
    found->class_name = name;
    // Read again under the mutex: a registration since the first read must not be hidden.
    found->version = g_factories_version.load(std::memory_order_relaxed);
  }
  ManagedObjectPtr object = found->factory ? found->factory() : nullptr;
  return object ? object : std::make_shared<ManagedObject>();
}

ManagedObjectID ManagedObject::object_id() const {
  Guard g(*this, context_);
  return id_;
}

std::shared_ptr<ManagedObjectContext> ManagedObject::managed_object_context() const {
  return context_.lock();
}

bool ManagedObject::is_inserted() const {
  Guard g(*this, context_);
  return inserted_ && !deleted_;
}

bool ManagedObject::is_deleted() const {
  Guard g(*this, context_);
  return deleted_;
}

bool ManagedObject::is_updated() const {
  Guard g(*this, context_);
  if (inserted_ || deleted_ || !tracked_) return false;
  if (touched_) return true;
  for (size_t i = 0; i < values_.size(); ++i)
    if (!detail::is_same_value(values_[i], committed_at(i))) return true;
  for (size_t i = 0; i < to_one_.size(); ++i)
    if (!(to_one_[i] == to_one_committed_at(i))) return true;
  return false;
}

bool ManagedObject::has_changes() const {
  Guard g(*this, context_);
  return (inserted_ && !deleted_) || (deleted_ && tracked_) || is_updated();
}

pf::Value ManagedObject::value(std::string_view key) const {
  Guard g(*this, context_);
  if (const auto* a = entity_->attribute(key)) return values_[a->index];
  const auto* r = entity_->relationship(key);
  if (!r) unknown_key(*entity_, key);
  if (!r->to_many) {
    auto o = to_one(key);
    return o ? pf::Value(pf::ObjectRef(o)) : pf::Value();
  }
  pf::Array list;
  for (const auto& o : to_many(key))
    list.push_back(pf::Value(pf::ObjectRef(o)));
  return pf::Value(std::move(list));
}

void ManagedObject::touch() {
  Guard g(*this, context_);
  if (deleted_ || !g) return;
  touched_ = true;
  g.impl().track(*this);
}

void ManagedObject::set_value(std::string_view key, const pf::Value& value) {
  Guard g(*this, context_);
  if (const auto* a = entity_->attribute(key)) {
    pf::Value v = a->coerce(value);
    if (deleted_) throw std::logic_error("cannot change a deleted object");
    auto& slot = values_[a->index];
    if (detail::is_same_value(slot, v)) return;
    keep_committed();
    slot = std::move(v);
    if (g) g.impl().track(*this);
    return;
  }
  const auto* r = entity_->relationship(key);
  if (!r) unknown_key(*entity_, key);
  if (r->to_many) throw std::invalid_argument("use add_to_many for the to-many '" + r->name + "'");
  if (!value.is_nil() && !value.object_as<ManagedObject>())
    throw std::invalid_argument("relationship '" + r->name + "' takes an object or nil");
  set_to_one(key, value.object_as<ManagedObject>());
}

void ManagedObject::set_attribute_values(std::span<const size_t> attribute_indexes,
                                         std::span<const pf::Value> values) {
  Guard g(*this, context_);
  for (size_t i = 0; i < attribute_indexes.size(); ++i) {
    const AttributeDescription& a = entity_->attributes().at(attribute_indexes[i]);
    pf::Value v = a.coerce(values[i]);
    if (deleted_) throw std::logic_error("cannot change a deleted object");
    auto& slot = values_[a.index];
    if (detail::is_same_value(slot, v)) continue;
    keep_committed();
    slot = std::move(v);
    if (g) g.impl().track(*this);
  }
}

ManagedObjectPtr ManagedObject::to_one(std::string_view relationship) const {
  Guard g(*this, context_);
  const auto* r = entity_->relationship(relationship);
  if (!r || r->to_many) unknown_key(*entity_, relationship);
  const ManagedObjectID& id = to_one_[r->to_one_index];
  if (id.is_null() || !g) return nullptr;
  return g.impl().object_for_id(id);
}

void ManagedObject::set_to_one(std::string_view relationship, const ManagedObjectPtr& object) {
  Guard g(*this, context_);
  const auto* r = entity_->relationship(relationship);
  if (!r || r->to_many) unknown_key(*entity_, relationship);
  if (!g) throw std::logic_error("the object has no context");
  if (deleted_) throw std::logic_error("cannot change a deleted object");
  if (object) check_destination(*r, *object, object->context_.lock() == context_.lock());
  g.impl().set_to_one(*this, *r, object.get());
}

std::vector<ManagedObjectPtr> ManagedObject::to_many(std::string_view relationship) const {
  Guard g(*this, context_);
  const auto* r = entity_->relationship(relationship);
  if (!r || !r->to_many) unknown_key(*entity_, relationship);
  std::vector<ManagedObjectPtr> out;
  if (!g) return out;
  auto& impl = g.impl();
  auto& self = const_cast<ManagedObject&>(*this);
  const std::vector<ManagedObjectID> ids = impl.load_to_many(self, *r);
  for (const auto& id : ids)
    if (auto o = impl.object_for_id(id); o && !o->deleted_) out.push_back(std::move(o));
  return out;
}

void ManagedObject::add_to_many(std::string_view relationship, const ManagedObjectPtr& object) {
  const auto* r = entity_->relationship(relationship);
  if (!r || !r->to_many) unknown_key(*entity_, relationship);
  if (!object) throw std::invalid_argument("cannot add nil to '" + r->name + "'");
  object->set_to_one(r->inverse->name, std::static_pointer_cast<ManagedObject>(shared_from_this()));
}

void ManagedObject::remove_from_many(std::string_view relationship,
                                     const ManagedObjectPtr& object) {
  const auto* r = entity_->relationship(relationship);
  if (!r || !r->to_many) unknown_key(*entity_, relationship);
  if (!object) return;
  Guard g(*this, context_);
  if (object->to_one_[r->inverse->to_one_index] == id_) object->set_to_one(r->inverse->name, nullptr);
}

ManagedObjectID ManagedObject::to_one_id(std::string_view relationship) const {
  Guard g(*this, context_);
  const auto* r = entity_->relationship(relationship);
  if (!r || r->to_many) unknown_key(*entity_, relationship);
  return to_one_[r->to_one_index];
}

pf::Dictionary ManagedObject::changed_values() const {
  Guard g(*this, context_);
  pf::Dictionary out;
  for (const auto& a : entity_->attributes()) {
    const auto& v = values_[a.index];
    const auto& was = committed_at(a.index);
    if (inserted_ || !detail::is_same_value(v, was)) out.set(a.name, v);
  }
  for (const auto& r : entity_->relationships()) {
    if (r.to_many || (!inserted_ && to_one_[r.to_one_index] == to_one_committed_at(r.to_one_index))) continue;
    auto o = g ? g.impl().object_for_id(to_one_[r.to_one_index]) : nullptr;
    out.set(r.name, o ? pf::Value(pf::ObjectRef(o)) : pf::Value());
  }
  return out;
}

pf::Value ManagedObject::committed_value(std::string_view key) const {
  Guard g(*this, context_);
  const auto* a = entity_->attribute(key);
  if (!a) unknown_key(*entity_, key);
  return committed_at(a->index);
}

std::string ManagedObject::description() const {
  return "<" + entity_->name() + " " + id_.uri_representation() + ">";
}

}  // namespace platform::store
