#pragma once
// The context manager: for every thread a stack of contexts. The bottom of a stack is a root
// context on the store coordinator, a context made while the stack holds contexts becomes a child
// of its top, and the top is that thread's current context, which look-ups use and which saving
// walks down to the store.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "libs/zoq/zoq/Deprecation.h"
#include "libs/zoq/zoq/Store.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/store/Context.h"

namespace ZOQ {

class ZOQObject;

// The words that choose a new context's queue (and its default name).
enum class ContextWord { Main, PrivateQueue, Private, Root };
using ContextType = std::variant<ContextWord, ps::ConcurrencyType>;
// A context, or the name of a named context.
using ContextRef = std::variant<ps::ManagedObjectContextPtr, std::string>;

struct ContextOptions {
  // Absent: the word's default name; present but nothing: no name.
  std::optional<std::optional<std::string>> named;
};
struct WaitOptions {
  bool wait = false;
};
struct SaveOptions {
  bool always_wait = false;
};

class ZOQContextManager : public pf::Object, public Deprecation {
 public:
  static constexpr const char* BACKGROUND_SAVE_NOTIFICATION =
      "com.quillorn.zoq.context.background_save_completed";
  static constexpr const char* DID_FINISH_IMPORT_NOTIFICATION =
      "com.quillorn.zoq.context.did_finish_import";
  // Posted by a store that imported changes made elsewhere; merged into the latest root context.
  static constexpr const char* IMPORT_NOTIFICATION =
      "NSPersistentStoreDidImportUbiquitousContentChangesNotification";

  explicit ZOQContextManager(std::shared_ptr<ZOQStoreManager> store_manager = nullptr);
  ~ZOQContextManager() override;

  ps::ManagedObjectContextPtr push(ps::ManagedObjectContextPtr context, ContextOptions options = {},
                                   const std::function<void()>& block = {});
  ps::ManagedObjectContextPtr push(ContextType type, ContextOptions options = {},
                                   const std::function<void()>& block = {});
  ps::ManagedObjectContextPtr pop(const std::function<void()>& block = {});
  ps::ManagedObjectContextPtr current();
  std::vector<ps::ManagedObjectContextPtr> all() const;
  std::vector<ps::ManagedObjectContextPtr> reset_now();
  ps::ManagedObjectContextPtr create(ContextType type, ContextOptions options = {});

  // Saves the given contexts, or the calling thread's stack from its top to its root, after
  // stamping the current context's new and changed objects. A save that reports an error writes
  // the report and throws; one that fails without an error makes the answer false.
  bool save(const std::vector<ContextRef>& contexts = {}, SaveOptions options = {});
  // Runs the block on a new private-queue context, current inside the block.
  void background(WaitOptions options, std::function<void()> block);
  void on(const ContextRef& context, WaitOptions options, std::function<void()> block);
  void did_finish_import(const pf::Notification& notification);

  // Sent bare from inside the manager: the library's base object.
  std::shared_ptr<ZOQObject> zoq() const;

  const std::shared_ptr<ZOQStoreManager>& store_manager() const { return store_manager_; }
  bool has_been_set_up() const;
  ps::ManagedObjectContextPtr observed_context() const;
  uint64_t identity() const { return id_; }

  pf::ClassInfo& object_class() const override;
  std::string description() const override;
  // Fills the class's operation table (named contexts are added to it); idempotent.
  static void register_operations();
  // Takes back every context name given so far (the contexts they hold go with them).
  static void forget_names_for_testing();

 private:
  void assign_name(const std::string& name, const ps::ManagedObjectContextPtr& context);
  ps::ManagedObjectContextPtr push_to_stack(ps::ManagedObjectContextPtr context);
  ps::ManagedObjectContextPtr pop_from_stack();
  void save_stack(const std::function<void()>& block);
  std::vector<ps::ManagedObjectContextPtr> stack() const;
  void set_stack(std::vector<ps::ManagedObjectContextPtr> list);
  ps::ManagedObjectContextPtr resolve(const ContextRef& ref);
  void set_timestamps();
  bool save_now(const ps::ManagedObjectContextPtr& context);

  const uint64_t id_;
  std::shared_ptr<ZOQStoreManager> store_manager_;
  mutable std::mutex mutex_;
  bool has_been_set_up_ = false;
  ps::ManagedObjectContextPtr observed_context_;
  pf::NotificationCenter::ObserverToken import_observer_;
  std::exception_ptr open_failure_;  // why the first root context could not be attached
};

}  // namespace ZOQ
