#include "platform/foundation/KeyValueObserving.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace platform::foundation {

KeyValueObserver::~KeyValueObserver() = default;
void KeyValueObserver::observed_object_will_go_away(const Object*) {}

namespace {

struct Observance {
  uint64_t id = 0;
  std::weak_ptr<KeyValueObserver> observer;
  const KeyValueObserver* identity = nullptr;
  std::string key_path;
  unsigned options = 0;
  void* context = nullptr;
};

std::atomic<uint64_t> g_next_observance{1};

bool is_identifier(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Whether a change of `key` changes what `key_path` reads.
bool touches(std::string_view key_path, std::string_view key) {
  if (key_path.size() < key.size() || key_path.compare(0, key.size(), key) != 0) return false;
  return key_path.size() == key.size() || key_path[key.size()] == '.';
}

// A change between `will_change_value_for_key` and `did_change_value_for_key`, on this thread.
struct Pending {
  const Object* object;
  std::string key;
  std::vector<std::pair<Observance, Value>> observed;  // with the old value when asked for
};
thread_local std::vector<Pending> t_pending;

Value read_for_observation(Object& object, std::string_view key_path) {
  try {
    return object.value_for_key_path(key_path);
  } catch (const NoMethodError&) {
    return Value();  // a key without a reader reads as nil for its observers
  }
}

}  // namespace

struct Object::KeyValueState {
  mutable std::mutex mutex;
  std::vector<Observance> observances;
  std::map<std::string, Value, std::less<>> properties;
};

std::string key_set_by(std::string_view name) {
  if (name.size() > 1 && name.back() == '=') {
    std::string_view key = name.substr(0, name.size() - 1);
    return is_identifier(key) ? std::string(key) : std::string();
  }
  if (name.size() > 4 && name.substr(0, 3) == "set" && name.back() == ':' &&
      std::isupper(static_cast<unsigned char>(name[3]))) {
    std::string key(name.substr(3, name.size() - 4));
    if (!is_identifier(key)) return {};
    key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
  }
  return {};
}

Object::KeyValueState* Object::key_value_state(bool create) const {
  KeyValueState* state = key_value_.load(std::memory_order_acquire);
  if (state || !create) return state;
  auto* made = new KeyValueState;
  if (key_value_.compare_exchange_strong(state, made, std::memory_order_acq_rel)) return made;
  delete made;  // another thread was first
  return state;
}

void Object::release_key_value_state() {
  KeyValueState* state = key_value_.exchange(nullptr, std::memory_order_acq_rel);
  if (!state) return;
  std::vector<Observance> observances;
  {
    std::lock_guard lock(state->mutex);
    observances.swap(state->observances);
  }
  std::vector<const KeyValueObserver*> told;
  for (const auto& o : observances) {
    if (std::find(told.begin(), told.end(), o.identity) != told.end()) continue;
    told.push_back(o.identity);
    if (auto observer = o.observer.lock()) observer->observed_object_will_go_away(this);
  }
  delete state;
}

size_t Object::observation_count() const {
  KeyValueState* state = key_value_state(false);
  if (!state) return 0;
  std::lock_guard lock(state->mutex);
  return state->observances.size();
}

Value Object::value_for_key(std::string_view key) {
  return send(key);
}

Value Object::value_for_key_path(std::string_view key_path) {
  Object* current = this;
  ObjectRef keep;  // holds each intermediate object while it is read
  for (;;) {
    const size_t dot = key_path.find('.');
    Value value = current->value_for_key(key_path.substr(0, dot));
    if (dot == std::string_view::npos) return value;
    if (!value.is_object()) return Value();
    keep = value.as_object();
    current = keep.get();
    key_path.remove_prefix(dot + 1);
  }
}

void Object::set_value_for_key(const Value& value, std::string_view key) {
  std::string writer = std::string(key) + "=";
  if (!responds_to(writer) && !key.empty()) {
    std::string setter = "set" + std::string(key) + ":";
    setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
    if (responds_to(setter)) writer = std::move(setter);
  }
  send(writer, {value});
}

void Object::add_observer(const std::shared_ptr<KeyValueObserver>& observer, std::string key_path,
                          unsigned options, void* context) {
  if (!observer) throw std::invalid_argument("add_observer needs an observer");
  Observance o;
  o.id = g_next_observance++;
  o.observer = observer;
  o.identity = observer.get();
  o.key_path = std::move(key_path);
  o.options = options;
  o.context = context;
  {
    KeyValueState* state = key_value_state(true);
    std::lock_guard lock(state->mutex);
    state->observances.push_back(o);
  }
  if (options & kKeyValueObservingOptionInitial) {
    Dictionary change{{kKeyValueChangeKindKey, Value(int64_t(KeyValueChangeKind::Setting))}};
    if (options & kKeyValueObservingOptionNew)
      change.set(kKeyValueChangeNewKey, read_for_observation(*this, o.key_path));
    observer->observe_value_for_key_path(o.key_path, *this, change, context);
  }
}

bool Object::remove_observer(const KeyValueObserver* observer, std::string_view key_path) {
  KeyValueState* state = key_value_state(false);
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  auto& list = state->observances;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->identity == observer && it->key_path == key_path) {
      list.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

void Object::will_change_value_for_key(std::string_view key) {
  Pending pending{this, std::string(key), {}};
  if (KeyValueState* state = key_value_state(false)) {
    std::vector<Observance> matching;
    {
      std::lock_guard lock(state->mutex);
      for (const auto& o : state->observances)
        if (touches(o.key_path, key)) matching.push_back(o);
    }
    for (auto& o : matching) {
      Value old = (o.options & kKeyValueObservingOptionOld)
                      ? read_for_observation(*this, o.key_path)
                      : Value();
      pending.observed.emplace_back(std::move(o), std::move(old));
    }
  }
  t_pending.push_back(std::move(pending));
}

void Object::did_change_value_for_key(std::string_view key) {
  Pending pending{this, std::string(key), {}};
  auto it = std::find_if(t_pending.rbegin(), t_pending.rend(),
                         [&](const Pending& p) { return p.object == this && p.key == key; });
  if (it != t_pending.rend()) {
    pending = std::move(*it);
    t_pending.erase(std::next(it).base());
  } else if (KeyValueState* state = key_value_state(false)) {
    // A did-change without its will-change: the observers get no old value.
    std::lock_guard lock(state->mutex);
    for (const auto& o : state->observances)
      if (touches(o.key_path, key)) pending.observed.emplace_back(o, Value());
  }
  KeyValueState* state = key_value_state(false);
  if (!state) return;
  for (const auto& [o, old] : pending.observed) {
    {
      // Only registrations that still stand are told.
      std::lock_guard lock(state->mutex);
      if (std::none_of(state->observances.begin(), state->observances.end(),
                       [&](const Observance& x) { return x.id == o.id; }))
        continue;
    }
    auto observer = o.observer.lock();
    if (!observer) continue;
    Dictionary change{{kKeyValueChangeKindKey, Value(int64_t(KeyValueChangeKind::Setting))}};
    if (o.options & kKeyValueObservingOptionOld) change.set(kKeyValueChangeOldKey, old);
    if (o.options & kKeyValueObservingOptionNew)
      change.set(kKeyValueChangeNewKey, read_for_observation(*this, o.key_path));
    observer->observe_value_for_key_path(o.key_path, *this, change, o.context);
  }
}

Value Object::send_announcing(std::string_view key, const InstanceOperation& op, const Args& args,
                              const Block& block) {
  will_change_value_for_key(key);
  Value result;
  try {
    result = op(*this, args, block);
  } catch (...) {
    // The change did not happen: forget it without telling anyone.
    auto it = std::find_if(t_pending.rbegin(), t_pending.rend(),
                           [&](const Pending& p) { return p.object == this && p.key == key; });
    if (it != t_pending.rend()) t_pending.erase(std::next(it).base());
    throw;
  }
  did_change_value_for_key(key);
  return result;
}

std::vector<std::string> ClassInfo::properties() const {
  std::vector<std::string> out =
      superclass_ ? superclass_->properties() : std::vector<std::string>{};
  std::shared_lock lock(mutex_);
  for (const auto& name : properties_)
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  return out;
}

void ClassInfo::define_announcing_method(std::string name, InstanceOperation op) {
  {
    std::unique_lock lock(mutex_);
    if (std::find(announcing_.begin(), announcing_.end(), name) == announcing_.end())
      announcing_.push_back(name);
  }
  define_method(std::move(name), std::move(op));
}

bool ClassInfo::announces_itself(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->superclass_) {
    std::shared_lock lock(c->mutex_);
    if (std::find(c->announcing_.begin(), c->announcing_.end(), name) != c->announcing_.end())
      return true;
    // A class that defines the name itself, without the mark, decides for its own operation.
    if (c->instance_ops_.count(name)) return false;
  }
  return false;
}

std::vector<std::string> Object::instance_variables() const {
  std::vector<std::string> out;
  for (const auto& name : object_class().properties())
    out.push_back("@" + name);
  return out;
}

Value Object::instance_variable_get(std::string_view name) const {
  if (name.starts_with('@')) name.remove_prefix(1);
  KeyValueState* state = key_value_state(false);
  if (!state) return Value();
  std::lock_guard lock(state->mutex);
  auto it = state->properties.find(std::string(name));
  return it == state->properties.end() ? Value() : it->second;
}

void ClassInfo::define_property(const std::string& name, bool readable) {
  {
    std::unique_lock lock(mutex_);
    if (std::find(properties_.begin(), properties_.end(), name) == properties_.end())
      properties_.push_back(name);
  }
  if (readable)
    define_method(name, [name](Object& self, const Args&, const Block&) -> Value {
      return self.instance_variable_get(name);
    });
  define_method(name + "=", [name](Object& self, const Args& args, const Block&) -> Value {
    Value value = args.empty() ? Value() : args[0];
    Object::KeyValueState* state = self.key_value_state(true);
    Value previous;  // released outside the lock
    {
      std::lock_guard lock(state->mutex);
      Value& slot = state->properties[name];
      previous = std::move(slot);
      slot = value;
    }
    return value;
  });
}

}  // namespace platform::foundation
