#pragma once
// The dynamic side of objects: a per-class table of named operations, filled by explicit
// registration calls made from main. It stands in for operations added at run time, second names
// for existing operations, forwarding of unknown calls and key-value access by name. Ordinary C++
// calls do not go through it; only what a class registers can be reached by name.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::foundation {

class ClassInfo;
class KeyValueObserver;
class Object;

using Args = std::vector<Value>;
// A block handed to an operation (the trailing closure of a call). Empty when none was given.
using Block = std::function<Value(const Args&)>;
using InstanceOperation = std::function<Value(Object& self, const Args& args, const Block& block)>;
using ClassOperation = std::function<Value(ClassInfo& cls, const Args& args, const Block& block)>;
// Called for a name the class has no operation for; answers the result or throws NoMethodError.
using MethodMissing =
    std::function<Value(Object& self, std::string_view name, const Args& args, const Block& block)>;

// Raised when an object or class is sent a name it has no operation for.
class NoMethodError : public std::runtime_error {
 public:
  NoMethodError(std::string_view name, std::string_view receiver);
  // The same error with a message of the caller's making (a library that reports a missing
  // operation in its own words).
  static NoMethodError with_message(std::string_view name, std::string message);
  const std::string& name() const { return name_; }

 private:
  struct Custom {};
  NoMethodError(Custom, std::string_view name, std::string message);
  std::string name_;
};

// The base of objects that take part in the dynamic side or travel inside a `Value`.
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  // A copy is a new object: associated data stays with the original.
  Object(const Object& other) : std::enable_shared_from_this<Object>(other) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();
  // The runtime class; a subclass that registers a table overrides this.
  virtual ClassInfo& object_class() const;
  virtual std::string description() const;

  // Whether the class table has the operation; an object that forwards names it can answer
  // only at run time (through method-missing) overrides this to say so too.
  virtual bool responds_to(std::string_view name) const;
  // Runs the named operation; NoMethodError when there is none (after method-missing forwarding).
  Value send(std::string_view name, const Args& args = {}, const Block& block = {});
  bool is_kind_of(const ClassInfo& cls) const;

  // Associated data: what another layer attaches to an object it does not own, under a key of
  // its own (the address of something it owns). It lives and dies with the object. The first
  // attachment to an object must not race with another one on the same object.
  std::shared_ptr<void> associated(const void* key) const;
  void set_associated(const void* key, std::shared_ptr<void> value);

  // Key-value coding and observing (KeyValueObserving.h has the options and the observer).
  //
  // A key's value is read through the operation named after the key and written through the
  // operation "key=" (or the platform setter "setKey:"); a key path ("a.b") reads key by key.
  // Writing through such a setter by `send` announces the change to the key's observers; other
  // changes are announced by bracketing them with `will_change_value_for_key` and
  // `did_change_value_for_key`. Observers are told on the changing thread, inside the change.
  //
  // Observers are held weakly: one that is gone is skipped. An object going away tells its live
  // observers (`observed_object_will_go_away`) and forgets them.
  Value value_for_key(std::string_view key);            // NoMethodError without a reader
  Value value_for_key_path(std::string_view key_path);  // nil past a nil or a non-object
  void set_value_for_key(const Value& value, std::string_view key);
  // Options are KeyValueObservingOptions bits; with the initial option the observer is told once,
  // inside this call. The same observer and key path may be registered more than once.
  void add_observer(const std::shared_ptr<KeyValueObserver>& observer, std::string key_path,
                    unsigned options, void* context = nullptr);
  // Removes the latest registration of the observer for the key path; false when there is none.
  bool remove_observer(const KeyValueObserver* observer, std::string_view key_path);
  void will_change_value_for_key(std::string_view key);
  void did_change_value_for_key(std::string_view key);
  // How many registrations observe key paths of this object (for tests and diagnostics).
  size_t observation_count() const;

  // The instance variables: the class's properties, each named with a leading "@". Reading one
  // answers its stored value (nil when never written) without going through its reader.
  std::vector<std::string> instance_variables() const;
  Value instance_variable_get(std::string_view name) const;

 private:
  friend class ClassInfo;
  struct Associations;
  struct KeyValueState;
  KeyValueState* key_value_state(bool create) const;
  void release_key_value_state();
  Value send_announcing(std::string_view key, const InstanceOperation& op, const Args& args,
                        const Block& block);
  std::shared_ptr<Associations> associations_;
  mutable std::atomic<KeyValueState*> key_value_{nullptr};
};

// One class: its name, superclass, class-level and instance-level operation tables.
class ClassInfo {
 public:
  ClassInfo(std::string name, ClassInfo* superclass);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const std::string& name() const { return name_; }
  ClassInfo* superclass() const { return superclass_; }
  bool is_subclass_of(const ClassInfo& other) const;  // true for itself

  // Instance level.
  void define_method(std::string name, InstanceOperation op);
  // A read-write property: the reader `name` answers the stored value (nil at first), the writer
  // "name=" stores its argument (held strongly) and answers it. Values are kept per object.
  // An unreadable property gets the writer only. Properties are the objects' instance variables.
  void define_property(const std::string& name, bool readable = true);
  // The property names, the superclasses' first, each in the order of definition.
  std::vector<std::string> properties() const;
  // A writer that announces its change itself, in an order of its own: `send` does not wrap it
  // in will/did-change announcements.
  void define_announcing_method(std::string name, InstanceOperation op);
  bool announces_itself(std::string_view name) const;
  // Makes `new_name` lead to the current body of `old_name` (found through the superclasses);
  // false when there is no such operation.
  bool alias_method(std::string new_name, std::string_view old_name);
  std::optional<InstanceOperation> instance_method(std::string_view name) const;
  bool has_instance_method(std::string_view name) const;
  std::vector<std::string> instance_methods() const;  // own and inherited, sorted
  // A number that moves whenever any class gains or replaces an instance operation (tables only
  // ever grow), so that what a caller looked up in the tables stays right while it is unchanged.
  static uint64_t instance_operations_version();
  // Takes back an operation a test gave the class (the number moves as for a new one), so that
  // the next test meets the class as registered.
  void remove_method_for_testing(std::string_view name);
  void set_method_missing(MethodMissing handler);
  std::optional<MethodMissing> method_missing() const;

  // Class level.
  void define_singleton_method(std::string name, ClassOperation op);
  bool alias_singleton_method(std::string new_name, std::string_view old_name);
  std::optional<ClassOperation> singleton_method(std::string_view name) const;
  bool responds_to(std::string_view name) const;  // class-level operations
  std::vector<std::string> methods() const;       // class-level operations, sorted
  Value send(std::string_view name, const Args& args = {}, const Block& block = {});

 private:
  std::string name_;
  ClassInfo* superclass_;
  mutable std::shared_mutex mutex_;
  std::map<std::string, InstanceOperation, std::less<>> instance_ops_;
  std::map<std::string, ClassOperation, std::less<>> class_ops_;
  std::optional<MethodMissing> method_missing_;
  std::vector<std::string> properties_;
  std::vector<std::string> announcing_;
};

// The process-wide table of classes by name.
class ClassRegistry {
 public:
  // The class of that name, created on first call (a later call with another superclass keeps
  // the first one: a class is reopened, never redefined).
  static ClassInfo& define(const std::string& name, ClassInfo* superclass = nullptr);
  static ClassInfo* find(std::string_view name);
  // The root class "Object".
  static ClassInfo& object_class();
};

}  // namespace platform::foundation
