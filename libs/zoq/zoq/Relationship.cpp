/*
 * Resolves an owner's relationship by name and builds a targeted query on its destination entity,
 * with a predicate that ties the results to that owner. Reads then go through the inherited query.
 * Changes take another path: they check that the relationship is to-many, lock the weak owner
 * pointer and call the owner's own to-many methods, so they fail once the owner is gone.
 */
#include "libs/zoq/zoq/Relationship.h"

#include <stdexcept>

namespace ZOQ {

namespace {

// The inverse is checked here because restricted() and inverse_rel() dereference it without
// looking.
const ps::RelationshipDescription& relationship_of(const ps::ManagedObjectPtr& owner,
                                                   const std::string& name) {
  if (!owner) throw pf::NoMethodError("entity", "nil");
  const auto* r = owner->entity().relationship(name);
  if (!r) throw pf::NoMethodError(name, "the entity " + owner->entity().name());
  if (!r->inverse) throw pf::NoMethodError("inverseRelationship", "nil");
  return *r;
}

// The owner restriction: the inverse equals the owner, or contains it when it is to-many.
QueryOptions restricted(const ps::ManagedObjectPtr& owner, const ps::RelationshipDescription& r,
                        QueryOptions options) {
  const auto& inverse = *r.inverse;
  ps::Predicate restriction = ps::Predicate::comparison(
      inverse.name, inverse.to_many ? ps::Predicate::Op::Contains : ps::Predicate::Op::Equal,
      pf::Value(owner));
  // The caller's whole condition becomes one operand: A OR B turns into (A OR B) AND restriction,
  // so neither alternative lets in another owner's objects.
  options.predicate =
      options.predicate ? ps::Predicate::all_of({*options.predicate, restriction}) : restriction;
  options.saved_key = std::nullopt;
  return options;
}

}  // namespace

// The base is initialised before the members, so relationship_name is still intact for its lookups
// and is moved into name_ only afterwards. relationship_ must then look up name_, which is
// declared before it.
ZOQRelationshipQuery::ZOQRelationshipQuery(const ps::ManagedObjectPtr& owner,
                                           std::string relationship_name, QueryOptions options,
                                           ps::ManagedObjectContextPtr context)
    : ZOQTargetedQuery(
          *relationship_of(owner, relationship_name).destination,
          pf::ClassRegistry::find(
              relationship_of(owner, relationship_name).destination->managed_object_class_name()),
          std::move(context),
          restricted(owner, relationship_of(owner, relationship_name), std::move(options))),
      owner_(owner),
      name_(std::move(relationship_name)),
      relationship_(&relationship_of(owner, name_)) {}

ps::ManagedObjectPtr ZOQRelationshipQuery::owner() const {
  auto o = owner_.lock();
  if (!o) throw std::logic_error("the owner of the relationship '" + name_ + "' no longer exists");
  return o;
}

void ZOQRelationshipQuery::require_to_many(const char* operation) const {
  if (!relationship_->to_many)
    throw pf::NoMethodError(operation, "the to-one relationship " + name_);
}

void ZOQRelationshipQuery::add(const ps::ManagedObjectPtr& object) const {
  require_to_many("add");
  owner()->add_to_many(name_, object);
}

void ZOQRelationshipQuery::remove(const ps::ManagedObjectPtr& object) const {
  require_to_many("remove");
  owner()->remove_from_many(name_, object);
}

void ZOQRelationshipQuery::remove_all() const {
  require_to_many("remove_all");
  // One strong pointer is held for the whole loop, so the owner cannot go away between removals.
  const auto o = owner();
  for (const auto& member : o->to_many(name_))
    o->remove_from_many(name_, member);
}

ps::ManagedObjectPtr ZOQRelationshipQuery::new_(const pf::Dictionary& attributes) const {
  // Checked before the object is made: add() would also refuse a to-one relationship, but only
  // after a new, unrelated object had been created.
  require_to_many("add");
  auto object = ZOQTargetedQuery::new_(attributes);
  add(object);
  return object;
}

ps::ManagedObjectPtr ZOQRelationshipQuery::new_with(const AttributeWriters& writers,
                                                    std::span<const pf::Value> values) const {
  require_to_many("add");
  auto object = ZOQTargetedQuery::new_with(writers, values);
  add(object);
  return object;
}

std::string ZOQRelationshipQuery::description() const {
  return "<ZOQ::ZOQRelationshipQuery " + name_ + " of " + entity_->name() + " " +
         (predicate() ? predicate()->format() : std::string("nil")) + ">";
}

pf::ClassInfo& ZOQRelationshipQuery::object_class() const {
  // Without a registered class of this name, the query reports its parent's class.
  if (auto* cls = pf::ClassRegistry::find("ZOQ::ZOQRelationshipQuery")) return *cls;
  return ZOQTargetedQuery::object_class();
}

}  // namespace ZOQ
