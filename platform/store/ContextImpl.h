#pragma once
// The inside of a context, shared by Context.cpp, ManagedObject.cpp and Predicate.cpp.
// Every function here expects the context's mutex to be held by the caller.

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/store/Context.h"
#include "platform/store/PointerMap.h"
#include "platform/store/Sqlite.h"

namespace platform::store {

// What a new instance of an object should hold, as the parent chain or the store has it.
struct RowState {
  std::vector<platform::foundation::Value> attributes;
  std::vector<ManagedObjectID> to_one;
};

struct ManagedObjectContext::Impl {
  using NewObjectValues = ManagedObjectContext::NewObjectValues;
  ConcurrencyType type = ConcurrencyType::MainQueue;
  std::shared_ptr<platform::foundation::DispatchQueue> queue;
  std::weak_ptr<ManagedObjectContext> self;
  std::shared_ptr<PersistentStoreCoordinator> coordinator;  // root contexts
  std::shared_ptr<ManagedObjectContext> parent;             // child contexts
  MergePolicy merge_policy = MergePolicy::Error;
  std::string name;

  mutable std::recursive_mutex mutex;
  detail::PointerMap<const detail::IdNode*, ManagedObjectPtr> registered;
  std::vector<ManagedObjectPtr> dirty;          // objects changed since the last save, in order
  std::shared_ptr<sql::Connection> connection;  // root contexts, opened on first use

  // The root's coordinator; throws std::logic_error when the chain has none.
  PersistentStoreCoordinator& store() const;
  // The root's connection (opened on first use); the caller locks its mutex.
  sql::Connection& root_connection();

  ManagedObjectPtr registered_object(const ManagedObjectID& id) const;
  // A new object of the entity with its defaults, or the given values in their places (checked
  // already), registered and tracked; the given relationships are not set.
  ManagedObjectPtr insert(const EntityDescription& entity, const NewObjectValues* given = nullptr);
  void track(const ManagedObjectPtr& object);
  // The same for an object at hand, whose pointer is made only when it is not tracked yet.
  void track(ManagedObject& object);
  // The state of a row as a new instance here would see it; nothing when it does not exist
  // (deleted in a parent, or no row).
  std::optional<RowState> row_state(const ManagedObjectID& id);
  std::optional<RowState> load_row(const EntityDescription& entity, int64_t row_id);
  ManagedObjectPtr materialize(const ManagedObjectID& id, RowState state);
  // Registered, or read from the parent chain or the store; nothing when there is no such object.
  ManagedObjectPtr object_for_id(const ManagedObjectID& id);

  void set_to_one(ManagedObject& object, const RelationshipDescription& r,
                  ManagedObject* destination);
  const std::vector<ManagedObjectID>& load_to_many(ManagedObject& object,
                                                   const RelationshipDescription& r);
  // See `ManagedObjectContext::related_values`; `attributes` are indexes of the destination's.
  std::vector<ManagedObjectContext::RelatedValues> related_values(
      const std::vector<ManagedObjectID>& owners, const RelationshipDescription& r,
      const std::vector<size_t>& attributes);
  void delete_object(const ManagedObjectPtr& object, bool apply_rules);
  void detach_from_inverses(ManagedObject& object);
  void unregister(const ManagedObjectPtr& object);

  // What a request reads and which unsaved objects bear on it; throws std::invalid_argument for
  // an entity or key the model lacks.
  struct Plan {
    const EntityDescription* entity = nullptr;
    std::vector<ManagedObjectID> pending;  // unsaved objects of the entity, up the chain
    std::unordered_set<const detail::IdNode*> pending_set;
    bool related_pending = false;  // unsaved objects of entities the key paths reach
    bool fast() const { return pending.empty() && !related_pending; }
  };
  Plan plan(const FetchRequest& request);
  // Whether a statement may bind these parameters and a limit and an offset.
  bool fits_one_statement(const std::vector<platform::foundation::Value>& params);
  std::vector<ManagedObjectPtr> fetch(const FetchRequest& request);
  // Whether an object ID comes before another in the order of rows (unsaved objects last, in the
  // order they were made): the order of a fetch without sort keys.
  static bool in_row_order(const ManagedObjectID& a, const ManagedObjectID& b);
  int64_t count(const FetchRequest& request);
  platform::foundation::Value aggregate(const FetchRequest& request, AggregateFunction function,
                                        std::string_view attribute);
  // Asks for the object a few places after `i` in `objects`, so that a pass over many objects,
  // which lie scattered in memory, does not wait for each in turn: the fields a save reads of
  // every object, and with `whole` also its other end and its count of owners.
  static void prefetch_ahead(const std::vector<ManagedObjectPtr>& objects, size_t i,
                             bool whole = false);
  bool validate(StoreError* error) const;
  bool save_to_parent(StoreError* error);
  bool save_to_store(StoreError* error);
  void commit_locally();
};

// std::invalid_argument when the object cannot be the relationship's destination: it lives in
// another context, or is of another entity than the relationship takes.
void check_destination(const RelationshipDescription& relationship,
                       const ManagedObject& destination, bool same_context);

// Decodes a row read with schema::select_list (column 0 is Z_PK).
RowState decode_row(const PersistentStoreCoordinator& store, const EntityDescription& entity,
                    const sql::Statement& st);

}  // namespace platform::store
