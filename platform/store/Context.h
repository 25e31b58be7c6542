#pragma once
// Managed-object contexts. A context works on its own queue (the main queue, or a private serial
// queue of its own) and must be used there: `perform` queues a block on it, `perform_and_wait`
// runs one there and waits. A root context is attached to a store coordinator and reads and
// writes the store file through a SQLite connection of its own; a child context has a parent
// context, sees the parent's unsaved changes, and its save hands its changes to the parent only.
// Saving the root writes every change in one transaction: all of it reaches the file, or none.
//
// A context keeps one object per row (an identity map) for as long as it exists or until
// `reset`; fetches include the context's (and its parents') unsaved changes.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/store/Coordinator.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreError.h"

namespace platform::store {

enum class ConcurrencyType { MainQueue, PrivateQueue };

// How a save settles values that another context changed in the store meanwhile. The store keeps
// no row versions: a save writes only the properties it changed, so in-memory changes win per
// property (the property-object-trump behaviour) whatever policy is set.
enum class MergePolicy { Error, PropertyStoreTrump, PropertyObjectTrump, Overwrite, Rollback };

// The aggregates the store computes over one attribute.
enum class AggregateFunction { Sum, Average, Min, Max };
// "sum", "average", "min", "max".
const char* aggregate_function_name(AggregateFunction function);

// IDs of objects another context inserted, changed or deleted, to merge into this one.
struct ChangeSet {
  std::vector<ManagedObjectID> inserted, updated, deleted;
};

class ManagedObjectContext : public platform::foundation::Object {
 public:
  static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type);
  ~ManagedObjectContext() override;

  ConcurrencyType concurrency_type() const;
  const std::shared_ptr<platform::foundation::DispatchQueue>& queue() const;

  // A context has either a coordinator (a root context) or a parent context, set once before use.
  void set_persistent_store_coordinator(std::shared_ptr<PersistentStoreCoordinator> coordinator);
  // Its own coordinator, or its root's.
  std::shared_ptr<PersistentStoreCoordinator> persistent_store_coordinator() const;
  void set_parent_context(std::shared_ptr<ManagedObjectContext> parent);
  std::shared_ptr<ManagedObjectContext> parent_context() const;
  MergePolicy merge_policy() const;
  void set_merge_policy(MergePolicy policy);
  std::string name() const;
  void set_name(std::string name);

  void perform(std::function<void()> block);
  void perform_and_wait(const std::function<void()>& block);

  // A new object of the entity, inserted here with the attributes' defaults and a provisional ID.
  // Throws std::invalid_argument for an entity the model does not have.
  ManagedObjectPtr insert_new_object(std::string_view entity_name);
  // What a new object holds beyond its entity's defaults: attributes by their places among the
  // entity's, each with its value, and to-one relationships of the entity, each with its object
  // (one of this context, or none).
  struct NewObjectValues {
    std::span<const size_t> attribute_indexes;
    std::span<const platform::foundation::Value> values;
    std::span<const RelationshipDescription* const> to_ones;
    std::span<ManagedObject* const> destinations;
  };
  // `insert_new_object` of the entity (of this context's model), then the values set as
  // `ManagedObject::set_attribute_values` and then `set_to_one` for each relationship in turn
  // set them, all under one lock: for code that makes many objects at once. Throws what those
  // throw, before anything is inserted.
  ManagedObjectPtr insert_new_object(const EntityDescription& entity,
                                     const NewObjectValues& values);
  // Marks the object deleted and applies its relationships' delete rules. The object must belong
  // to this context.
  void delete_object(const ManagedObjectPtr& object);

  ManagedObjectPtr object_registered_for_id(const ManagedObjectID& id) const;
  // The object for the ID, read from the parent or the store when it is not registered yet;
  // nothing (with the error) when no such object exists any more or the ID is of another store.
  ManagedObjectPtr existing_object_with_id(const ManagedObjectID& id, StoreError* error = nullptr);

  // Nothing, with the error, when the store refuses; std::invalid_argument for a request that
  // names what the model does not have.
  std::optional<std::vector<ManagedObjectPtr>> execute_fetch_request(const FetchRequest& request,
                                                                     StoreError* error = nullptr);
  std::optional<int64_t> count_for_fetch_request(const FetchRequest& request,
                                                 StoreError* error = nullptr);
  // For each owner (by ID, all of one entity), the objects of its to-many relationship in the
  // relationship's order, each with the values of some of its attributes: what `to_many` of each
  // owner and reading those attributes would answer, this context's unsaved changes included, but
  // without making objects of rows that are not in memory yet (a few hundred owners a statement).
  // For reading a large part of the tree of an index quickly, when only a few of its objects will
  // be needed. An owner that does not exist has none. std::invalid_argument for a relationship
  // that is no to-many relationship (with an inverse) of the owners' entity, or an attribute its
  // destination lacks; nothing, with the error, when the store refuses.
  struct RelatedValues {
    std::vector<ManagedObjectID> ids;
    // The attributes' values of each member in turn: `attributes.size()` values a member.
    std::vector<platform::foundation::Value> values;
  };
  std::optional<std::vector<RelatedValues>> related_values(
      const std::vector<ManagedObjectID>& owners, std::string_view relationship,
      const std::vector<std::string>& attributes, StoreError* error = nullptr);
  // One aggregate of an attribute over exactly the objects the request fetches (its condition,
  // sort order, limit and offset): SQLite computes it without reading any object, unless unsaved
  // changes bear on the request, when it is computed over the fetched objects with the same
  // result. Missing values are left out. The value has the attribute's type (so the average of
  // whole numbers is cut to a whole number); a sum of nothing is 0, and an average, least or
  // greatest of nothing is nil. Sums take whole and floating-point numbers, averages those and
  // dates, least and greatest anything but bytes; anything else, and an attribute the entity
  // lacks, is std::invalid_argument before any statement runs. Nothing, with the error, when the
  // store refuses (a sum beyond 64 bits among them).
  std::optional<platform::foundation::Value> aggregate_for_fetch_request(
      const FetchRequest& request, AggregateFunction function, std::string_view attribute,
      StoreError* error = nullptr);

  // Saves into the parent, or into the store for a root context. False, with the error, when
  // an object is not valid or the store refuses; the context keeps its changes then.
  bool save(StoreError* error = nullptr);
  bool has_changes() const;
  std::vector<ManagedObjectPtr> inserted_objects() const;
  std::vector<ManagedObjectPtr> updated_objects() const;
  std::vector<ManagedObjectPtr> deleted_objects() const;
  std::vector<ManagedObjectPtr> registered_objects() const;
  // Sets `inserted_key` on every inserted object and `changed_key` on every inserted or updated
  // one, where the object's entity has that attribute: what `set_value` on each of them would
  // do, in one pass over the changes (stamping a save that holds thousands of objects).
  void stamp_changed_objects(std::string_view inserted_key, std::string_view changed_key,
                             const platform::foundation::Value& value);

  // Reads the object again from the parent or the store; with `merge_changes` its unsaved
  // changes stay, otherwise they are dropped.
  void refresh_object(const ManagedObjectPtr& object, bool merge_changes);
  // Forgets every object (and every unsaved change).
  void reset();
  // Drops every unsaved change.
  void rollback();
  // Brings in what another context saved: changed objects are read again (keeping this
  // context's own changes), deleted ones are dropped.
  void merge_changes(const ChangeSet& changes);

  std::string description() const override;

  struct Impl;

 private:
  ManagedObjectContext();
  friend class ManagedObject;
  friend struct ContextAccess;
  std::unique_ptr<Impl> d_;
};

using ManagedObjectContextPtr = std::shared_ptr<ManagedObjectContext>;

}  // namespace platform::store
