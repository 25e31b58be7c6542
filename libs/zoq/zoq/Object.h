#pragma once
// The library's facade and the root of its queries and proxies. All its state is process-wide:
// every instance reaches the same model, store and context managers, made on first use (in that
// order) and shared by all threads.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zoq/zoq/Context.h"
#include "libs/zoq/zoq/Errors.h"
#include "libs/zoq/zoq/Model.h"
#include "libs/zoq/zoq/Store.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace ZOQ {

struct SetupOptions {
  std::shared_ptr<ZOQConfig> config;                      // installed as the default configuration
  ps::ManagedObjectContextPtr context;                    // pushed instead of a new main context
  std::shared_ptr<ps::PersistentStoreCoordinator> store;  // used instead of opening one
  std::shared_ptr<const ps::ManagedObjectModel> model;    // used instead of loading one
};

// Raised when a qualified class name does not resolve; names the missing part.
class NameError : public std::runtime_error {
 public:
  NameError(const std::string& message, std::string name)
      : std::runtime_error(message), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class ZOQObject : public pf::Object {
 public:
  ZOQObject() = default;

  std::shared_ptr<ZOQModelManager> models() const;
  std::shared_ptr<ZOQStoreManager> stores() const;
  std::shared_ptr<ZOQContextManager> contexts() const;

  // Installs the configuration (none when absent) and puts the first context on the calling
  // thread's stack: the given one, or a new main-queue context (a root context on an empty stack,
  // which opens the store). Store errors reach the caller.
  bool setup(SetupOptions options = {});
  bool save(const std::vector<ContextRef>& contexts = {}, SaveOptions options = {});
  void background(WaitOptions options, std::function<void()> block);
  void background(std::function<void()> block) { background({}, std::move(block)); }
  // The object an object-ID URI string names in the store, in the calling thread's current
  // context; nothing for text that is no URI of this store, and for deleted objects.
  ps::ManagedObjectPtr find(std::string_view uri) const;
  // Saves, empties the calling thread's stack, lets the context and store managers go (the
  // files stay) and clears the default configuration.
  void close();
  // Like `close` without the save: for a store that could not be opened, whose files must stay
  // exactly as they are.
  void abandon();
  // Resets and lets go of the context and store managers and deletes the store's files.
  void reset_now();

  // Sent bare from inside the facade, a query or a proxy: the object itself, or what the
  // argument lifts to.
  std::shared_ptr<ZOQObject> zoq(const pf::Value& value = {});

  std::string description() const override { return "<ZOQ::ZOQObject>"; }

  // For tests: forget every manager and the base object, as a new process would start.
  static void forget_all_for_testing();

 protected:
  template <class T, class Block>
  static T with_error_object(T fallback, Block&& block) {
    return ZOQ::with_error_object(std::move(fallback), std::forward<Block>(block));
  }
  // The class of a name qualified with "::" (a leading "::" is ignored). A qualified name never
  // falls back to a top-level class its namespace merely inherits. Throws NameError.
  static pf::ClassInfo& constantize(std::string_view name);
};

}  // namespace ZOQ
