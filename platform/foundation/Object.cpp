/*
 * Runs operations by name: a lookup walks from a class up its superclasses and copies out the
 * nearest match, and the send calls that copy with no table lock held. Instance sends fall back to
 * a method-missing handler and wrap setters of observed objects in change announcements; class
 * sends do neither. Changes to instance operations move one process-wide number that callers can
 * compare. The registry never removes a class, so references it hands out stay valid.
 */
#include "platform/foundation/Object.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>

#include "platform/foundation/KeyValueObserving.h"

namespace platform::foundation {

NoMethodError::NoMethodError(std::string_view name, std::string_view receiver)
    : std::runtime_error("undefined method '" + std::string(name) + "' for " +
                         std::string(receiver)),
      name_(name) {}

NoMethodError NoMethodError::with_message(std::string_view name, std::string message) {
  return NoMethodError(Custom{}, name, std::move(message));
}

// The Custom tag keeps this apart from the public constructor, which would put its own wording
// around the message.
NoMethodError::NoMethodError(Custom, std::string_view name, std::string message)
    : std::runtime_error(std::move(message)), name_(name) {}

// ---- Object -----------------------------------------------------------------------------------

struct Object::Associations {
  std::mutex mutex;
  std::vector<std::pair<const void*, std::shared_ptr<void>>> entries;
};

Object::~Object() {
  if (key_value_.load(std::memory_order_acquire)) release_key_value_state();
}

std::shared_ptr<void> Object::associated(const void* key) const {
  if (!associations_) return nullptr;
  std::lock_guard lock(associations_->mutex);
  for (const auto& [k, v] : associations_->entries)
    if (k == key) return v;
  return nullptr;
}

// Storing null keeps the entry, and associated then answers null just as for an unknown key.
void Object::set_associated(const void* key, std::shared_ptr<void> value) {
  if (!associations_) associations_ = std::make_shared<Associations>();
  std::lock_guard lock(associations_->mutex);
  for (auto& [k, v] : associations_->entries) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  associations_->entries.emplace_back(key, std::move(value));
}

ClassInfo& Object::object_class() const {
  return ClassRegistry::object_class();
}

std::string Object::description() const {
  std::ostringstream os;
  os << '<' << object_class().name() << ' ' << static_cast<const void*>(this) << '>';
  return os.str();
}

bool Object::responds_to(std::string_view name) const {
  return object_class().has_instance_method(name);
}

Value Object::send(std::string_view name, const Args& args, const Block& block) {
  ClassInfo& cls = object_class();
  if (auto op = cls.instance_method(name)) {
    // A setter announces its change when anything observes this object.
    if (key_value_.load(std::memory_order_acquire) && observation_count() > 0 &&
        !cls.announces_itself(name)) {
      // With an observer present, sending "title=" announces a change of "title"; an empty key
      // means the name is no setter, and the operation runs plainly below.
      if (std::string key = key_set_by(name); !key.empty())
        return send_announcing(key, *op, args, block);
    }
    return (*op)(*this, args, block);
  }
  // Reached only when the whole superclass chain lacks the name, so an inherited operation wins
  // even over a subclass's own handler.
  if (auto mm = cls.method_missing()) return (*mm)(*this, name, args, block);
  throw NoMethodError(name, "an instance of " + cls.name());
}

bool Object::is_kind_of(const ClassInfo& cls) const {
  return object_class().is_subclass_of(cls);
}

// ---- ClassInfo --------------------------------------------------------------------------------

ClassInfo::ClassInfo(std::string name, ClassInfo* superclass)
    : name_(std::move(name)), superclass_(superclass) {}

bool ClassInfo::is_subclass_of(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->superclass_)
    if (c == &other) return true;
  return false;
}

namespace {
// One number for all classes, since a change in a superclass also changes what its subclasses
// find.
std::atomic<uint64_t> g_instance_operations_version{0};
}  // namespace

void ClassInfo::define_method(std::string name, InstanceOperation op) {
  {
    std::unique_lock lock(mutex_);
    instance_ops_[std::move(name)] = std::move(op);
  }
  // After the table changed: a reader that sees the old number may still have seen the old table.
  g_instance_operations_version.fetch_add(1, std::memory_order_acq_rel);
}

void ClassInfo::remove_method_for_testing(std::string_view name) {
  {
    std::unique_lock lock(mutex_);
    if (auto it = instance_ops_.find(name); it != instance_ops_.end()) instance_ops_.erase(it);
  }
  g_instance_operations_version.fetch_add(1, std::memory_order_acq_rel);
}

// Read the number before the lookup it guards. With 7 read first, a redefinition during the lookup
// makes it 8 and the result shows as stale; read afterwards, 8 would vouch for the old operation.
uint64_t ClassInfo::instance_operations_version() {
  return g_instance_operations_version.load(std::memory_order_acquire);
}

// Copies the body, so the alias keeps it when old_name is later redefined. An inherited body lands
// in this class's own table, leaving the superclass untouched.
bool ClassInfo::alias_method(std::string new_name, std::string_view old_name) {
  // The lookup has released its shared lock before define_method takes the exclusive one; holding
  // both on one class would deadlock.
  auto op = instance_method(old_name);
  if (!op) return false;
  define_method(std::move(new_name), std::move(*op));
  return true;
}

// The nearest class wins, which is how a subclass overrides. One class is locked at a time, and
// the returned copy stays callable if the table entry is replaced or removed meanwhile.
std::optional<InstanceOperation> ClassInfo::instance_method(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    auto it = c->instance_ops_.find(name);
    if (it != c->instance_ops_.end()) return it->second;
  }
  return std::nullopt;
}

bool ClassInfo::has_instance_method(std::string_view name) const {
  return instance_method(name).has_value();
}

std::vector<std::string> ClassInfo::instance_methods() const {
  std::set<std::string> names;
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    for (const auto& [k, v] : c->instance_ops_)
      names.insert(k);
  }
  return {names.begin(), names.end()};
}

void ClassInfo::set_method_missing(MethodMissing handler) {
  std::unique_lock lock(mutex_);
  method_missing_ = std::move(handler);
}

std::optional<MethodMissing> ClassInfo::method_missing() const {
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    if (c->method_missing_) return c->method_missing_;
  }
  return std::nullopt;
}

// Leaves the version number alone, as that covers instance operations only.
void ClassInfo::define_singleton_method(std::string name, ClassOperation op) {
  std::unique_lock lock(mutex_);
  class_ops_[std::move(name)] = std::move(op);
}

bool ClassInfo::alias_singleton_method(std::string new_name, std::string_view old_name) {
  auto op = singleton_method(old_name);
  if (!op) return false;
  define_singleton_method(std::move(new_name), std::move(*op));
  return true;
}

std::optional<ClassOperation> ClassInfo::singleton_method(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    auto it = c->class_ops_.find(name);
    if (it != c->class_ops_.end()) return it->second;
  }
  return std::nullopt;
}

bool ClassInfo::responds_to(std::string_view name) const {
  return singleton_method(name).has_value();
}

std::vector<std::string> ClassInfo::methods() const {
  std::set<std::string> names;
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    for (const auto& [k, v] : c->class_ops_)
      names.insert(k);
  }
  return {names.begin(), names.end()};
}

Value ClassInfo::send(std::string_view name, const Args& args, const Block& block) {
  // An inherited operation receives the class that was asked, not the one that defined it.
  if (auto op = singleton_method(name)) return (*op)(*this, args, block);
  throw NoMethodError(name, name_);
}

// ---- ClassRegistry ----------------------------------------------------------------------------

namespace {
// The mutex guards the map alone; each ClassInfo locks its own tables. Holding classes by
// unique_ptr keeps their addresses fixed.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes;
};
Registry& registry() {
  static Registry* r = new Registry;  // lives for the process; classes are never removed
  return *r;
}
}  // namespace

ClassInfo& ClassRegistry::object_class() {
  static ClassInfo& root = []() -> ClassInfo& {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.classes["Object"];
    if (!slot) slot = std::make_unique<ClassInfo>("Object", nullptr);
    return *slot;
  }();
  return root;
}

ClassInfo& ClassRegistry::define(const std::string& name, ClassInfo* superclass) {
  if (name == "Object") return object_class();
  // Resolved before the lock below: object_class takes the same non-recursive mutex on its first
  // call and would deadlock inside it.
  ClassInfo* parent = superclass ? superclass : &object_class();
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto& slot = r.classes[name];
  // After define("B", &a), a plain define("B") finds the slot filled and returns B with its
  // superclass a unchanged.
  if (!slot) slot = std::make_unique<ClassInfo>(name, parent);
  return *slot;
}

ClassInfo* ClassRegistry::find(std::string_view name) {
  // Creates the root if nothing has yet, so this name is found even before any define.
  if (name == "Object") return &object_class();
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second.get();
}

}  // namespace platform::foundation
