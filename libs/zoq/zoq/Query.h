#pragma once
// The least of the query side that the entry point and the model report need: query values,
// queries bound to an entity, partial predicates and the object and collection proxies. The
// query layer builds on these classes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/zoq/zoq/Object.h"
#include "platform/foundation/Object.h"
#include "platform/store/Context.h"
#include "platform/store/Predicate.h"

namespace ZOQ {

struct QueryOptions {
  ps::Predicate predicate;
  std::optional<int64_t> limit;
  std::optional<int64_t> offset;
  std::vector<ps::SortDescriptor> sort_descriptors;
  std::optional<std::string> saved_key;
};

// A query value: a condition, limit, offset and sort order. Every operation answers a changed
// copy.
class ZOQQuery : public ZOQObject {
 public:
  explicit ZOQQuery(QueryOptions options = {}) : options_(std::move(options)) {}
  const QueryOptions& options() const { return options_; }
  // A copy whose condition is this one's joined with `condition` by and (or by or).
  std::shared_ptr<ZOQQuery> where(const ps::Predicate& condition, bool joined_by_or = false) const;
  std::string description() const override;

 protected:
  virtual std::shared_ptr<ZOQQuery> copy_with(QueryOptions options) const;
  QueryOptions options_;
};

// A query bound to one entity and, when given, one context.
class ZOQTargetedQuery : public ZOQQuery {
 public:
  ZOQTargetedQuery(const ps::EntityDescription& entity, const pf::ClassInfo* target_class,
                   ps::ManagedObjectContextPtr context = nullptr, QueryOptions options = {});

  const ps::EntityDescription& entity() const { return *entity_; }
  const pf::ClassInfo* target_class() const { return target_class_; }
  // The context given, or the calling thread's current one; throws "No context has been set.
  // Probably need to run zoq.setup" when there is none.
  ps::ManagedObjectContextPtr context() const;
  ps::FetchRequest fetch_request() const;
  virtual int64_t count() const;
  std::string description() const override;

 protected:
  std::shared_ptr<ZOQQuery> copy_with(QueryOptions options) const override;
  const ps::EntityDescription* entity_;
  const pf::ClassInfo* target_class_;
  ps::ManagedObjectContextPtr context_;
  std::shared_ptr<const ps::ManagedObjectModel> model_;  // keeps `entity_` alive
};

// A key waiting for its comparison; the comparison answers the extended query.
class ZOQPartialPredicate : public ZOQObject {
 public:
  ZOQPartialPredicate(std::string key, std::shared_ptr<ZOQQuery> query, bool joined_by_or = false)
      : key_(std::move(key)), query_(std::move(query)), or_(joined_by_or) {}
  const std::string& key() const { return key_; }
  const std::shared_ptr<ZOQQuery>& query() const { return query_; }

  std::shared_ptr<ZOQQuery> eq(const pf::Value& v) const {
    return with(ps::Predicate::Op::Equal, v);
  }
  std::shared_ptr<ZOQQuery> ne(const pf::Value& v) const {
    return with(ps::Predicate::Op::NotEqual, v);
  }
  std::shared_ptr<ZOQQuery> lt(const pf::Value& v) const {
    return with(ps::Predicate::Op::Less, v);
  }
  std::shared_ptr<ZOQQuery> le(const pf::Value& v) const {
    return with(ps::Predicate::Op::LessEqual, v);
  }
  std::shared_ptr<ZOQQuery> gt(const pf::Value& v) const {
    return with(ps::Predicate::Op::Greater, v);
  }
  std::shared_ptr<ZOQQuery> ge(const pf::Value& v) const {
    return with(ps::Predicate::Op::GreaterEqual, v);
  }
  std::shared_ptr<ZOQQuery> contains(const pf::Value& v) const {
    return with(ps::Predicate::Op::Contains, v);
  }
  std::shared_ptr<ZOQQuery> matches(const pf::Value& v) const {
    return with(ps::Predicate::Op::Matches, v);
  }
  std::shared_ptr<ZOQQuery> in(const pf::Value& v) const { return with(ps::Predicate::Op::In, v); }
  std::shared_ptr<ZOQQuery> begins_with(const pf::Value& v) const {
    return with(ps::Predicate::Op::BeginsWith, v);
  }
  std::shared_ptr<ZOQQuery> ends_with(const pf::Value& v) const {
    return with(ps::Predicate::Op::EndsWith, v);
  }
  std::shared_ptr<ZOQQuery> between(const pf::Value& low, const pf::Value& high) const {
    return with(ps::Predicate::Op::Between, pf::Value(pf::Array{low, high}));
  }
  std::string description() const override { return "<ZOQ::ZOQPartialPredicate " + key_ + ">"; }

 private:
  std::shared_ptr<ZOQQuery> with(ps::Predicate::Op op, const pf::Value& value) const;
  std::string key_;
  std::shared_ptr<ZOQQuery> query_;
  bool or_;
};

// One managed object: `get` answers it, `destroy` deletes it from its context, and its to-many
// relationships answer queries restricted to its related objects.
class ZOQObjectProxy : public ZOQObject {
 public:
  explicit ZOQObjectProxy(ps::ManagedObjectPtr object) : object_(std::move(object)) {}
  const ps::ManagedObjectPtr& get() const { return object_; }
  void destroy() const;
  std::shared_ptr<ZOQTargetedQuery> relationship(const std::string& name) const;
  std::string description() const override;

 private:
  ps::ManagedObjectPtr object_;
};

// A query over exactly the given objects of one entity; counts and lists answer from the list.
class ZOQCollectionProxy : public ZOQTargetedQuery {
 public:
  ZOQCollectionProxy(std::vector<ps::ManagedObjectPtr> objects,
                     const ps::EntityDescription& entity);
  int64_t count() const override { return static_cast<int64_t>(objects_.size()); }
  const std::vector<ps::ManagedObjectPtr>& array() const { return objects_; }
  ps::ManagedObjectPtr get(size_t index) const;
  ps::ManagedObjectPtr first() const { return objects_.empty() ? nullptr : objects_.front(); }
  ps::ManagedObjectPtr last() const { return objects_.empty() ? nullptr : objects_.back(); }

 private:
  std::vector<ps::ManagedObjectPtr> objects_;
};

}  // namespace ZOQ
