#pragma once
// Key-value observing with closures. `KVO` is a base class over `Object` (virtually, so that it
// combines with `Deferrable` and `Future`): it watches key paths of an object (by default of
// itself) and runs closures when a watched value changes.
//
// Every observation goes through one of the object's two registries: the plain one (`observe`,
// `unobserve`), whose closures get (old value, new value, key path) on every change, and the
// immediate one (`observe_now`, `unobserve_now`), whose closures get (new value, key path) once
// at registration and then on every change. A target and key path are registered with the
// platform once per registry; later closures join the pair's list.
//
// An object that observes must be owned by a shared pointer. Destroying it removes its
// observations from every target, and a target that goes away drops its entries, so no change
// ever reaches a registry that is gone. Closures run on the thread that made the change, outside
// the registry's lock; an exception from one reaches the code that made the change.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/kamuvet/reactor/Eventable.h"
#include "platform/foundation/KeyValueObserving.h"

namespace Kamuvet {

namespace pf = platform::foundation;
using Reactor::CallableRef;

class KVO : public virtual pf::Object {
 public:
  // A key path, or a list of key paths (nested lists allowed): a string, a symbol or an array.
  using KeyPaths = pf::Value;

  static constexpr unsigned DEFAULT_OPTIONS =
      pf::kKeyValueObservingOptionNew | pf::kKeyValueObservingOptionOld;
  static constexpr unsigned IMMIDEATE_OPTIONS =
      pf::kKeyValueObservingOptionNew | pf::kKeyValueObservingOptionInitial;

  class Registry : public pf::Object, public pf::KeyValueObserver {
   public:
    // The platform's change kinds insertion, removal and replacement (read by nothing).
    static const std::vector<int64_t>& COLLECTION_OPERATIONS();
    // Value names and the change-dictionary keys they stand for: new, then old.
    static const std::vector<std::pair<std::string, std::string>>& OPTION_MAP();

    // Throws std::runtime_error "Unknown value change key <name>. Possible keys: [:new, :old]"
    // for a name the map lacks.
    explicit Registry(const std::vector<std::string>& value_names = {"old", "new"});

    // Appends the closure to the pair's list (entries made as needed) and answers the list;
    // nothing (and no change) for a null target, an empty key path or no closure. Given an
    // owner, the closure follows the library's weak-callbacks setting.
    std::optional<std::vector<CallableRef>> add(const pf::ObjectRef& target,
                                                const std::string& key_path, CallableRef block,
                                                std::weak_ptr<const void> owner = {});
    // Drops the pair with all its closures, and the target's entry when it is left empty.
    void remove(const pf::ObjectRef& target, const std::string& key_path);
    // Whether the target's table holds the key path; a target without an entry gets an empty one.
    bool is_registered(const pf::ObjectRef& target, const std::string& key_path);
    void remove_all();
    // Every (target, key path) in table order, empty closure lists included; targets that are
    // gone are skipped.
    void each_key_path(const std::function<void(const pf::ObjectRef& target,
                                                const std::string& key_path)>& fn) const;

    struct TargetEntry {
      const pf::Object* target;
      std::vector<std::pair<std::string, std::vector<CallableRef>>> key_paths;
    };
    // A snapshot of the table: targets, their key paths and closures, in the order they came.
    std::vector<TargetEntry> callbacks() const;
    const std::vector<std::string>& keys() const { return keys_; }

    void observe_value_for_key_path(const std::string& key_path, pf::Object& object,
                                    const pf::Dictionary& change, void* context) override;
    void observed_object_will_go_away(const pf::Object* object) override;

   private:
    struct Entry {
      const pf::Object* identity;
      std::weak_ptr<pf::Object> target;
      std::vector<std::pair<std::string, std::vector<CallableRef>>> key_paths;
    };
    Entry& entry_for(const pf::Object* identity, const std::weak_ptr<pf::Object>& target);
    std::vector<CallableRef>& list_for(Entry& entry, const std::string& key_path);
    std::vector<std::string> keys_;
    mutable std::mutex mutex_;
    std::vector<Entry> callbacks_;
  };

  KVO() = default;
  ~KVO() override;
  KVO(const KVO&) = delete;
  KVO& operator=(const KVO&) = delete;

  // Each answers the flattened list of key paths, in the order they were handled.
  std::vector<std::string> observe(const KeyPaths& key_paths, CallableRef block,
                                   std::weak_ptr<const void> owner = {});
  std::vector<std::string> observe(const pf::ObjectRef& target, const KeyPaths& key_paths,
                                   CallableRef block, std::weak_ptr<const void> owner = {});
  std::vector<std::string> observe_now(const KeyPaths& key_paths, CallableRef block,
                                       std::weak_ptr<const void> owner = {});
  std::vector<std::string> observe_now(const pf::ObjectRef& target, const KeyPaths& key_paths,
                                       CallableRef block, std::weak_ptr<const void> owner = {});
  std::vector<std::string> unobserve(const KeyPaths& key_paths);
  std::vector<std::string> unobserve(const pf::ObjectRef& target, const KeyPaths& key_paths);
  std::vector<std::string> unobserve_now(const KeyPaths& key_paths);
  std::vector<std::string> unobserve_now(const pf::ObjectRef& target, const KeyPaths& key_paths);
  void unobserve_all();

  // The depth-first flattening of a key-path argument.
  static std::vector<std::string> flatten(const KeyPaths& key_paths);

 protected:
  const std::shared_ptr<Registry>& observers_registry();
  const std::shared_ptr<Registry>& immediate_observers_registry();
  std::vector<std::string> remove_from_registry_if_exists(
      const pf::ObjectRef& target, const KeyPaths& key_paths,
      const std::shared_ptr<Registry>& registry);

 private:
  pf::ObjectRef self_ref();
  std::mutex registries_mutex_;
  std::shared_ptr<Registry> plain_;
  std::shared_ptr<Registry> immediate_;
};

}  // namespace Kamuvet
