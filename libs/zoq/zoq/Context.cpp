/*
 * Keeps a stack of contexts per thread and manager, and builds naming, background work, import
 * merging and saving on it. The calling thread's stack decides how a new context is attached: to
 * the store coordinator when the stack is empty, otherwise to its top context; create does not
 * push, so the push that follows makes the context current. Names become methods in one class
 * table shared by every manager, and resolve finds a context by sending its name.
 * register_operations has to run before contexts are named, since it reserves the operation names.
 * mutex_ guards a manager's setup flag, observed context, import observer and open failure, while
 * the stacks need no lock.
 */
#include "libs/zoq/zoq/Context.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "libs/zoq/Zoq.h"
#include "libs/zoq/zoq/Errors.h"
#include "platform/foundation/Dispatch.h"

namespace ZOQ {

namespace {

// Numbers start at 1 and are not reused, so a stack left behind by a destroyed manager is not
// picked up by a new one, as could happen with addresses as keys.
std::atomic<uint64_t> g_ids{0};

// Each thread's stacks, one per manager, under the manager's identity number: a thread never
// sees another thread's stacks, and two managers on one thread keep separate ones.
thread_local std::unordered_map<uint64_t, std::vector<ps::ManagedObjectContextPtr>> t_stacks;

std::mutex g_names_mutex;  // one naming at a time, so that a name is given once
std::vector<std::string> g_names;  // every name given, under g_names_mutex

constexpr const char* kClassName = "ZOQ::ZOQContextManager";

pf::ClassInfo& class_info() {
  return pf::ClassRegistry::define(kClassName, &pf::ClassRegistry::object_class());
}

struct Kind {
  ps::ConcurrencyType type;
  std::optional<std::string> default_name;
};

// The words Main and Root bring a name, and a name can be given once, so a second Main without its
// own naming option throws in assign_name. Passing ps::ConcurrencyType::MainQueue gives the same
// queue with no name.
Kind kind_of(const ContextType& type) {
  if (const auto* word = std::get_if<ContextWord>(&type)) {
    switch (*word) {
      case ContextWord::Main:
        return {ps::ConcurrencyType::MainQueue, "main"};
      case ContextWord::PrivateQueue:
      case ContextWord::Private:
        return {ps::ConcurrencyType::PrivateQueue, std::nullopt};
      case ContextWord::Root:
        return {ps::ConcurrencyType::PrivateQueue, "root"};
    }
  }
  return {std::get<ps::ConcurrencyType>(type), std::nullopt};
}

pf::Value array_of(const std::vector<ps::ManagedObjectContextPtr>& list) {
  pf::Array out;
  for (const auto& c : list)
    out.push_back(pf::Value(c));
  return pf::Value(std::move(out));
}

// Collects object ids from the three lists of an import notification. An entry may be a managed
// object or a URI text, and a text needs the coordinator to be resolved. Entries that give no id
// are skipped, and a key that holds no array gives an empty list.
ps::ChangeSet change_set(const pf::Value& user_info,
                         const std::shared_ptr<ps::PersistentStoreCoordinator>& store) {
  ps::ChangeSet changes;
  auto ids = [&](const char* key) {
    std::vector<ps::ManagedObjectID> out;
    const pf::Value& list = user_info[key];
    if (!list.is_array()) return out;
    for (const auto& v : list.as_array()) {
      if (auto o = v.object_as<ps::ManagedObject>())
        out.push_back(o->object_id());
      else if (v.is_string() && store)
        if (auto id = store->managed_object_id_for_uri(v.as_string()); !id.is_null())
          out.push_back(id);
    }
    return out;
  };
  changes.inserted = ids("inserted");
  changes.updated = ids("updated");
  changes.deleted = ids("deleted");
  return changes;
}

}  // namespace

ZOQContextManager::ZOQContextManager(std::shared_ptr<ZOQStoreManager> store_manager)
    : id_(++g_ids), store_manager_(std::move(store_manager)) {}

ZOQContextManager::~ZOQContextManager() {
  if (import_observer_) pf::NotificationCenter::default_center().remove_observer(import_observer_);
}

pf::ClassInfo& ZOQContextManager::object_class() const {
  return class_info();
}

std::string ZOQContextManager::description() const {
  return "<ZOQ::ZOQContextManager " + std::to_string(id_) + ">";
}

bool ZOQContextManager::has_been_set_up() const {
  std::lock_guard lock(mutex_);
  return has_been_set_up_;
}

ps::ManagedObjectContextPtr ZOQContextManager::observed_context() const {
  std::lock_guard lock(mutex_);
  return observed_context_;
}

std::shared_ptr<ZOQObject> ZOQContextManager::zoq() const {
  return ZOQ::zoq();
}

// --- the calling thread's stack

std::vector<ps::ManagedObjectContextPtr> ZOQContextManager::stack() const {
  // Gives a copy, so a change has to go back through set_stack. Reading with find adds no entry
  // for a thread that has pushed nothing.
  auto it = t_stacks.find(id_);
  return it == t_stacks.end() ? std::vector<ps::ManagedObjectContextPtr>() : it->second;
}

void ZOQContextManager::set_stack(std::vector<ps::ManagedObjectContextPtr> list) {
  t_stacks[id_] = std::move(list);
}

ps::ManagedObjectContextPtr ZOQContextManager::push_to_stack(ps::ManagedObjectContextPtr context) {
  auto list = stack();
  list.push_back(context);
  set_stack(std::move(list));
  return context;
}

ps::ManagedObjectContextPtr ZOQContextManager::pop_from_stack() {
  auto list = stack();
  ps::ManagedObjectContextPtr top;
  // Popping an empty stack is allowed and answers null.
  if (!list.empty()) {
    top = list.back();
    list.pop_back();
  }
  set_stack(std::move(list));
  return top;
}

// Puts the whole earlier stack back rather than undoing single steps, so unbalanced pushes and
// pops in the block leave no trace, even when it throws. With [R] before and a block that pushes A
// and B and pops once, the stack is [R] again afterwards.
void ZOQContextManager::save_stack(const std::function<void()>& block) {
  auto copy = all();
  try {
    block();
  } catch (...) {
    set_stack(std::move(copy));
    throw;
  }
  set_stack(std::move(copy));
}

std::vector<ps::ManagedObjectContextPtr> ZOQContextManager::all() const {
  return stack();
}

// Clears the calling thread's stack alone. The setup flag stays set, so current then answers null
// instead of making a new context, and named contexts stay reachable by name.
std::vector<ps::ManagedObjectContextPtr> ZOQContextManager::reset_now() {
  set_stack({});
  return {};
}

// --- making, pushing and popping contexts

ps::ManagedObjectContextPtr ZOQContextManager::create(ContextType type, ContextOptions options) {
  {
    // Set before anything can fail, so a failed first attempt counts as setup too and current does
    // not retry it on each call.
    std::lock_guard lock(mutex_);
    has_been_set_up_ = true;
  }
  const Kind kind = kind_of(type);
  auto context = ps::ManagedObjectContext::create(kind.type);
  const std::optional<std::string> name = options.named ? *options.named : kind.default_name;
  const auto list = stack();
  // Emptiness is judged for the calling thread, so each thread's first context is a root even when
  // other threads already have theirs.
  if (list.empty()) {
    if (!store_manager_ || store_manager_->is_invalid())
      throw std::runtime_error(
          "store coordinator not found. Cannot create the first context without one.");
    context->set_merge_policy(ps::MergePolicy::PropertyObjectTrump);
    try {
      context->perform_and_wait([&] {
        context->set_persistent_store_coordinator(store_manager_->current());
        std::lock_guard lock(mutex_);
        // One registration per manager: the handler always merges into the latest root context,
        // so a registration per root context would only pile up with every background context.
        if (!import_observer_) {
          // A strong reference here would let the notification center keep the manager alive, and
          // the destructor that removes the observer would never run.
          std::weak_ptr<pf::Object> weak = weak_from_this();
          import_observer_ = pf::NotificationCenter::default_center().add_observer(
              IMPORT_NOTIFICATION, {}, nullptr, [weak](const pf::Notification& n) {
                if (auto self = weak.lock())
                  static_cast<ZOQContextManager&>(*self).did_finish_import(n);
              });
        }
        // Each new root, on whichever thread, takes this place, so imports are merged into the one
        // attached last.
        observed_context_ = context;
        // A successful attachment clears an earlier failure, which save would otherwise rethrow
        // for an empty stack.
        open_failure_ = nullptr;
      });
    } catch (...) {
      std::lock_guard lock(mutex_);
      open_failure_ = std::current_exception();
      throw;
    }
  } else {
    context->set_parent_context(list.back());
  }
  // Naming comes last so that a context that could not be attached does not use up its name; a
  // later attempt can still take "root".
  if (name) assign_name(*name, context);
  return context;
}

ps::ManagedObjectContextPtr ZOQContextManager::push(ps::ManagedObjectContextPtr context,
                                                    ContextOptions options,
                                                    const std::function<void()>& block) {
  {
    std::lock_guard lock(mutex_);
    has_been_set_up_ = true;
  }
  if (!context) throw std::invalid_argument("push needs a context");
  // Named before it is pushed, so a name conflict throws with the stack unchanged.
  if (options.named && *options.named) assign_name(**options.named, context);
  // Without a block the context stays on the stack until it is popped; with one, it is current
  // only while the block runs.
  if (!block) return push_to_stack(context);
  save_stack([&] {
    push_to_stack(context);
    block();
  });
  return context;
}

ps::ManagedObjectContextPtr ZOQContextManager::push(ContextType type, ContextOptions options,
                                                    const std::function<void()>& block) {
  {
    std::lock_guard lock(mutex_);
    has_been_set_up_ = true;
  }
  // Has to precede the push, because create takes the present top as the parent. On [R], a private
  // context P gets R as its parent and the stack becomes [R, P].
  auto context = create(type, options);
  // `create` gave the name: present, and nothing.
  return push(context, ContextOptions{std::optional<std::optional<std::string>>(std::in_place)},
              block);
}

ps::ManagedObjectContextPtr ZOQContextManager::pop(const std::function<void()>& block) {
  if (!block) return pop_from_stack();
  // With a block the pop is temporary. On [R, C] the block runs with R as current, then the stack
  // is [R, C] again and C is returned.
  ps::ManagedObjectContextPtr top;
  save_stack([&] {
    top = pop_from_stack();
    block();
  });
  return top;
}

ps::ManagedObjectContextPtr ZOQContextManager::current() {
  // Asked for by every query and every new object: the top is read in place, not from a copy of
  // the stack.
  auto it = t_stacks.find(id_);
  if (it != t_stacks.end() && !it->second.empty()) return it->second.back();
  // The main-queue context is made only if this manager has never been used to create or push one.
  // The flag covers all threads, so a later thread with an empty stack gets null and must push its
  // own context.
  if (!has_been_set_up()) push(ps::ConcurrencyType::MainQueue);
  // Looked up again because the push may have inserted this manager's entry, which the old
  // iterator does not point to and which can invalidate it by rehashing.
  it = t_stacks.find(id_);
  return it == t_stacks.end() || it->second.empty() ? nullptr : it->second.back();
}

// Makes the name a method that answers the context. As the table belongs to the class, a name is
// unique across all managers, and it may not match an operation either. The method holds the
// context strongly, so a named context lives on after it is popped. Check and definition share one
// lock, so two threads cannot both take a name.
void ZOQContextManager::assign_name(const std::string& name,
                                    const ps::ManagedObjectContextPtr& context) {
  std::lock_guard lock(g_names_mutex);
  pf::ClassInfo& cls = class_info();
  if (cls.has_instance_method(name))
    throw std::runtime_error("Cannot name a context '" + name +
                             "': conflicts with existing method");
  context->set_name(name);
  cls.define_method(name, [context](pf::Object&, const pf::Args&, const pf::Block&) {
    return pf::Value(context);
  });
  g_names.push_back(name);
}

void ZOQContextManager::forget_names_for_testing() {
  std::lock_guard lock(g_names_mutex);
  // Only names recorded by assign_name are removed; the operations stay in the table.
  for (const auto& name : g_names)
    class_info().remove_method_for_testing(name);
  g_names.clear();
}

ps::ManagedObjectContextPtr ZOQContextManager::resolve(const ContextRef& ref) {
  if (const auto* context = std::get_if<ps::ManagedObjectContextPtr>(&ref)) return *context;
  // The name is sent as a message, so "current" works here as well as a given name. An operation
  // that answers something else, such as "all" with its array, ends in the exception below.
  const pf::Value answer = send(std::get<std::string>(ref));
  auto context = answer.object_as<ps::ManagedObjectContext>();
  if (!context)
    throw std::invalid_argument("'" + std::get<std::string>(ref) + "' names no context");
  return context;
}

// --- running blocks on contexts

void ZOQContextManager::on(const ContextRef& ref, WaitOptions options,
                           std::function<void()> block) {
  // Resolved on the calling thread, before any switch of queue, because a name like "current"
  // depends on that thread's stack.
  auto context = resolve(ref);
  if (options.wait)
    context->perform_and_wait(block);
  else
    context->perform(std::move(block));
}

void ZOQContextManager::background(WaitOptions options, std::function<void()> block) {
  // Made on the caller's thread, so it becomes a child of the caller's current context, or a root
  // if the caller has none. The push happens later, inside the block on the context's queue, and
  // so lands on the stack of the thread that runs it.
  auto context = create(ps::ConcurrencyType::PrivateQueue);
  // The block may run after the caller has let the manager go: keep it alive until then.
  auto keep = std::static_pointer_cast<ZOQContextManager>(weak_from_this().lock());
  // A manager not owned by a shared pointer cannot be kept alive this way and has to outlive the
  // block.
  ZOQContextManager* self = keep ? keep.get() : this;
  on(context, options,
     [keep, self, context, block = std::move(block)] { self->push(context, {}, block); });
}

void ZOQContextManager::did_finish_import(const pf::Notification& notification) {
  // Takes its own reference under the lock, so mutex_ is not held while the merge and its
  // observers run.
  auto context = observed_context();
  if (!context) return;
  auto self = shared_from_this();
  context->perform_and_wait([&] {
    context->merge_changes(
        change_set(notification.user_info, context->persistent_store_coordinator()));
    // Posted after the merge, still inside the context's block, so observers find the imported
    // changes in the context passed under "context".
    pf::NotificationCenter::default_center().post(
        DID_FINISH_IMPORT_NOTIFICATION, pf::Value(self),
        pf::Value(pf::Dictionary{{"context", pf::Value(context)}}));
  });
}

// --- saving

void ZOQContextManager::set_timestamps() {
  const auto list = stack();
  if (list.empty()) return;
  const auto& context = list.back();
  // A model without timestamp attributes has nothing to stamp: no need to go through every
  // changed object (a save after a scan holds thousands).
  if (const auto coordinator = context->persistent_store_coordinator()) {
    // Without a coordinator or a model the attributes cannot be checked, and the stamping below
    // runs anyway.
    if (const auto model = coordinator->managed_object_model()) {
      bool stamped = false;
      // One entity with either attribute is enough to go on.
      for (const auto& e : model->entities())
        if (e->attribute("created_at") || e->attribute("updated_at")) stamped = true;
      if (!stamped) return;
    }
  }
  // Read once, so all objects stamped by this call carry the same time.
  const pf::Value now(pf::Date::now());
  context->perform_and_wait(
      [&] { context->stamp_changed_objects("created_at", "updated_at", now); });
}

bool ZOQContextManager::save_now(const ps::ManagedObjectContextPtr& context) {
  return with_error_object(false, [&](ps::StoreError* error) { return context->save(error); });
}

bool ZOQContextManager::save(const std::vector<ContextRef>& refs, SaveOptions options) {
  std::vector<ps::ManagedObjectContextPtr> contexts;
  if (refs.empty()) {
    const auto list = stack();
    // Top first, because saving a child hands its changes to its parent, which must be saved after
    // it. A stack [R, P, C] is saved as C, P, R, and only R writes to the store.
    contexts.assign(list.rbegin(), list.rend());
    // A store that could not be opened is not saved by saving nothing.
    std::exception_ptr failure;
    {
      std::lock_guard lock(mutex_);
      failure = open_failure_;
    }
    if (contexts.empty() && failure) std::rethrow_exception(failure);
  } else {
    // All references are resolved before the first save, so a name that gives no context throws
    // with nothing saved.
    for (const auto& ref : refs)
      contexts.push_back(resolve(ref));
  }
  // Runs before the saves so that the stamps are saved with the changes. It stamps the calling
  // thread's current context, even when other contexts were passed in.
  set_timestamps();
  bool all_saved = true;
  for (const auto& context : contexts) {
    const bool main_queue = context->concurrency_type() == ps::ConcurrencyType::MainQueue;
    if (main_queue && pf::DispatchQueue::is_main_thread()) {
      // The save stands before the && so that it runs even after an earlier one answered false;
      // the other branches keep the same order. An exception, in contrast, ends the loop and
      // leaves the remaining contexts unsaved.
      all_saved = save_now(context) && all_saved;
    } else if (options.always_wait || main_queue) {
      // A main-queue context saved from another thread is saved on the main queue as well.
      bool saved = false;
      // With always_wait a private-queue context comes here too, and no background-save
      // notification is posted for it.
      context->perform_and_wait([&] { saved = save_now(context); });
      all_saved = saved && all_saved;
    } else {
      // A private-queue context: saved on its queue while the caller waits, so that a failure
      // reaches the caller; the notification follows a successful save.
      bool saved = false;
      context->perform_and_wait([&] { saved = save_now(context); });
      all_saved = saved && all_saved;
      // Posted from the calling thread, once the context's queue has finished the save.
      if (saved)
        pf::NotificationCenter::default_center().post(BACKGROUND_SAVE_NOTIFICATION,
                                                      pf::Value(context));
    }
  }
  return all_saved;
}

// --- the class table

void ZOQContextManager::register_operations() {
  static std::once_flag once;
  std::call_once(once, [] {
    pf::ClassInfo& cls = class_info();
    // The cast is checked: sending one of these operations to an object of another class throws
    // std::bad_cast.
    auto self = [](pf::Object& o) -> ZOQContextManager& {
      return dynamic_cast<ZOQContextManager&>(o);
    };
    cls.define_method("current", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      auto c = self(o).current();
      return c ? pf::Value(c) : pf::Value();
    });
    cls.define_method("all", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      return array_of(self(o).all());
    });
    cls.define_method("stack", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      return array_of(self(o).stack());
    });
    cls.define_method("reset!", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      return array_of(self(o).reset_now());
    });
    cls.define_method("pop", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      auto c = self(o).pop();
      return c ? pf::Value(c) : pf::Value();
    });
    // Sent by name, a save takes no arguments and so covers the calling thread's whole stack with
    // the default options.
    cls.define_method("save", [self](pf::Object& o, const pf::Args&, const pf::Block&) {
      return pf::Value(self(o).save());
    });
    cls.define_method("zoq", [](pf::Object&, const pf::Args&, const pf::Block&) {
      return pf::Value(pf::ObjectRef(ZOQ::zoq()));
    });
    // The operations that take C++ arguments are listed too, so that no context takes their
    // names.
    for (const char* name : {"initialize",
                             "push",
                             "create",
                             "background",
                             "on",
                             "did_finish_import",
                             "dealloc",
                             "assign_name",
                             "push_to_stack",
                             "pop_from_stack",
                             "save_stack",
                             "stack=",
                             "set_timestamps",
                             "with_error_object",
                             "print_error",
                             "deprecate",
                             "class",
                             "send",
                             "respond_to?",
                             "object_id",
                             "hash",
                             "inspect",
                             "to_s",
                             "description",
                             "dup",
                             "clone",
                             "freeze",
                             "method",
                             "methods",
                             "instance_variables",
                             "is_a?",
                             "kind_of?",
                             "nil?",
                             "==",
                             "equal?",
                             "tap",
                             "then",
                             "display",
                             "public_send",
                             "instance_of?"}) {
      const std::string n = name;
      if (!cls.has_instance_method(n))
        cls.define_method(n, [n](pf::Object&, const pf::Args&, const pf::Block&) -> pf::Value {
          throw std::invalid_argument("ZOQ::ZOQContextManager#" + n +
                                      " is called from C++ with its own arguments");
        });
    }
  });
}

}  // namespace ZOQ
