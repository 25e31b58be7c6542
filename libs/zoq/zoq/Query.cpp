#include "libs/zoq/zoq/Query.h"

#include <stdexcept>

#include "libs/zoq/Zoq.h"

namespace ZOQ {

std::shared_ptr<ZOQQuery> ZOQQuery::copy_with(QueryOptions options) const {
  return std::make_shared<ZOQQuery>(std::move(options));
}

std::shared_ptr<ZOQQuery> ZOQQuery::where(const ps::Predicate& condition, bool joined_by_or) const {
  QueryOptions next = options_;
  if (options_.predicate.is_true_constant())
    next.predicate = condition;
  else if (joined_by_or)
    next.predicate = ps::Predicate::any_of({options_.predicate, condition});
  else
    next.predicate = ps::Predicate::all_of({options_.predicate, condition});
  return copy_with(std::move(next));
}

std::string ZOQQuery::description() const {
  return "<ZOQ::ZOQQuery " + options_.predicate.format() + ">";
}

ZOQTargetedQuery::ZOQTargetedQuery(const ps::EntityDescription& entity,
                                   const pf::ClassInfo* target_class,
                                   ps::ManagedObjectContextPtr context, QueryOptions options)
    : ZOQQuery(std::move(options)),
      entity_(&entity),
      target_class_(target_class),
      context_(std::move(context)) {}

std::shared_ptr<ZOQQuery> ZOQTargetedQuery::copy_with(QueryOptions options) const {
  return std::make_shared<ZOQTargetedQuery>(*entity_, target_class_, context_, std::move(options));
}

ps::ManagedObjectContextPtr ZOQTargetedQuery::context() const {
  if (context_) return context_;
  auto current = ZOQ::zoq()->contexts()->current();
  if (!current)
    throw std::runtime_error("No context has been set.  Probably need to run zoq.setup");
  return current;
}

ps::FetchRequest ZOQTargetedQuery::fetch_request() const {
  ps::FetchRequest request;
  request.entity_name = entity_->name();
  request.predicate = options_.predicate;
  request.sort_descriptors = options_.sort_descriptors;
  request.fetch_limit = options_.limit.value_or(0);
  request.fetch_offset = options_.offset.value_or(0);
  return request;
}

int64_t ZOQTargetedQuery::count() const {
  const auto ctx = context();
  const auto request = fetch_request();
  const auto n = with_error_object(std::optional<int64_t>(0), [&](ps::StoreError* error) {
    return ctx->count_for_fetch_request(request, error);
  });
  return n.value_or(0);
}

std::string ZOQTargetedQuery::description() const {
  return "<ZOQ::ZOQTargetedQuery " + entity_->name() + " " + options_.predicate.format() + ">";
}

std::shared_ptr<ZOQQuery> ZOQPartialPredicate::with(ps::Predicate::Op op,
                                                    const pf::Value& value) const {
  return query_->where(ps::Predicate::comparison(key_, op, value), or_);
}

void ZOQObjectProxy::destroy() const {
  if (auto ctx = object_->managed_object_context()) ctx->delete_object(object_);
}

std::shared_ptr<ZOQTargetedQuery> ZOQObjectProxy::relationship(const std::string& name) const {
  const auto* r = object_->entity().relationship(name);
  if (!r || !r->to_many)
    throw std::invalid_argument(object_->entity().name() + " has no to-many relationship '" + name +
                                "'");
  QueryOptions options;
  options.predicate =
      ps::Predicate::comparison(r->inverse->name, ps::Predicate::Op::Equal, pf::Value(object_));
  return std::make_shared<ZOQTargetedQuery>(
      *r->destination, pf::ClassRegistry::find(r->destination->managed_object_class_name()),
      object_->managed_object_context(), std::move(options));
}

std::string ZOQObjectProxy::description() const {
  return "<ZOQ::ZOQObjectProxy " + object_->description() + ">";
}

namespace {
QueryOptions restricted_to(const std::vector<ps::ManagedObjectPtr>& objects) {
  pf::Array list;
  for (const auto& o : objects)
    list.push_back(pf::Value(o));
  QueryOptions options;
  options.predicate =
      ps::Predicate::comparison("self", ps::Predicate::Op::In, pf::Value(std::move(list)));
  return options;
}
}  // namespace

ZOQCollectionProxy::ZOQCollectionProxy(std::vector<ps::ManagedObjectPtr> objects,
                                       const ps::EntityDescription& entity)
    : ZOQTargetedQuery(entity, pf::ClassRegistry::find(entity.managed_object_class_name()), nullptr,
                       restricted_to(objects)),
      objects_(std::move(objects)) {}

ps::ManagedObjectPtr ZOQCollectionProxy::get(size_t index) const {
  return index < objects_.size() ? objects_[index] : nullptr;
}

}  // namespace ZOQ
