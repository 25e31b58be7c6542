#include "libs/kamuvet/core/KVO.h"

#include <algorithm>
#include <stdexcept>

namespace Kamuvet {

// ---- Registry ---------------------------------------------------------------------------------

const std::vector<int64_t>& KVO::Registry::COLLECTION_OPERATIONS() {
  static const std::vector<int64_t> kinds{int64_t(pf::KeyValueChangeKind::Insertion),
                                          int64_t(pf::KeyValueChangeKind::Removal),
                                          int64_t(pf::KeyValueChangeKind::Replacement)};
  return kinds;
}

const std::vector<std::pair<std::string, std::string>>& KVO::Registry::OPTION_MAP() {
  static const std::vector<std::pair<std::string, std::string>> map{
      {"new", pf::kKeyValueChangeNewKey}, {"old", pf::kKeyValueChangeOldKey}};
  return map;
}

KVO::Registry::Registry(const std::vector<std::string>& value_names) {
  for (const auto& name : value_names) {
    const auto& map = OPTION_MAP();
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == name; });
    if (it == map.end()) {
      std::string names;
      for (const auto& [n, key] : map)
        names += (names.empty() ? ":" : ", :") + n;
      throw std::runtime_error("Unknown value change key " + name + ". Possible keys: [" + names +
                               "]");
    }
    keys_.push_back(it->second);
  }
}

KVO::Registry::Entry& KVO::Registry::entry_for(const pf::Object* identity,
                                               const std::weak_ptr<pf::Object>& target) {
  for (auto& e : callbacks_)
    if (e.identity == identity) return e;
  callbacks_.push_back(Entry{identity, target, {}});
  return callbacks_.back();
}

std::vector<CallableRef>& KVO::Registry::list_for(Entry& entry, const std::string& key_path) {
  for (auto& [path, list] : entry.key_paths)
    if (path == key_path) return list;
  entry.key_paths.emplace_back(key_path, std::vector<CallableRef>{});
  return entry.key_paths.back().second;
}

std::optional<std::vector<CallableRef>> KVO::Registry::add(const pf::ObjectRef& target,
                                                           const std::string& key_path,
                                                           CallableRef block,
                                                           std::weak_ptr<const void> owner) {
  if (!target || key_path.empty() || !block) return std::nullopt;
  block = Reactor::weak_callback(std::move(block), std::move(owner));
  std::lock_guard lock(mutex_);
  auto& list = list_for(entry_for(target.get(), target), key_path);
  list.push_back(std::move(block));
  return list;
}

void KVO::Registry::remove(const pf::ObjectRef& target, const std::string& key_path) {
  if (!target || key_path.empty()) return;
  std::vector<CallableRef> released;  // destroyed outside the lock
  std::lock_guard lock(mutex_);
  auto& entry = entry_for(target.get(), target);
  auto& paths = entry.key_paths;
  auto it =
      std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == key_path; });
  if (it != paths.end()) {
    released = std::move(it->second);
    paths.erase(it);
  }
  if (paths.empty())
    std::erase_if(callbacks_, [&](const Entry& e) { return e.identity == target.get(); });
}

bool KVO::Registry::is_registered(const pf::ObjectRef& target, const std::string& key_path) {
  std::lock_guard lock(mutex_);
  const auto& paths = entry_for(target.get(), target).key_paths;
  return std::any_of(paths.begin(), paths.end(),
                     [&](const auto& p) { return p.first == key_path; });
}

void KVO::Registry::remove_all() {
  std::vector<Entry> released;
  std::lock_guard lock(mutex_);
  released.swap(callbacks_);
}

void KVO::Registry::each_key_path(
    const std::function<void(const pf::ObjectRef&, const std::string&)>& fn) const {
  std::vector<std::pair<pf::ObjectRef, std::string>> pairs;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : callbacks_) {
      auto target = e.target.lock();
      if (!target) continue;
      for (const auto& [path, list] : e.key_paths)
        pairs.emplace_back(target, path);
    }
  }
  for (const auto& [target, path] : pairs)
    fn(target, path);
}

std::vector<KVO::Registry::TargetEntry> KVO::Registry::callbacks() const {
  std::lock_guard lock(mutex_);
  std::vector<TargetEntry> out;
  for (const auto& e : callbacks_)
    out.push_back(TargetEntry{e.identity, e.key_paths});
  return out;
}

void KVO::Registry::observe_value_for_key_path(const std::string& key_path, pf::Object& object,
                                               const pf::Dictionary& change, void*) {
  std::vector<CallableRef> list;
  {
    std::lock_guard lock(mutex_);
    list = list_for(entry_for(&object, object.weak_from_this()), key_path);
  }
  pf::Args args;
  for (const auto& key : keys_)
    args.push_back(change.get(key));
  args.push_back(pf::Value(key_path));
  for (const auto& block : list)
    block->call(args);
}

void KVO::Registry::observed_object_will_go_away(const pf::Object* object) {
  std::vector<Entry> released;
  std::lock_guard lock(mutex_);
  for (auto it = callbacks_.begin(); it != callbacks_.end();) {
    if (it->identity == object) {
      released.push_back(std::move(*it));
      it = callbacks_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- The mix-in -------------------------------------------------------------------------------

KVO::~KVO() {
  // This object's observations leave every target that is still there. Those of the object
  // itself go with it: its registries, which it alone holds, are gone before its observers are
  // told.
  for (const auto* registry : {&plain_, &immediate_}) {
    if (!*registry) continue;
    (*registry)->each_key_path([&](const pf::ObjectRef& target, const std::string& key_path) {
      target->remove_observer(registry->get(), key_path);
    });
  }
}

pf::ObjectRef KVO::self_ref() {
  return shared_from_this();  // std::bad_weak_ptr when this object has no shared owner
}

std::vector<std::string> KVO::flatten(const KeyPaths& key_paths) {
  std::vector<std::string> out;
  std::function<void(const pf::Value&)> walk = [&](const pf::Value& v) {
    if (v.is_array()) {
      for (const auto& e : v.as_array())
        walk(e);
    } else {
      out.push_back(v.to_s());
    }
  };
  walk(key_paths);
  return out;
}

const std::shared_ptr<KVO::Registry>& KVO::observers_registry() {
  std::lock_guard lock(registries_mutex_);
  if (!plain_) plain_ = std::make_shared<Registry>();
  return plain_;
}

const std::shared_ptr<KVO::Registry>& KVO::immediate_observers_registry() {
  std::lock_guard lock(registries_mutex_);
  if (!immediate_) immediate_ = std::make_shared<Registry>(std::vector<std::string>{"new"});
  return immediate_;
}

std::vector<std::string> KVO::observe(const KeyPaths& key_paths, CallableRef block,
                                      std::weak_ptr<const void> owner) {
  return observe(self_ref(), key_paths, std::move(block), std::move(owner));
}

std::vector<std::string> KVO::observe(const pf::ObjectRef& target, const KeyPaths& key_paths,
                                      CallableRef block, std::weak_ptr<const void> owner) {
  const auto& registry = observers_registry();
  auto paths = flatten(key_paths);
  for (const auto& key_path : paths) {
    if (!registry->is_registered(target, key_path))
      target->add_observer(registry, key_path, DEFAULT_OPTIONS);
    registry->add(target, key_path, block, owner);
  }
  return paths;
}

std::vector<std::string> KVO::observe_now(const KeyPaths& key_paths, CallableRef block,
                                          std::weak_ptr<const void> owner) {
  return observe_now(self_ref(), key_paths, std::move(block), std::move(owner));
}

std::vector<std::string> KVO::observe_now(const pf::ObjectRef& target, const KeyPaths& key_paths,
                                          CallableRef block, std::weak_ptr<const void> owner) {
  const auto& registry = immediate_observers_registry();
  auto paths = flatten(key_paths);
  for (const auto& key_path : paths) {
    const bool registered = registry->is_registered(target, key_path);
    registry->add(target, key_path, block, owner);
    // With the initial option the new closure runs during this registration.
    if (!registered) target->add_observer(registry, key_path, IMMIDEATE_OPTIONS);
  }
  return paths;
}

std::vector<std::string> KVO::unobserve(const KeyPaths& key_paths) {
  return unobserve(self_ref(), key_paths);
}

std::vector<std::string> KVO::unobserve(const pf::ObjectRef& target, const KeyPaths& key_paths) {
  return remove_from_registry_if_exists(target, key_paths, observers_registry());
}

std::vector<std::string> KVO::unobserve_now(const KeyPaths& key_paths) {
  return unobserve_now(self_ref(), key_paths);
}

std::vector<std::string> KVO::unobserve_now(const pf::ObjectRef& target,
                                            const KeyPaths& key_paths) {
  return remove_from_registry_if_exists(target, key_paths, immediate_observers_registry());
}

std::vector<std::string> KVO::remove_from_registry_if_exists(
    const pf::ObjectRef& target, const KeyPaths& key_paths,
    const std::shared_ptr<Registry>& registry) {
  auto paths = flatten(key_paths);
  for (const auto& key_path : paths) {
    if (!registry->is_registered(target, key_path)) continue;
    target->remove_observer(registry.get(), key_path);
    registry->remove(target, key_path);
  }
  return paths;
}

void KVO::unobserve_all() {
  const auto& plain = observers_registry();
  const auto& immediate = immediate_observers_registry();
  for (const auto* registry : {&plain, &immediate}) {
    (*registry)->each_key_path([&](const pf::ObjectRef& target, const std::string& key_path) {
      target->remove_observer(registry->get(), key_path);
    });
  }
  plain->remove_all();
  immediate->remove_all();
}

}  // namespace Kamuvet
