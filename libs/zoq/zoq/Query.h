#pragma once
// Queries. A query value (`ZOQQuery`) is a condition, a limit, an offset and a sort order; it
// never changes, and every operation that would change it answers a new query instead, so a
// query can be stored (named scopes do) and extended by any number of callers. A targeted query
// (`ZOQTargetedQuery`) is a query value bound to one entity and, when asked, one context: it
// counts, fetches and creates objects. A partial predicate (`ZOQPartialPredicate`) is a key
// waiting for its comparison.
//
// Keys and key paths are handed to the store unchanged. The store checks every component against
// the model when a request runs (an unknown key fails with its name) and binds every value as a
// parameter, so nothing a caller passes is ever spliced into SQL.
//
// The typed wrappers that entity classes answer are in TypedQuery.h.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "libs/zoq/zoq/Object.h"
#include "platform/foundation/Object.h"
#include "platform/store/Context.h"
#include "platform/store/Predicate.h"

namespace ZOQ {

// Comparison option bits: `eq(value, CaseInsensitive)` compares texts regardless of case.
inline constexpr int CaseInsensitive = ps::Predicate::kCaseInsensitive;
inline constexpr int DiacriticInsensitive = ps::Predicate::kDiacriticInsensitive;

// An attribute name or key path ("note_collection.name"), given as text or as a symbol; a symbol
// stands for the text of its name.
class Key {
 public:
  Key(const char* text) : text_(text ? text : "") {}
  template <class S>
  requires std::same_as<S, std::string> || std::same_as<S, std::string_view> Key(const S& text)
      : text_(text) {}
  Key(const pf::Symbol& symbol) : text_(symbol.name) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// How a new condition joins the existing one.
enum class Joiner { And, Or };

// A predicate format text ("name == %@ AND row_order > %@") with the values of its placeholders.
// %@ stands for a value, %K for a key; keys written in the text are key paths as above.
class PredicateFormat {
 public:
  // (Texts only as const char* or std::string, so that a braced dictionary never reads as one.)
  explicit PredicateFormat(const char* text, pf::Array arguments = {})
      : text_(text ? text : ""), arguments_(std::move(arguments)) {}
  template <class S>
  requires std::same_as<S, std::string>
  explicit PredicateFormat(const S& text, pf::Array arguments = {})
      : text_(text), arguments_(std::move(arguments)) {}
  const std::string& text() const { return text_; }
  const pf::Array& arguments() const { return arguments_; }

 private:
  std::string text_;
  pf::Array arguments_;
};

// Parses a format; std::invalid_argument "Unable to parse the format string …" when it is not
// one this library reads.
ps::Predicate predicate_with_format(std::string_view text, const pf::Array& arguments = {});

class ZOQQuery;
class ZOQTargetedQuery;
class ZOQRelationshipQuery;
class AttributeWriters;
class ZOQPartialPredicate;

// Anything a condition can be given as besides a key: equalities by key, another query, a
// predicate, a format. Named-scope blocks answer one of these.
using Condition =
    std::variant<pf::Dictionary, std::shared_ptr<const ZOQQuery>, ps::Predicate, PredicateFormat>;

struct QueryOptions {
  std::optional<ps::Predicate> predicate;  // nothing: no condition
  std::optional<int64_t> limit;
  std::optional<int64_t> offset;
  std::vector<ps::SortDescriptor> sort_descriptors;
  // The key of the comparison merged in last, so that a following `and_()` or `or_()` without a
  // key compares it again.
  std::optional<std::string> saved_key;
};

// The second argument of `sort_by` in its record form.
struct SortOptions {
  pf::Value order = pf::Value::symbol("ascending");  // descending when its text starts "desc"
  bool case_insensitive = false;
};

class ZOQQuery : public ZOQObject {
 public:
  using Ptr = std::shared_ptr<ZOQQuery>;

  explicit ZOQQuery(QueryOptions options = {});

  const std::optional<ps::Predicate>& predicate() const { return options_.predicate; }
  const std::vector<ps::SortDescriptor>& sort_descriptors() const {
    return options_.sort_descriptors;
  }
  std::optional<int64_t> limit() const { return options_.limit; }
  std::optional<int64_t> offset() const { return options_.offset; }
  // A copy with that limit (or offset); nothing removes it.
  Ptr limit(std::optional<int64_t> n) const;
  Ptr offset(std::optional<int64_t> n) const;
  const QueryOptions& options() const { return options_; }

  // Conditions. `where` and `and_` join by AND, `or_` by OR; a key starts a comparison (a
  // partial predicate), no argument starts one on the key compared last (std::runtime_error
  // "Zero-argument 'and' and 'or' can only be used if there is a key in the preceding predicate"
  // when there is none). A dictionary's entries are equalities joined by AND; another query
  // brings its condition, its limit and offset when it has them, and its sort order after this
  // one's. A predicate may name the key that a following bare `and_()`/`or_()` compares.
  std::shared_ptr<ZOQPartialPredicate> where() const { return partial(Joiner::And); }
  std::shared_ptr<ZOQPartialPredicate> where(const Key& key) const {
    return partial(key, Joiner::And);
  }
  Ptr where(const pf::Dictionary& equalities) const { return merge(equalities, Joiner::And); }
  Ptr where(const ZOQQuery& query) const { return merge_query(query, Joiner::And); }
  Ptr where(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return merge_predicate(predicate, std::move(key), Joiner::And);
  }
  Ptr where(const PredicateFormat& format) const { return merge(format, Joiner::And); }

  std::shared_ptr<ZOQPartialPredicate> and_() const { return where(); }
  std::shared_ptr<ZOQPartialPredicate> and_(const Key& key) const { return where(key); }
  Ptr and_(const pf::Dictionary& equalities) const { return where(equalities); }
  Ptr and_(const ZOQQuery& query) const { return where(query); }
  Ptr and_(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return where(predicate, std::move(key));
  }
  Ptr and_(const PredicateFormat& format) const { return where(format); }

  std::shared_ptr<ZOQPartialPredicate> or_() const { return partial(Joiner::Or); }
  std::shared_ptr<ZOQPartialPredicate> or_(const Key& key) const {
    return partial(key, Joiner::Or);
  }
  Ptr or_(const pf::Dictionary& equalities) const { return merge(equalities, Joiner::Or); }
  Ptr or_(const ZOQQuery& query) const { return merge_query(query, Joiner::Or); }
  Ptr or_(const ps::Predicate& predicate, std::optional<std::string> key = std::nullopt) const {
    return merge_predicate(predicate, std::move(key), Joiner::Or);
  }
  Ptr or_(const PredicateFormat& format) const { return merge(format, Joiner::Or); }

  // Any condition kind, joined by the joiner (what scopes and the dynamic side use).
  Ptr merge(const Condition& condition, Joiner joiner) const;
  std::shared_ptr<ZOQPartialPredicate> partial(Joiner joiner) const;
  std::shared_ptr<ZOQPartialPredicate> partial(const Key& key, Joiner joiner) const;

  // One more sort descriptor at the end: the direction is descending when its text starts with
  // "desc" in any case (symbols `desc` and `descending`, texts "DESC"); anything else, nil
  // included, is ascending. A key path may cross to-one relationships.
  Ptr sort_by(const Key& key, const pf::Value& direction = {}) const;
  Ptr sort_by(const Key& key, const SortOptions& options) const;

  // A request carrying the condition, limit, offset and sort order; it names no entity.
  virtual ps::FetchRequest fetch_request() const;

  std::string description() const override;
  pf::ClassInfo& object_class() const override;

 protected:
  // A new query of the receiver's kind holding `options`. Every changed copy is made here.
  virtual Ptr clone(QueryOptions options) const;
  // The four carried values; the saved key is not among them.
  QueryOptions locals() const;

  Ptr merge_query(const ZOQQuery& query, Joiner joiner) const;
  Ptr merge_predicate(const ps::Predicate& predicate, std::optional<std::string> key,
                      Joiner joiner) const;
  Ptr joined(std::optional<ps::Predicate> condition, QueryOptions base, Joiner joiner) const;

  QueryOptions options_;
};

// A key waiting for its comparison. Each comparison makes one predicate on the key and merges it
// into the query it came from, by the operation it was made for, and answers the new query (of
// that query's kind). The value is handed over as it is; `options` are the comparison option
// bits (CaseInsensitive, DiacriticInsensitive).
class ZOQPartialPredicate : public ZOQObject {
 public:
  using Op = ps::Predicate::Op;

  ZOQPartialPredicate(std::string key, std::shared_ptr<const ZOQQuery> scope,
                      Joiner operation = Joiner::And);
  const std::string& key() const { return key_; }
  const std::shared_ptr<const ZOQQuery>& scope() const { return scope_; }
  Joiner operation() const { return operation_; }

  ZOQQuery::Ptr eq(const pf::Value& v, int options = 0) const {
    return make_scope(Op::Equal, v, options);
  }
  ZOQQuery::Ptr equal(const pf::Value& v, int options = 0) const { return eq(v, options); }
  ZOQQuery::Ptr ne(const pf::Value& v, int options = 0) const {
    return make_scope(Op::NotEqual, v, options);
  }
  ZOQQuery::Ptr not_equal(const pf::Value& v, int options = 0) const { return ne(v, options); }
  ZOQQuery::Ptr lt(const pf::Value& v, int options = 0) const {
    return make_scope(Op::Less, v, options);
  }
  ZOQQuery::Ptr less_than(const pf::Value& v, int options = 0) const { return lt(v, options); }
  ZOQQuery::Ptr le(const pf::Value& v, int options = 0) const {
    return make_scope(Op::LessEqual, v, options);
  }
  ZOQQuery::Ptr less_than_or_equal(const pf::Value& v, int options = 0) const {
    return le(v, options);
  }
  ZOQQuery::Ptr gt(const pf::Value& v, int options = 0) const {
    return make_scope(Op::Greater, v, options);
  }
  ZOQQuery::Ptr greater_than(const pf::Value& v, int options = 0) const { return gt(v, options); }
  ZOQQuery::Ptr ge(const pf::Value& v, int options = 0) const {
    return make_scope(Op::GreaterEqual, v, options);
  }
  ZOQQuery::Ptr greater_than_or_equal(const pf::Value& v, int options = 0) const {
    return ge(v, options);
  }
  // Text contains; on a to-many relationship, membership of an object.
  ZOQQuery::Ptr contains(const pf::Value& v, int options = 0) const {
    return make_scope(Op::Contains, v, options);
  }
  ZOQQuery::Ptr include(const pf::Value& v, int options = 0) const { return contains(v, options); }
  // A regular expression that must match the whole text.
  ZOQQuery::Ptr matches(const pf::Value& v, int options = 0) const {
    return make_scope(Op::Matches, v, options);
  }
  ZOQQuery::Ptr in(const pf::Value& list, int options = 0) const {
    return make_scope(Op::In, list, options);
  }
  ZOQQuery::Ptr begins_with(const pf::Value& v, int options = 0) const {
    return make_scope(Op::BeginsWith, v, options);
  }
  ZOQQuery::Ptr ends_with(const pf::Value& v, int options = 0) const {
    return make_scope(Op::EndsWith, v, options);
  }
  // Both bounds included.
  ZOQQuery::Ptr between(const pf::Value& low, const pf::Value& high) const {
    return make_scope(Op::Between, pf::Value(pf::Array{low, high}), 0);
  }

  ps::Predicate make_pred(Op op, const pf::Value& value, int options = 0) const;
  ZOQQuery::Ptr make_scope(Op op, const pf::Value& value, int options = 0) const;

  std::string description() const override { return "<ZOQ::ZOQPartialPredicate " + key_ + ">"; }
  pf::ClassInfo& object_class() const override;

 private:
  std::string key_;
  std::shared_ptr<const ZOQQuery> scope_;
  Joiner operation_;
};

// What a named scope stores: a query value whose condition and settings narrow the query the
// scope is sent to, or a block that makes the condition from the arguments of the call.
using ScopeBlock = std::function<Condition(const pf::Args&)>;
struct StoredScope {
  std::shared_ptr<const ZOQQuery> query;
  ScopeBlock block;
};

// A query value bound to one entity and, when given, one context.
class ZOQTargetedQuery : public ZOQQuery {
 public:
  using Ptr = std::shared_ptr<ZOQTargetedQuery>;

  // Without a target class, the class registered under the entity's class name, else
  // ZOQManagedObject. `model` keeps the entity description alive.
  ZOQTargetedQuery(const ps::EntityDescription& entity, const pf::ClassInfo* target_class = nullptr,
                   ps::ManagedObjectContextPtr context = nullptr, QueryOptions options = {},
                   std::shared_ptr<const ps::ManagedObjectModel> model = nullptr);

  const ps::EntityDescription& entity_description() const { return *entity_; }
  const ps::EntityDescription& entity() const { return *entity_; }
  const pf::ClassInfo* target_class() const { return target_class_; }
  const std::shared_ptr<const ps::ManagedObjectModel>& model() const { return model_; }
  // The context given to this very query, else the calling thread's current one, resolved anew
  // at each call; nothing when the thread has none.
  ps::ManagedObjectContextPtr context() const;
  // The same, or std::runtime_error "No context has been set.  Probably need to run zoq.setup".
  ps::ManagedObjectContextPtr require_context() const;

  // Runs a count request (no objects are read unless unsaved changes bear on the answer).
  virtual int64_t count() const;
  int64_t length() const { return count(); }
  int64_t size() const { return count(); }
  virtual std::vector<ps::ManagedObjectPtr> array() const;
  std::vector<ps::ManagedObjectPtr> to_a() const { return array(); }
  Ptr all() const { return std::static_pointer_cast<ZOQTargetedQuery>(self_ptr()); }
  // The first object (nothing when none); with n, a list of at most n objects.
  virtual ps::ManagedObjectPtr first() const;
  virtual std::vector<ps::ManagedObjectPtr> first(int64_t n) const;
  // The last objects in this query's order, read past an offset; nothing (an empty list) when no
  // object matches.
  virtual ps::ManagedObjectPtr last() const;
  virtual std::vector<ps::ManagedObjectPtr> last(int64_t n) const;
  // By position in this query's order, counted from 0: one object or nothing; with a length, a
  // list of at most that many.
  ps::ManagedObjectPtr at(int64_t index) const;
  std::vector<ps::ManagedObjectPtr> at(int64_t index, int64_t length) const;
  void each(const std::function<void(const ps::ManagedObjectPtr&)>& block) const;

  // The complete request: the entity, and the always-true condition when there is none.
  ps::FetchRequest fetch_request() const override;

  // A new object of the target class inserted into the context, each attribute assigned through
  // its writer in the record's order; nothing is saved. A key without a writer raises
  // pf::NoMethodError after the keys before it were assigned (the object stays inserted).
  virtual ps::ManagedObjectPtr new_(const pf::Dictionary& attributes = {}) const;
  ps::ManagedObjectPtr create(const pf::Dictionary& attributes = {}) const {
    return new_(attributes);
  }
  // The same for values the caller holds already: values[i] is assigned to the writers' i-th key,
  // with no record built. std::invalid_argument, before anything is inserted, when the numbers
  // of values and keys differ.
  virtual ps::ManagedObjectPtr new_with(const AttributeWriters& writers,
                                        std::span<const pf::Value> values) const;
  // The same query bound to the context; queries derived from it are not.
  Ptr in_context(ps::ManagedObjectContextPtr context) const;

  // Calculations: one aggregate of an attribute over exactly the objects this query fetches
  // (its condition, sort order, limit and offset), computed by the store without reading them
  // (ps::ManagedObjectContext::aggregate_for_fetch_request). The operation is one of the names
  // "sum", "average", "min" and "max"; any other is std::invalid_argument naming it, before
  // anything runs, and nothing of it reaches the store. An attribute the entity lacks is
  // std::invalid_argument "Cannot find attribute <name> while calculating <operation>", also
  // before any statement. The value has the attribute's type; where the store has none (the
  // average, least or greatest of nothing) the answer is the empty list. Store failures raise
  // "Error while fetching: …" as `count` does.
  pf::Value calculate(std::string_view operation, const Key& attribute) const;
  pf::Value calculate(ps::AggregateFunction function, const Key& attribute) const;
  pf::Value sum(const Key& attribute) const {
    return calculate(ps::AggregateFunction::Sum, attribute);
  }
  pf::Value average(const Key& attribute) const {
    return calculate(ps::AggregateFunction::Average, attribute);
  }
  pf::Value min(const Key& attribute) const {
    return calculate(ps::AggregateFunction::Min, attribute);
  }
  pf::Value minimum(const Key& attribute) const { return min(attribute); }
  pf::Value max(const Key& attribute) const {
    return calculate(ps::AggregateFunction::Max, attribute);
  }
  pf::Value maximum(const Key& attribute) const { return max(attribute); }

  // The query log: a table of the entity's attributes (name, type, default; every line 79
  // characters unless a value is longer than its column, which widens its row), then the dump
  // of every object the query fetches (ZOQManagedObject::log). Its text with `as_string`,
  // otherwise written to the process log as data.
  std::optional<std::string> log(bool as_string = false) const;

  // Named scopes of this query's entity: `scope` stores one (std::invalid_argument "You must
  // supply a query OR a block that returns a query to scope" without either); `named` narrows
  // this query by one, with the arguments for a block (pf::NoMethodError for a name that is no
  // scope of the entity or of the target class).
  StoredScope scope(const std::string& name, std::shared_ptr<const ZOQQuery> query,
                    ScopeBlock block = {}) const;
  StoredScope scope(const std::string& name, ScopeBlock block) const {
    return scope(name, nullptr, std::move(block));
  }
  Ptr named(std::string_view name, const pf::Args& arguments = {}) const;
  bool has_scope(std::string_view name) const;

  std::string description() const override;
  pf::ClassInfo& object_class() const override;

 protected:
  // Always a plain targeted query: derived queries keep the entity and target class but no
  // explicit context and none of a subclass's own state.
  ZOQQuery::Ptr clone(QueryOptions options) const override;
  std::shared_ptr<ZOQObject> self_ptr() const;

  const ps::EntityDescription* entity_;
  const pf::ClassInfo* target_class_;
  ps::ManagedObjectContextPtr context_;
  std::shared_ptr<const ps::ManagedObjectModel> model_;
};

// Named-scope tables: one per entity (scopes declared on a targeted query) and one per class
// (scopes declared by an entity class). Entries are replaced by a later declaration, never
// removed.
namespace scopes {
// A scope from its query or, failing that, its block; std::invalid_argument when it has neither.
StoredScope make(std::shared_ptr<const ZOQQuery> query, ScopeBlock block);
void store_for_entity(const std::string& entity, const std::string& name, StoredScope scope);
void store_for_class(const pf::ClassInfo& cls, const std::string& name, StoredScope scope);
// The entity's scope of that name, else the class's or an ancestor's.
std::optional<StoredScope> find(const std::string& entity, const pf::ClassInfo* cls,
                                std::string_view name);
}  // namespace scopes

// One managed object, held: `get` answers it, `destroy` deletes it from its own context (nothing
// is saved), and each relationship of its entity, to-one as well as to-many, answers a query
// restricted to the related objects: `relationship(name)`, or the relationship's name sent to
// the proxy by name (further arguments are ignored). `responds_to` answers for the proxy's own
// operations and for those names alike.
class ZOQObjectProxy : public ZOQObject {
 public:
  explicit ZOQObjectProxy(ps::ManagedObjectPtr object) : object_(std::move(object)) {}
  const ps::ManagedObjectPtr& get() const { return object_; }
  // pf::NoMethodError when the object belongs to no context (any more).
  void destroy() const;
  // A to-one relationship's query finds the related object through the inverse but refuses
  // `add`, `remove` and `remove_all`. pf::NoMethodError naming the name when the entity has no
  // such relationship; the query's own error when the relationship has no inverse.
  std::shared_ptr<ZOQRelationshipQuery> relationship(std::string_view name) const;
  // Whether the object's entity has a relationship of that name.
  bool has_relationship(std::string_view name) const;
  bool responds_to(std::string_view name) const override;
  std::string description() const override;
  pf::ClassInfo& object_class() const override;

 private:
  ps::ManagedObjectPtr object_;
};

// A list of managed objects as a query over exactly those objects of one entity. Counting and
// reading answer from the list itself, in its order and without the store (a listed object that
// was deleted meanwhile is still listed); `where`, `sort_by`, `limit`, `offset` and what is built
// on them (`at`, the calculations) give plain queries of the entity restricted to the listed
// objects, which the store answers: objects of another entity in the list are counted but never
// match. The proxy holds its objects. `new_` and `create` make objects that do not join the list.
class ZOQCollectionProxy : public ZOQTargetedQuery {
 public:
  // The entity's class is looked up by its class name (NameError when it names none).
  ZOQCollectionProxy(std::vector<ps::ManagedObjectPtr> objects,
                     const ps::EntityDescription& entity);
  const std::vector<ps::ManagedObjectPtr>& get() const { return objects_; }
  int64_t count() const override { return static_cast<int64_t>(objects_.size()); }
  std::vector<ps::ManagedObjectPtr> array() const override { return objects_; }
  ps::ManagedObjectPtr first() const override {
    return objects_.empty() ? nullptr : objects_.front();
  }
  ps::ManagedObjectPtr last() const override {
    return objects_.empty() ? nullptr : objects_.back();
  }
  // The first (last) n of the list in list order, all of it when it is shorter;
  // std::invalid_argument for a negative n.
  std::vector<ps::ManagedObjectPtr> first(int64_t n) const override;
  std::vector<ps::ManagedObjectPtr> last(int64_t n) const override;
  std::string description() const override;
  pf::ClassInfo& object_class() const override;

 private:
  std::vector<ps::ManagedObjectPtr> objects_;
};

}  // namespace ZOQ
