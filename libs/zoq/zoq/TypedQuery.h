/*
 * Wraps untyped query objects so that callers get results of their own class. A call goes down to
 * the shared query object; a query coming back is wrapped again as a `Query<T>`, and an object
 * coming back passes through object_cast, where a class mismatch surfaces. Naming a key gives a
 * `Partial<T>`, and a comparison on that leads back to a `Query<T>`, so conditions chain.
 * `RelationshipSet<T>` has two sources: its listing methods ask the owner for its members, while
 * its conditions and sort keys start from the relationship query.
 */
#pragma once
// Typed faces of the query classes, for entity classes and their callers: `Query<T>` is a
// targeted query whose results are objects of class T, `Partial<T>` the partial predicate that
// comes back to a `Query<T>`, and `RelationshipSet<T>` an object's to-many relationship as a
// live set that is also a query. They are small values over the shared, immutable query objects
// of Query.h; copying one copies a pointer.
//
//   ZOQ::Query<Note> q = Note::where("special_type").eq("open_file");   (see Entity.h)

#include <algorithm>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "libs/zoq/zoq/Query.h"
#include "libs/zoq/zoq/Relationship.h"

namespace ZOQ {

// The object as a T; nothing stays nothing. An object of another class is a std::logic_error:
// the entity's class was not registered (see Entity.h).
template <class T>
std::shared_ptr<T> object_cast(const ps::ManagedObjectPtr& object) {
  // For the base class there is nothing to convert, so the pointer is returned as it came and the
  // class check below is not even compiled.
  if constexpr (std::is_same_v<T, ps::ManagedObject>) {
    return object;
  } else {
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    // Null was returned above, so a null here can only mean that the cast failed, and the object
    // can still be asked for its entity's name.
    if (!typed)
      throw std::logic_error("an object of the entity " + object->entity().name() +
                             " is not of the class asked for; is its class registered?");
    return typed;
  }
}

// Keeps the length and order of the list, null entries included. One object of the wrong class
// throws for the whole list; no partial result is returned.
template <class T>
std::vector<std::shared_ptr<T>> objects_cast(const std::vector<ps::ManagedObjectPtr>& list) {
  std::vector<std::shared_ptr<T>> out;
  out.reserve(list.size());
  for (const auto& o : list)
    out.push_back(object_cast<T>(o));
  return out;
}

// Declared ahead because Query and Partial return each other. The bodies that use it are
// instantiated only when called, by which time both templates are complete.
template <class T>
class Partial;

// The objects sorted by the value the block gives each (compared with <), equal ones kept in
// their order.
template <class List, class F>
List sorted_by_block(List list, F&& key) {
  using K = std::decay_t<decltype(key(list.front()))>;
  // The block runs once per object here and not inside the comparison, so a costly or changing key
  // cannot disturb the sort. Each key is paired with its object's position: keys 3, 1, 3 give
  // (3,0), (1,1), (3,2).
  std::vector<std::pair<K, size_t>> keys;
  keys.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    keys.emplace_back(key(list[i]), i);
  // Only the keys are compared, so the key type needs nothing but <, and the stable sort keeps
  // ties in place. The pairs above become (1,1), (3,0), (3,2), and the objects are then copied
  // from positions 1, 0, 2.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  List out;
  out.reserve(list.size());
  for (const auto& k : keys)
    out.push_back(list[k.second]);
  return out;
}

// A typed handle on one targeted query. Refining methods leave this handle as it is and return
// another, so a base query can be kept and narrowed in several ways.
template <class T = ps::ManagedObject>
class Query {
 public:
  using Object = std::shared_ptr<T>;
  using List = std::vector<Object>;

  // Refusing null here is what lets the other methods use q_ unchecked; it also catches a null
  // result passed on by wrap(), in_context() or named().
  explicit Query(std::shared_ptr<ZOQTargetedQuery> query) : q_(std::move(query)) {
    if (!q_) throw std::invalid_argument("a typed query needs a targeted query");
  }
  // The untyped query, for what only it offers.
  const std::shared_ptr<ZOQTargetedQuery>& get() const { return q_; }
  // Calls made through the arrow bypass the wrapping: they return untyped queries and objects.
  ZOQTargetedQuery* operator->() const { return q_.get(); }

  Partial<T> where() const { return Partial<T>(q_->where()); }
  Partial<T> where(const Key& key) const { return Partial<T>(q_->where(key)); }
  Query where(const pf::Dictionary& equalities) const { return wrap(q_->where(equalities)); }
  Query where(const ZOQQuery& query) const { return wrap(q_->where(query)); }
  template <class U>
  Query where(const Query<U>& query) const {
    // Only the untyped query is passed on, so the other query may be typed for a different class;
    // the result keeps this query's T.
    return wrap(q_->where(*query.get()));
  }
  Query where(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return wrap(q_->where(predicate, std::move(key)));
  }
  Query where(const PredicateFormat& format) const { return wrap(q_->where(format)); }

  // The and_ family is where() under another name, so a change to a where() overload changes its
  // and_ twin too. The or_ family has its own calls on the untyped query.
  Partial<T> and_() const { return where(); }
  Partial<T> and_(const Key& key) const { return where(key); }
  Query and_(const pf::Dictionary& equalities) const { return where(equalities); }
  Query and_(const ZOQQuery& query) const { return where(query); }
  template <class U>
  Query and_(const Query<U>& query) const {
    return where(query);
  }
  Query and_(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return where(predicate, std::move(key));
  }
  Query and_(const PredicateFormat& format) const { return where(format); }

  Partial<T> or_() const { return Partial<T>(q_->or_()); }
  Partial<T> or_(const Key& key) const { return Partial<T>(q_->or_(key)); }
  Query or_(const pf::Dictionary& equalities) const { return wrap(q_->or_(equalities)); }
  Query or_(const ZOQQuery& query) const { return wrap(q_->or_(query)); }
  template <class U>
  Query or_(const Query<U>& query) const {
    return wrap(q_->or_(*query.get()));
  }
  Query or_(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return wrap(q_->or_(predicate, std::move(key)));
  }
  Query or_(const PredicateFormat& format) const { return wrap(q_->or_(format)); }

  Query sort_by(const Key& key, const pf::Value& direction = {}) const {
    return wrap(q_->sort_by(key, direction));
  }
  Query sort_by(const Key& key, const SortOptions& options) const {
    return wrap(q_->sort_by(key, options));
  }
  std::optional<int64_t> limit() const { return q_->limit(); }
  Query limit(std::optional<int64_t> n) const { return wrap(q_->limit(n)); }
  std::optional<int64_t> offset() const { return q_->offset(); }
  Query offset(std::optional<int64_t> n) const { return wrap(q_->offset(n)); }
  const std::optional<ps::Predicate>& predicate() const { return q_->predicate(); }
  const std::vector<ps::SortDescriptor>& sort_descriptors() const { return q_->sort_descriptors(); }

  // A copy of the handle: nothing is fetched, and both share the same query object.
  Query all() const { return *this; }
  // Asked of the untyped query directly, without building a list of typed objects. length() and
  // size() repeat the request on each call, so keep the number when it is needed twice.
  int64_t count() const { return q_->count(); }
  int64_t length() const { return count(); }
  int64_t size() const { return count(); }
  List array() const { return objects_cast<T>(q_->array()); }
  List to_a() const { return array(); }
  // An empty result comes back as a null pointer, which object_cast lets through, so callers must
  // test it. The forms that take a number return a list instead.
  Object first() const { return object_cast<T>(q_->first()); }
  List first(int64_t n) const { return objects_cast<T>(q_->first(n)); }
  Object last() const { return object_cast<T>(q_->last()); }
  List last(int64_t n) const { return objects_cast<T>(q_->last(n)); }
  Object at(int64_t index) const { return object_cast<T>(q_->at(index)); }
  List at(int64_t index, int64_t length) const { return objects_cast<T>(q_->at(index, length)); }
  // Iteration runs one fetch and walks its objects.
  template <class F>
  void each(F&& block) const {
    // The list is built in full before the block first runs, and the loop keeps it alive until the
    // end. Every object is therefore converted first, and a class mismatch throws before any block
    // call.
    for (const auto& o : array())
      block(o);
  }
  template <class F>
  List select(F&& test) const {
    List out;
    for (const auto& o : array())
      if (test(o)) out.push_back(o);
    return out;
  }
  template <class F>
  Object find(F&& test) const {
    // Stops testing at the first match, but the full list has been fetched by then. For a
    // condition the store can express, where() followed by first() avoids loading the rest.
    for (const auto& o : array())
      if (test(o)) return o;
    return nullptr;
  }
  // Given a block alone, sorting happens in memory over one fetch.
  template <class F>
  requires std::invocable<F&, const Object&> List sort_by(F&& key)
  const { return sorted_by_block(array(), std::forward<F>(key)); }

  Object new_(const pf::Dictionary& attributes = {}) const {
    // The cast comes after the creation, so a class mismatch throws std::logic_error when the
    // object has already been made.
    return object_cast<T>(q_->new_(attributes));
  }
  Object create(const pf::Dictionary& attributes = {}) const { return new_(attributes); }
  // `new_` for values the caller holds already (ZOQTargetedQuery::new_with).
  Object new_with(const AttributeWriters& writers, std::initializer_list<pf::Value> values) const {
    // The span points into the caller's initializer list, whose storage lasts only for this call;
    // the values must not be referred to through it later.
    return object_cast<T>(q_->new_with(writers, std::span(values.begin(), values.size())));
  }
  Query in_context(ps::ManagedObjectContextPtr context) const {
    return Query(q_->in_context(std::move(context)));
  }
  // This query narrowed by the named scope (pf::NoMethodError when the entity has none).
  Query named(std::string_view name, const pf::Args& arguments = {}) const {
    return Query(q_->named(name, arguments));
  }

  ps::FetchRequest fetch_request() const { return q_->fetch_request(); }
  const ps::EntityDescription& entity_description() const { return q_->entity_description(); }
  ps::ManagedObjectContextPtr context() const { return q_->context(); }

  // Calculations and the query log (ZOQTargetedQuery).
  pf::Value calculate(std::string_view operation, const Key& attribute) const {
    return q_->calculate(operation, attribute);
  }
  pf::Value sum(const Key& attribute) const { return q_->sum(attribute); }
  pf::Value average(const Key& attribute) const { return q_->average(attribute); }
  pf::Value min(const Key& attribute) const { return q_->min(attribute); }
  pf::Value minimum(const Key& attribute) const { return q_->min(attribute); }
  pf::Value max(const Key& attribute) const { return q_->max(attribute); }
  pf::Value maximum(const Key& attribute) const { return q_->max(attribute); }
  std::optional<std::string> log(bool as_string = false) const { return q_->log(as_string); }

 private:
  // The cast is unchecked: it relies on a targeted query's refining methods giving targeted
  // queries back. An override that returned another kind of query would cause undefined behaviour
  // here, not an exception.
  static Query wrap(const ZOQQuery::Ptr& query) {
    return Query(std::static_pointer_cast<ZOQTargetedQuery>(query));
  }
  std::shared_ptr<ZOQTargetedQuery> q_;
};

// The half-finished condition between naming a key and comparing it. It cannot be fetched or
// counted itself; a comparison completes it and gives the query. It can be used more than once,
// each comparison giving its own query.
template <class T>
class Partial {
 public:
  // The pointer must not be null: unlike Query, this constructor does not test it, and the methods
  // below dereference it directly.
  explicit Partial(std::shared_ptr<ZOQPartialPredicate> partial) : p_(std::move(partial)) {}
  const std::shared_ptr<ZOQPartialPredicate>& get() const { return p_; }
  const std::string& key() const { return p_->key(); }

  Query<T> eq(const pf::Value& v, int options = 0) const { return wrap(p_->eq(v, options)); }
  // The long names call the short ones, so a comparison is forwarded to the untyped partial in one
  // place only. The options number is handed down unchanged.
  Query<T> equal(const pf::Value& v, int options = 0) const { return eq(v, options); }
  Query<T> ne(const pf::Value& v, int options = 0) const { return wrap(p_->ne(v, options)); }
  Query<T> not_equal(const pf::Value& v, int options = 0) const { return ne(v, options); }
  Query<T> lt(const pf::Value& v, int options = 0) const { return wrap(p_->lt(v, options)); }
  Query<T> less_than(const pf::Value& v, int options = 0) const { return lt(v, options); }
  Query<T> le(const pf::Value& v, int options = 0) const { return wrap(p_->le(v, options)); }
  Query<T> less_than_or_equal(const pf::Value& v, int options = 0) const { return le(v, options); }
  Query<T> gt(const pf::Value& v, int options = 0) const { return wrap(p_->gt(v, options)); }
  Query<T> greater_than(const pf::Value& v, int options = 0) const { return gt(v, options); }
  Query<T> ge(const pf::Value& v, int options = 0) const { return wrap(p_->ge(v, options)); }
  Query<T> greater_than_or_equal(const pf::Value& v, int options = 0) const {
    return ge(v, options);
  }
  Query<T> contains(const pf::Value& v, int options = 0) const {
    return wrap(p_->contains(v, options));
  }
  Query<T> include(const pf::Value& v, int options = 0) const { return contains(v, options); }
  Query<T> matches(const pf::Value& v, int options = 0) const {
    return wrap(p_->matches(v, options));
  }
  // The candidates travel as one value holding the list, not as separate arguments.
  Query<T> in(const pf::Value& list, int options = 0) const { return wrap(p_->in(list, options)); }
  Query<T> begins_with(const pf::Value& v, int options = 0) const {
    return wrap(p_->begins_with(v, options));
  }
  Query<T> ends_with(const pf::Value& v, int options = 0) const {
    return wrap(p_->ends_with(v, options));
  }
  Query<T> between(const pf::Value& low, const pf::Value& high) const {
    return wrap(p_->between(low, high));
  }

 private:
  // Unchecked in the same way as Query's wrap(): the untyped comparison must give a targeted
  // query. A null one is refused by Query's constructor.
  static Query<T> wrap(const ZOQQuery::Ptr& query) {
    return Query<T>(std::static_pointer_cast<ZOQTargetedQuery>(query));
  }
  std::shared_ptr<ZOQPartialPredicate> p_;
};

// An owner's to-many relationship as a live set. Counting, listing and walking read the members
// in memory (unsaved changes included, no fetch); conditions, sort orders, limits and offsets
// give store queries restricted to the owner's members; adding, removing and creating change the
// relationship, and the store keeps every inverse in step. Each set keeps its owner alive; its
// query (`query()`) does not.
template <class T = ps::ManagedObject>
class RelationshipSet {
 public:
  using Object = std::shared_ptr<T>;
  using List = std::vector<Object>;

  // pf::NoMethodError when the owner's entity has no to-many relationship of that name.
  RelationshipSet(ps::ManagedObjectPtr owner, const std::string& name)
      : owner_(std::move(owner)), query_(make_query(owner_, name)) {}

  const std::shared_ptr<ZOQRelationshipQuery>& query() const { return query_; }
  // Replaces the query but not owner_. Listing then reads owner_ under the new query's
  // relationship name, while add() and remove() act on the new query's own owner, so the query
  // must be non-null and built for the same owner to keep the two in agreement.
  void set_query(std::shared_ptr<ZOQRelationshipQuery> query) { query_ = std::move(query); }
  const ps::ManagedObjectPtr& owner() const { return owner_; }
  const std::string& relationship_name() const { return query_->relationship_name(); }

  // Takes a fresh copy of the members on each call, so the number follows every add() and
  // remove(), at the cost of one copy.
  int64_t count() const { return static_cast<int64_t>(members().size()); }
  int64_t size() const { return count(); }
  int64_t length() const { return count(); }
  bool empty() const { return members().empty(); }
  // The members in the relationship's order (saved ones by row, unsaved ones after them).
  List array() const { return objects_cast<T>(members()); }
  List to_a() const { return array(); }
  Object first() const {
    // One snapshot serves both the empty test and the access, and only the object returned is
    // cast, not the whole list.
    const auto list = members();
    return list.empty() ? nullptr : object_cast<T>(list.front());
  }
  List first(int64_t n) const {
    auto list = array();
    // With five members, 2 keeps positions 0 and 1, and 0 gives an empty list. A negative number,
    // or one of 5 and more, skips the cut and gives all five. The sign is tested first because the
    // cast would turn a negative number into a huge one.
    if (n >= 0 && static_cast<size_t>(n) < list.size()) list.resize(static_cast<size_t>(n));
    return list;
  }
  Object last() const {
    const auto list = members();
    return list.empty() ? nullptr : object_cast<T>(list.back());
  }
  List last(int64_t n) const {
    auto list = array();
    // With five members, 2 erases positions 0 to 2 and leaves 3 and 4 in their order; 0 erases
    // everything. The size test keeps end() - n from reaching back before the beginning.
    if (n >= 0 && static_cast<size_t>(n) < list.size()) list.erase(list.begin(), list.end() - n);
    return list;
  }
  bool contains(const ps::ManagedObjectPtr& object) const {
    const auto list = members();
    // Compares pointers, not attributes: two objects with equal values are still different
    // members.
    return std::find(list.begin(), list.end(), object) != list.end();
  }
  template <class F>
  void each(F&& block) const {
    // Walks a copy of the member list, so the block may add or remove members; such changes show
    // in the next call, not in this walk.
    for (const auto& o : array())
      block(o);
  }
  template <class F>
  Object find(F&& test) const {
    for (const auto& o : array())
      if (test(o)) return o;
    return nullptr;
  }
  template <class F>
  List select(F&& test) const {
    List out;
    for (const auto& o : array())
      if (test(o)) out.push_back(o);
    return out;
  }
  // Given a block alone: the members sorted in memory by the block's value.
  template <class F>
  requires std::invocable<F&, const Object&> List sort_by(F&& key)
  const { return sorted_by_block(array(), std::forward<F>(key)); }

  // The query locks its weak owner pointer for each change. The set's own strong pointer keeps
  // that lock from failing as long as the query belongs to the same owner.
  void add(const ps::ManagedObjectPtr& object) const { query_->add(object); }
  void operator<<(const ps::ManagedObjectPtr& object) const { add(object); }
  void remove(const ps::ManagedObjectPtr& object) const { query_->remove(object); }
  void remove_all() const { query_->remove_all(); }
  Object new_(const pf::Dictionary& attributes = {}) const {
    // The relationship query both creates the object and adds it to the owner, so the object is
    // already a member when the cast checks its class.
    return object_cast<T>(query_->new_(attributes));
  }
  Object create(const pf::Dictionary& attributes = {}) const { return new_(attributes); }

  // Store queries restricted to the members: plain targeted queries, not tied to the set.
  Partial<T> where(const Key& key) const { return typed().where(key); }
  // From here on the relationship query's own predicate, which carries the owner restriction, is
  // the starting point, and the new condition is added to it.
  Query<T> where(const pf::Dictionary& equalities) const { return typed().where(equalities); }
  Query<T> where(const ZOQQuery& other) const { return typed().where(other); }
  Query<T> where(const ps::Predicate& predicate,
                 std::optional<std::string> key = std::nullopt) const {
    return typed().where(predicate, std::move(key));
  }
  Query<T> where(const PredicateFormat& format) const { return typed().where(format); }
  Query<T> sort_by(const Key& key, const pf::Value& direction = {}) const {
    return typed().sort_by(key, direction);
  }
  Query<T> sort_by(const Key& key, const SortOptions& options) const {
    return typed().sort_by(key, options);
  }
  // Gives a query, unlike first(n), which cuts the list of members in memory.
  Query<T> limit(std::optional<int64_t> n) const { return typed().limit(n); }
  Query<T> offset(std::optional<int64_t> n) const { return typed().offset(n); }

 private:
  // Static because it runs while the set is still being constructed, to initialise query_; it can
  // use only what it is passed.
  static std::shared_ptr<ZOQRelationshipQuery> make_query(const ps::ManagedObjectPtr& owner,
                                                          const std::string& name) {
    if (!owner) throw pf::NoMethodError("entity", "nil");
    const auto* r = owner->entity().relationship(name);
    // The query's constructor accepts a to-one relationship, so the to-many rule has to be
    // enforced here. A missing inverse is left to that constructor, which throws pf::NoMethodError
    // as well.
    if (!r || !r->to_many) throw pf::NoMethodError(name, "the entity " + owner->entity().name());
    return std::make_shared<ZOQRelationshipQuery>(owner, name);
  }
  // Shares the relationship query as its targeted base, without copying it; the refining methods
  // then return new queries and leave query_ unchanged.
  Query<T> typed() const { return Query<T>(query_); }
  // Returned by value, which gives the loops and the first and last methods above a list of their
  // own.
  std::vector<ps::ManagedObjectPtr> members() const {
    return owner_->to_many(query_->relationship_name());
  }

  // Must stay declared before query_: members are initialised in this order, and make_query()
  // reads owner_ after the constructor's argument has been moved into it.
  ps::ManagedObjectPtr owner_;
  std::shared_ptr<ZOQRelationshipQuery> query_;
};

}  // namespace ZOQ
