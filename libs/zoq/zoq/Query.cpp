/*
 * Builds immutable queries and runs them against the store: a change copies the current settings,
 * alters the copy and hands it to the virtual clone, which decides the kind of the result.
 * Conditions of different forms are first reduced to one predicate and then met in joined, the
 * single place where two conditions are combined. A comparison runs through a partial predicate,
 * which keeps the query it started from and merges the finished predicate back into it. Targeted
 * queries add an entity and turn the settings into a fetch request, resolving their context when
 * they run. Named scopes sit in process-wide tables behind one mutex, and the proxies at the end
 * wrap objects already held.
 */
#include "libs/zoq/zoq/Query.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <stdexcept>

#include "libs/zoq/Zoq.h"
#include "libs/zoq/zoq/Description.h"
#include "libs/zoq/zoq/ManagedObject.h"
#include "libs/zoq/zoq/Relationship.h"
#include "platform/foundation/Log.h"

namespace ZOQ {

namespace {

constexpr const char* kZeroArgument =
    "Zero-argument 'and' and 'or' can only be used if there is a key in the preceding predicate";
constexpr const char* kNoContext = "No context has been set.  Probably need to run zoq.setup";
constexpr const char* kScopeNeedsQuery =
    "You must supply a query OR a block that returns a query to scope";

// Gives some text for whatever value it gets: a value that is neither text nor nil falls back to
// its inspected form, so an unexpected sort direction is not an error here.
std::string direction_text(const pf::Value& v) {
  if (auto t = v.text()) return *t;
  if (v.is_nil()) return "";
  return v.inspect();
}

// The class table entry the library registers for its own classes.
pf::ClassInfo& registered(const char* name) {
  if (auto* cls = pf::ClassRegistry::find(name)) return *cls;
  // An unregistered name falls back to the general object class, so the reference returned is
  // valid even when the lookup finds nothing.
  return pf::ClassRegistry::object_class();
}

bool is_descending(const pf::Value& order) {
  // substr accepts a text shorter than four characters, the empty one included. "DESCENDING" is
  // cut to "DESC" and lowered to "desc", which matches; "de" stays "de" and counts as ascending.
  std::string head = direction_text(order).substr(0, 4);
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which a plain char outside ASCII can have.
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return head == "desc";
}

}  // namespace

// --- query value

ZOQQuery::ZOQQuery(QueryOptions options) : options_(std::move(options)) {}

// Starting point of the copying operations. The saved key is left out, so
// where("age")->gt(3)->limit(5) has no key for a bare and_() to compare again, and that call
// throws.
QueryOptions ZOQQuery::locals() const {
  QueryOptions out;
  out.sort_descriptors = sort_descriptors();
  out.predicate = predicate();
  out.limit = limit();
  out.offset = offset();
  return out;
}

// The base version makes a plain query. Operations that change a query must go through this
// virtual call rather than construct a ZOQQuery themselves, or a targeted query would lose its
// entity on the way.
ZOQQuery::Ptr ZOQQuery::clone(QueryOptions options) const {
  return std::make_shared<ZOQQuery>(std::move(options));
}

ZOQQuery::Ptr ZOQQuery::limit(std::optional<int64_t> n) const {
  QueryOptions next = locals();
  next.limit = n;
  return clone(std::move(next));
}

ZOQQuery::Ptr ZOQQuery::offset(std::optional<int64_t> n) const {
  QueryOptions next = locals();
  next.offset = n;
  return clone(std::move(next));
}

std::shared_ptr<ZOQPartialPredicate> ZOQQuery::partial(Joiner joiner) const {
  // The key is present only directly after a comparison, or after a predicate merged with an
  // explicit key. where("age")->gt(3)->and_()->lt(9) therefore compares "age" twice.
  if (!options_.saved_key) throw std::runtime_error(kZeroArgument);
  return partial(Key(*options_.saved_key), joiner);
}

// The partial predicate shares ownership of this query, so a chain of temporaries stays valid.
// This needs the query to be owned by a shared_ptr already; for one on the stack shared_from_this
// has nothing to share.
std::shared_ptr<ZOQPartialPredicate> ZOQQuery::partial(const Key& key, Joiner joiner) const {
  return std::make_shared<ZOQPartialPredicate>(
      key.text(), std::static_pointer_cast<const ZOQQuery>(shared_from_this()), joiner);
}

// The left side is always the receiver's own predicate, and whatever predicate base carries is
// overwritten. Joining nests to the left with no precedence between AND and OR: a, then and b,
// then or c gives (a AND b) OR c, while a, then or b, then and c gives (a OR b) AND c.
ZOQQuery::Ptr ZOQQuery::joined(std::optional<ps::Predicate> condition, QueryOptions base,
                               Joiner joiner) const {
  // A merge that brings no condition keeps the receiver's; compounds always have two members,
  // the existing condition first.
  if (options_.predicate && condition)
    base.predicate = joiner == Joiner::And
                         ? ps::Predicate::all_of({*options_.predicate, *condition})
                         : ps::Predicate::any_of({*options_.predicate, *condition});
  else
    base.predicate = condition ? condition : options_.predicate;
  return clone(std::move(base));
}

// Limit and offset are replaced, not combined: a receiver with limit 10 merged with a query of
// limit 20 gets 20, and one without a limit leaves the 10. The options start out empty, so neither
// side's saved key survives.
ZOQQuery::Ptr ZOQQuery::merge_query(const ZOQQuery& query, Joiner joiner) const {
  QueryOptions next;
  next.limit = query.limit() ? query.limit() : limit();
  next.offset = query.offset() ? query.offset() : offset();
  next.sort_descriptors = sort_descriptors();
  for (const auto& s : query.sort_descriptors())
    next.sort_descriptors.push_back(s);
  return joined(query.predicate(), std::move(next), joiner);
}

ZOQQuery::Ptr ZOQQuery::merge_predicate(const ps::Predicate& predicate,
                                        std::optional<std::string> key, Joiner joiner) const {
  QueryOptions next = locals();
  // Set after locals(), which drops the key. A comparison passes its key here; passing nothing
  // leaves a following bare and_() or or_() without one.
  next.saved_key = std::move(key);
  return joined(predicate, std::move(next), joiner);
}

ZOQQuery::Ptr ZOQQuery::merge(const Condition& condition, Joiner joiner) const {
  if (const auto* record = std::get_if<pf::Dictionary>(&condition)) {
    // Always joined among themselves by AND, whatever the joiner; the joiner only joins their
    // conjunction to this query's condition.
    Ptr running = std::make_shared<ZOQQuery>();
    // Each round starts from the query the previous round made, so the entries pile up as one AND
    // chain. {a: 1, b: 2} merged by Or into a query on c gives c OR (a = 1 AND b = 2).
    for (const auto& [key, value] : *record)
      running = running->where(Key(key))->eq(value);
    // An empty dictionary leaves running without a predicate, and joined then keeps the receiver's
    // condition unchanged.
    return joined(running->predicate(), locals(), joiner);
  }
  if (const auto* query = std::get_if<std::shared_ptr<const ZOQQuery>>(&condition)) {
    // A null query pointer counts as no condition: the answer is a copy with the same condition,
    // limit, offset and order.
    if (!*query) return joined(std::nullopt, locals(), joiner);
    return merge_query(**query, joiner);
  }
  if (const auto* predicate = std::get_if<ps::Predicate>(&condition))
    return merge_predicate(*predicate, std::nullopt, joiner);
  // The format is the one alternative left at this point, so std::get cannot throw. A new
  // alternative in Condition needs its own branch above this line.
  const auto& format = std::get<PredicateFormat>(condition);
  return merge_predicate(predicate_with_format(format.text(), format.arguments()), std::nullopt,
                         joiner);
}

ZOQQuery::Ptr ZOQQuery::sort_by(const Key& key, const pf::Value& direction) const {
  SortOptions options;
  options.order = direction;
  return sort_by(key, options);
}

// The new descriptor goes behind the existing ones, so the order of sort_by calls is the order of
// the descriptors in the request.
ZOQQuery::Ptr ZOQQuery::sort_by(const Key& key, const SortOptions& options) const {
  QueryOptions next = locals();
  next.sort_descriptors.push_back(
      ps::SortDescriptor{key.text(), !is_descending(options.order), options.case_insensitive});
  return clone(std::move(next));
}

// Copies only the settings that are present; for the others the request keeps its own defaults.
// The targeted override starts from this result and adds the entity.
ps::FetchRequest ZOQQuery::fetch_request() const {
  ps::FetchRequest request;
  if (predicate()) request.predicate = *predicate();
  if (limit()) request.fetch_limit = *limit();
  if (offset()) request.fetch_offset = *offset();
  if (!sort_descriptors().empty()) request.sort_descriptors = sort_descriptors();
  return request;
}

std::string ZOQQuery::description() const {
  return "<ZOQ::ZOQQuery " + (predicate() ? predicate()->format() : std::string("nil")) + ">";
}

pf::ClassInfo& ZOQQuery::object_class() const {
  return registered("ZOQ::ZOQQuery");
}

// --- partial predicate

ZOQPartialPredicate::ZOQPartialPredicate(std::string key, std::shared_ptr<const ZOQQuery> scope,
                                         Joiner operation)
    : key_(std::move(key)), scope_(std::move(scope)), operation_(operation) {}

ps::Predicate ZOQPartialPredicate::make_pred(Op op, const pf::Value& value, int options) const {
  return ps::Predicate::comparison(key_, op, value, options);
}

ZOQQuery::Ptr ZOQPartialPredicate::make_scope(Op op, const pf::Value& value, int options) const {
  const ps::Predicate predicate = make_pred(op, value, options);
  // The key goes along with the predicate so that the new query remembers it for a bare and_() or
  // or_(). The call ends in the scope's virtual clone, which is why a comparison begun on a
  // targeted query answers a targeted query.
  return operation_ == Joiner::And ? scope_->and_(predicate, key_) : scope_->or_(predicate, key_);
}

pf::ClassInfo& ZOQPartialPredicate::object_class() const {
  return registered("ZOQ::ZOQPartialPredicate");
}

// --- named scopes

namespace scopes {
namespace {
// Guards every access to tables(). The store functions and find take it; lookup does not.
std::mutex g_mutex;
// Keys: "entity:<name>" and "class:<name>".
std::map<std::string, std::map<std::string, StoredScope, std::less<>>, std::less<>>& tables() {
  // Allocated on first use and never freed, so no static destructor can take the tables away from
  // code that still runs at exit.
  static auto* t =
      new std::map<std::string, std::map<std::string, StoredScope, std::less<>>, std::less<>>;
  return *t;
}
// The caller must hold g_mutex. It is not recursive, so locking here as well would deadlock find.
// The result is a copy, which stays usable after the lock is released and the entry replaced.
std::optional<StoredScope> lookup(const std::string& table, std::string_view name) {
  auto it = tables().find(table);
  if (it == tables().end()) return std::nullopt;
  auto found = it->second.find(name);
  if (found == it->second.end()) return std::nullopt;
  return found->second;
}
}  // namespace

// Exactly one member of the result is set. When both are given the query wins and the block is
// dropped.
StoredScope make(std::shared_ptr<const ZOQQuery> query, ScopeBlock block) {
  StoredScope stored;
  if (query)
    stored.query = std::move(query);
  else if (block)
    stored.block = std::move(block);
  else
    throw std::invalid_argument(kScopeNeedsQuery);
  return stored;
}

void store_for_entity(const std::string& entity, const std::string& name, StoredScope scope) {
  std::lock_guard lock(g_mutex);
  // The prefix keeps an entity and a class of the same name in separate tables. The index
  // operators create a missing table or entry, and the assignment replaces an existing one.
  tables()["entity:" + entity][name] = std::move(scope);
}

void store_for_class(const pf::ClassInfo& cls, const std::string& name, StoredScope scope) {
  std::lock_guard lock(g_mutex);
  tables()["class:" + cls.name()][name] = std::move(scope);
}

// The entity's own table comes first, then the classes from cls upward, so a subclass's scope
// hides an ancestor's of the same name. A null cls searches the entity's table alone.
std::optional<StoredScope> find(const std::string& entity, const pf::ClassInfo* cls,
                                std::string_view name) {
  std::lock_guard lock(g_mutex);
  if (auto s = lookup("entity:" + entity, name)) return s;
  for (const pf::ClassInfo* c = cls; c; c = c->superclass())
    if (auto s = lookup("class:" + c->name(), name)) return s;
  return std::nullopt;
}
}  // namespace scopes

// --- targeted query

ZOQTargetedQuery::ZOQTargetedQuery(const ps::EntityDescription& entity,
                                   const pf::ClassInfo* target_class,
                                   ps::ManagedObjectContextPtr context, QueryOptions options,
                                   std::shared_ptr<const ps::ManagedObjectModel> model)
    : ZOQQuery(std::move(options)),
      entity_(&entity),
      target_class_(target_class),
      context_(std::move(context)),
      model_(std::move(model)) {
  // Two fallbacks in turn, so target_class_ is never null once construction is done. The entity is
  // held as a bare pointer: when no model is given, the caller must keep the description alive for
  // as long as the query and those derived from it.
  if (!target_class_) target_class_ = pf::ClassRegistry::find(entity.managed_object_class_name());
  if (!target_class_) target_class_ = &ZOQManagedObject::class_info();
}

// Passing a null context makes a derived query look up the current one when it runs. The model
// goes along because the copy holds the same bare entity pointer. Methods here static-cast the
// results of limit, offset, where and merge to ZOQTargetedQuery without a check, so an override
// must keep answering that type.
ZOQQuery::Ptr ZOQTargetedQuery::clone(QueryOptions options) const {
  return std::make_shared<ZOQTargetedQuery>(*entity_, target_class_, nullptr, std::move(options),
                                            model_);
}

// shared_from_this gives a pointer to const inside a const method. The cast removes the const but
// shares the same ownership, so all() answers this very object and not a copy.
std::shared_ptr<ZOQObject> ZOQTargetedQuery::self_ptr() const {
  return std::const_pointer_cast<ZOQObject>(
      std::static_pointer_cast<const ZOQObject>(shared_from_this()));
}

ps::ManagedObjectContextPtr ZOQTargetedQuery::context() const {
  if (context_) return context_;
  return ZOQ::zoq()->contexts()->current();
}

ps::ManagedObjectContextPtr ZOQTargetedQuery::require_context() const {
  auto ctx = context();
  if (!ctx) throw std::runtime_error(kNoContext);
  return ctx;
}

ps::FetchRequest ZOQTargetedQuery::fetch_request() const {
  ps::FetchRequest request = ZOQQuery::fetch_request();
  request.entity_name = entity_->name();
  // Tests the query's own predicate, so a condition set by the base version is left as it is.
  if (!predicate()) request.predicate = ps::Predicate::constant(true);
  return request;
}

int64_t ZOQTargetedQuery::count() const {
  // Checked ahead of the wrapper so that a missing context is reported by its own error, before
  // the store is involved.
  require_context();
  return with_error_object(int64_t(0), [&](ps::StoreError* error) {
    const auto n = require_context()->count_for_fetch_request(fetch_request(), error);
    // An absent count becomes 0.
    return n.value_or(0);
  });
}

std::vector<ps::ManagedObjectPtr> ZOQTargetedQuery::array() const {
  require_context();
  return with_error_object(std::vector<ps::ManagedObjectPtr>{}, [&](ps::StoreError* error) {
    auto found = require_context()->execute_fetch_request(fetch_request(), error);
    // The fetched list is moved out, not copied; an absent result becomes an empty list.
    return found ? std::move(*found) : std::vector<ps::ManagedObjectPtr>{};
  });
}

std::vector<ps::ManagedObjectPtr> ZOQTargetedQuery::first(int64_t n) const {
  return std::static_pointer_cast<ZOQTargetedQuery>(limit(n))->array();
}

ps::ManagedObjectPtr ZOQTargetedQuery::first() const {
  const auto list = first(1);
  return list.empty() ? nullptr : list.front();
}

std::vector<ps::ManagedObjectPtr> ZOQTargetedQuery::last(int64_t n) const {
  if (count() == 0) return {};
  // With 10 matches and n = 3 this starts at 7 and reads positions 7, 8 and 9. With n = 20 the
  // difference is -10, which max raises to 0, so the whole result is read.
  const int64_t from = std::max<int64_t>(0, count() - n);
  return std::static_pointer_cast<ZOQTargetedQuery>(
             std::static_pointer_cast<ZOQTargetedQuery>(offset(from))->limit(n))
      ->array();
}

ps::ManagedObjectPtr ZOQTargetedQuery::last() const {
  const auto list = last(1);
  return list.empty() ? nullptr : list.front();
}

// An offset followed by first(), which sets the limit to 1: at(4) skips four objects and reads the
// fifth. A position past the end gives an empty list and so a null pointer.
ps::ManagedObjectPtr ZOQTargetedQuery::at(int64_t index) const {
  return std::static_pointer_cast<ZOQTargetedQuery>(offset(index))->first();
}

std::vector<ps::ManagedObjectPtr> ZOQTargetedQuery::at(int64_t index, int64_t length) const {
  return std::static_pointer_cast<ZOQTargetedQuery>(
             std::static_pointer_cast<ZOQTargetedQuery>(offset(index))->limit(length))
      ->array();
}

void ZOQTargetedQuery::each(const std::function<void(const ps::ManagedObjectPtr&)>& block) const {
  // Walks a list returned by value, so the block may insert or delete objects without disturbing
  // the loop.
  for (const auto& o : array())
    block(o);
}

// Only the given attributes are assigned; the query's condition is not applied, so the new object
// need not match the query that made it.
ps::ManagedObjectPtr ZOQTargetedQuery::new_(const pf::Dictionary& attributes) const {
  // Objects exist only inside a context in this store, so there is nothing to make without one.
  const auto ctx = require_context();
  ps::ManagedObjectPtr object = ctx->insert_new_object(entity_->name());
  for (const auto& [key, value] : attributes)
    assign_attribute(*object, key, value);
  return object;
}

ps::ManagedObjectPtr ZOQTargetedQuery::new_with(const AttributeWriters& writers,
                                                std::span<const pf::Value> values) const {
  writers.require_count(values.size());  // before anything is inserted
  const auto ctx = require_context();
  ps::ManagedObjectPtr object = ctx->insert_new_object(entity_->name());
  writers.assign(*object, values);
  return object;
}

// Constructs the query directly because clone would drop the context. The saved key is dropped
// here too, since the options come from locals().
ZOQTargetedQuery::Ptr ZOQTargetedQuery::in_context(ps::ManagedObjectContextPtr context) const {
  return std::make_shared<ZOQTargetedQuery>(*entity_, target_class_, std::move(context), locals(),
                                            model_);
}

StoredScope ZOQTargetedQuery::scope(const std::string& name, std::shared_ptr<const ZOQQuery> query,
                                    ScopeBlock block) const {
  // Throws before anything is stored, so a failed declaration leaves an earlier scope of that name
  // in place.
  StoredScope stored = scopes::make(std::move(query), std::move(block));
  scopes::store_for_entity(entity_->name(), name, stored);
  return stored;
}

bool ZOQTargetedQuery::has_scope(std::string_view name) const {
  return scopes::find(entity_->name(), target_class_, name).has_value();
}

ZOQTargetedQuery::Ptr ZOQTargetedQuery::named(std::string_view name,
                                              const pf::Args& arguments) const {
  // The scope comes back as a copy with the lock already released, so a block called below may
  // look up or declare scopes itself without deadlocking.
  const auto stored = scopes::find(entity_->name(), target_class_, name);
  if (!stored) throw pf::NoMethodError(name, "an instance of ZOQ::ZOQTargetedQuery");
  // A stored query narrows by the rules of merge_query, so its limit and offset, where set,
  // replace this query's and its sort order comes after.
  if (stored->query) return std::static_pointer_cast<ZOQTargetedQuery>(where(*stored->query));
  return std::static_pointer_cast<ZOQTargetedQuery>(merge(stored->block(arguments), Joiner::And));
}

std::string ZOQTargetedQuery::description() const {
  return "<ZOQ::ZOQTargetedQuery " + entity_->name() + " " +
         (predicate() ? predicate()->format() : std::string("nil")) + ">";
}

pf::ClassInfo& ZOQTargetedQuery::object_class() const {
  return registered("ZOQ::ZOQTargetedQuery");
}

// --- calculations

namespace {
// The calculations the store computes, by the names callers give them. A name is only ever
// looked up here; what reaches the store is the function it stands for.
constexpr std::pair<std::string_view, ps::AggregateFunction> kCalculations[] = {
    {"sum", ps::AggregateFunction::Sum},
    {"average", ps::AggregateFunction::Average},
    {"min", ps::AggregateFunction::Min},
    {"max", ps::AggregateFunction::Max},
};
}  // namespace

pf::Value ZOQTargetedQuery::calculate(std::string_view operation, const Key& attribute) const {
  // Comes before the name lookup, so with neither a context nor a known name the caller sees the
  // context error.
  require_context();
  // The match is exact and case matters: "min" is found, while "Min" and "minimum" end in the
  // exception below.
  for (const auto& [name, function] : kCalculations)
    if (name == operation) return calculate(function, attribute);
  throw std::invalid_argument("Cannot calculate " + pf::Value(std::string(operation)).inspect() +
                              ": the calculations are sum, average, min and max");
}

pf::Value ZOQTargetedQuery::calculate(ps::AggregateFunction function, const Key& attribute) const {
  const auto ctx = require_context();
  // Checked against the entity before the request is built, so an unknown attribute never gets as
  // far as the store.
  if (!entity_->attribute(attribute.text()))
    throw std::invalid_argument("Cannot find attribute " + attribute.text() +
                                " while calculating " + ps::aggregate_function_name(function));
  const ps::FetchRequest request = fetch_request();
  const pf::Value none{pf::Array{}};
  // The fallback is wrapped in an optional so that its type agrees with what the lambda returns.
  const auto value = with_error_object(std::optional<pf::Value>(none), [&](ps::StoreError* error) {
    return ctx->aggregate_for_fetch_request(request, function, attribute.text(), error);
  });
  // A nil aggregate, such as the average over no objects, is turned into the empty list.
  return value->is_nil() ? none : *value;
}

// --- the query log

namespace {
// One line of the attribute table, its cells filled (never cut). Each line begins with the
// blank that ends the line before it.
std::string table_row(const std::string& name, const std::string& type,
                      const std::string& default_text) {
  // The widths must agree with the rule drawn in log. One blank and 21 characters put the first
  // bar in column 23, a blank and 20 more put the second in 45, and a blank and 30 more put the
  // third in 77.
  return " \n " + filled(name, 21) + "| " + filled(type, 20) + "| " + filled(default_text, 30) +
         "|";
}

std::string repeated(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}
}  // namespace

std::optional<std::string> ZOQTargetedQuery::log(bool as_string) const {
  // Its bars fall in the same columns as table_row's: 11 pairs fill 22 characters before the bar
  // in 23, ten pairs and a blank lead to 45, and fifteen pairs and a blank to 77.
  const std::string rule =
      " \n" + repeated("- ", 11) + "|" + repeated(" -", 10) + " |" + repeated(" -", 15) + " |";
  std::string text = "\n\n" + std::string(30, ' ') + "ATTRIBUTES";
  text += table_row("Name", "type", "default") + rule;
  for (const auto& a : entity_->attributes())
    text += table_row(a.name, ps::attribute_type_name(a.type), a.default_value.to_s());
  text += rule + "\n\n";
  // array() is virtual, so a collection proxy dumps its listed objects instead of fetching.
  for (const auto& object : array())
    text += dump_of(*object);
  if (as_string) return text;
  pf::Log::nslog(text);
  return std::nullopt;
}

// --- proxies

void ZOQObjectProxy::destroy() const {
  // A proxy holding no object and an object without a context end in the same error. After a
  // deletion the proxy still holds its pointer.
  auto ctx = object_ ? object_->managed_object_context() : nullptr;
  if (!ctx) throw pf::NoMethodError("deleteObject", "nil");
  ctx->delete_object(object_);
}

bool ZOQObjectProxy::has_relationship(std::string_view name) const {
  return object_ && object_->entity().relationship(name);
}

std::shared_ptr<ZOQRelationshipQuery> ZOQObjectProxy::relationship(std::string_view name) const {
  // A proxy without an object has no relationships, so it throws here too and the query below
  // never gets a null object.
  if (!has_relationship(name)) throw pf::NoMethodError(name, "an instance of ZOQ::ZOQObjectProxy");
  return std::make_shared<ZOQRelationshipQuery>(object_, std::string(name));
}

bool ZOQObjectProxy::responds_to(std::string_view name) const {
  return ZOQObject::responds_to(name) || has_relationship(name);
}

std::string ZOQObjectProxy::description() const {
  return "<ZOQ::ZOQObjectProxy " + (object_ ? object_->description() : std::string("nil")) + ">";
}

pf::ClassInfo& ZOQObjectProxy::object_class() const {
  return registered("ZOQ::ZOQObjectProxy");
}

namespace {
QueryOptions restricted_to(const std::vector<ps::ManagedObjectPtr>& objects) {
  std::vector<ps::ManagedObjectID> ids;
  ids.reserve(objects.size());
  // Null entries are skipped because they have no id to match, though the proxy's list still holds
  // and counts them.
  for (const auto& o : objects)
    if (o) ids.push_back(o->object_id());
  QueryOptions options;
  options.predicate = ps::Predicate::membership(ids);
  return options;
}

// The model the entity belongs to, taken from a listed object of it, so that the queries the
// proxy gives keep the entity alive.
std::shared_ptr<const ps::ManagedObjectModel> model_of(
    const std::vector<ps::ManagedObjectPtr>& objects, const ps::EntityDescription& entity) {
  // Compares the address of the description, not the name, so the model returned is the one that
  // owns this very entity. With no such object in the list the answer is null, and the caller has
  // to keep the entity alive.
  for (const auto& o : objects)
    if (o && &o->entity() == &entity) return o->object_id().shared_node()->model;
  return nullptr;
}
}  // namespace

// The base is initialised before objects_, so restricted_to and model_of still read the full list;
// the parameter is moved from only afterwards.
ZOQCollectionProxy::ZOQCollectionProxy(std::vector<ps::ManagedObjectPtr> objects,
                                       const ps::EntityDescription& entity)
    : ZOQTargetedQuery(entity, &constantize(entity.managed_object_class_name()), nullptr,
                       restricted_to(objects), model_of(objects, entity)),
      objects_(std::move(objects)) {}

std::vector<ps::ManagedObjectPtr> ZOQCollectionProxy::first(int64_t n) const {
  // Needed because min would let a negative n through and place the end before the beginning.
  if (n < 0) throw std::invalid_argument("negative array size");
  // Capped at the list's size so the iterator cannot pass the end: of 3 objects, n = 5 takes all 3
  // and n = 2 the first two.
  const auto end = objects_.begin() + std::min<int64_t>(n, count());
  return {objects_.begin(), end};
}

std::vector<ps::ManagedObjectPtr> ZOQCollectionProxy::last(int64_t n) const {
  if (n < 0) throw std::invalid_argument("negative array size");
  // Counts back from the end, so of 3 objects n = 2 gives the second and third, still in list
  // order.
  const auto begin = objects_.end() - std::min<int64_t>(n, count());
  return {begin, objects_.end()};
}

std::string ZOQCollectionProxy::description() const {
  return "<ZOQ::ZOQCollectionProxy " + entity_->name() + " (" + std::to_string(objects_.size()) +
         " objects)>";
}

pf::ClassInfo& ZOQCollectionProxy::object_class() const {
  return registered("ZOQ::ZOQCollectionProxy");
}

}  // namespace ZOQ
