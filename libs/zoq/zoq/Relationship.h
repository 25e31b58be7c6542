#pragma once
// Relationship queries: a targeted query over a relationship's destination entity restricted to
// the objects related to one owner (through the inverse relationship), which can also change the
// relationship. The store keeps both sides of every relationship in step, so adding an object
// here sets its inverse to the owner, and removing it clears that.

#include <memory>
#include <string>

#include "libs/zoq/zoq/Query.h"

namespace ZOQ {

class ZOQRelationshipQuery : public ZOQTargetedQuery {
 public:
  // pf::NoMethodError when there is no owner, the owner's entity has no relationship of that
  // name, or the relationship has no inverse. `options` may carry a condition (joined by AND to
  // the owner restriction), limit, offset and sort order.
  ZOQRelationshipQuery(const ps::ManagedObjectPtr& owner, std::string relationship_name,
                       QueryOptions options = {}, ps::ManagedObjectContextPtr context = nullptr);

  // The owner; std::logic_error once it is gone (the query does not keep it alive).
  ps::ManagedObjectPtr owner() const;
  const std::string& relationship_name() const { return name_; }
  const ps::RelationshipDescription& relationship() const { return *relationship_; }
  const ps::RelationshipDescription& inverse_rel() const { return *relationship_->inverse; }

  // Change a to-many relationship (pf::NoMethodError on a to-one one): the object joins or
  // leaves the owner's set, and its inverse follows.
  void add(const ps::ManagedObjectPtr& object) const;
  void remove(const ps::ManagedObjectPtr& object) const;
  void remove_all() const;
  // Creates the object as a targeted query does, then adds it; nothing is saved.
  ps::ManagedObjectPtr new_(const pf::Dictionary& attributes = {}) const override;
  ps::ManagedObjectPtr new_with(const AttributeWriters& writers,
                                std::span<const pf::Value> values) const override;

  std::string description() const override;
  pf::ClassInfo& object_class() const override;

 private:
  void require_to_many(const char* operation) const;

  std::weak_ptr<ps::ManagedObject> owner_;
  std::string name_;
  const ps::RelationshipDescription* relationship_;
};

}  // namespace ZOQ
