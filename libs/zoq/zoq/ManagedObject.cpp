/*
 * Assigns, reads, deletes and dumps managed objects, and keeps one query per entity class.
 * Assigning by name tries a "key=" operation of the object's class first and the entity's own
 * property second. AttributeWriters and ObjectMaker do the same for many objects while remembering
 * what they looked up; version numbers of the class tables tell them when a remembered answer no
 * longer holds. Class queries are made on first use and stay in a map under a mutex until
 * forget_class_queries empties it.
 */
#include "libs/zoq/zoq/ManagedObject.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "libs/zoq/Zoq.h"
#include "libs/zoq/zoq/Description.h"
#include "libs/zoq/zoq/Entity.h"
#include "platform/foundation/Log.h"

namespace ZOQ {

namespace {

std::string writer_name(std::string_view key) {
  return std::string(key) + "=";
}

// Nil gives an empty list, so assigning nil to a to-many relationship removes its members. The
// whole value is checked before the caller changes anything: a wrong element throws with the
// relationship untouched.
std::vector<ps::ManagedObjectPtr> objects_in(const pf::Value& value, const std::string& name) {
  std::vector<ps::ManagedObjectPtr> out;
  if (value.is_nil()) return out;
  if (!value.is_array())
    throw std::invalid_argument("the to-many relationship '" + name + "' takes a list of objects");
  for (const auto& v : value.as_array()) {
    auto o = v.object_as<ps::ManagedObject>();
    if (!o)
      throw std::invalid_argument("the to-many relationship '" + name + "' takes only objects");
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

// Looks in the same two places, in the same order, as assign_attribute, so update can refuse an
// unknown key with its own error before trying to assign it.
bool has_writer(const ps::ManagedObject& object, std::string_view key) {
  if (object.object_class().has_instance_method(writer_name(key))) return true;
  return object.entity().attribute(key) || object.entity().relationship(key);
}

namespace {

// The part of assigning that the entity decides: an attribute, a to-one relationship, or the
// members of a to-many relationship. pf::NoMethodError naming the writer for anything else.
void assign_to_property(ps::ManagedObject& object, std::string_view key, const pf::Value& value,
                        const pf::ClassInfo& cls) {
  const auto& entity = object.entity();
  if (entity.attribute(key)) {
    object.set_value(key, value);
    return;
  }
  if (const auto* r = entity.relationship(key)) {
    if (!r->to_many) {
      object.set_value(key, value);
      return;
    }
    const auto wanted = objects_in(value, r->name);
    // Unwanted members go first, then the wanted ones are added. With members A and B and the
    // value [B, C], A is removed, and B and C are both passed to add_to_many.
    for (const auto& member : object.to_many(key))
      if (std::find(wanted.begin(), wanted.end(), member) == wanted.end())
        object.remove_from_many(key, member);
    for (const auto& w : wanted)
      object.add_to_many(key, w);
    return;
  }
  throw pf::NoMethodError(writer_name(key), "an instance of " + cls.name());
}

}  // namespace

// A class operation wins even when the entity has an attribute of the same name; the entity's
// property is then not set from here.
void assign_attribute(ps::ManagedObject& object, std::string_view key, const pf::Value& value) {
  pf::ClassInfo& cls = object.object_class();
  if (auto op = cls.instance_method(writer_name(key))) {
    (*op)(object, {value}, {});
    return;
  }
  assign_to_property(object, key, value, cls);
}

AttributeWriters::AttributeWriters(std::initializer_list<std::string_view> keys) {
  for (const auto key : keys)
    keys_.emplace_back(key);
}

// Remembers the answer for one class at a time, together with the operations version it was found
// under. Another class or a newer version makes it look through the keys again.
bool AttributeWriters::has_class_writers(const pf::ClassInfo& cls) const {
  // Read before the tables: an operation added meanwhile moves the number past this one.
  const uint64_t version = pf::ClassInfo::instance_operations_version();
  {
    std::lock_guard lock(mutex_);
    if (class_ == &cls && version_ == version) return class_writers_;
  }
  // The lookup runs without the mutex, so two threads may both do it; the one finishing last
  // leaves its answer.
  bool found = false;
  for (const auto& key : keys_)
    found = found || cls.has_instance_method(writer_name(key));
  std::lock_guard lock(mutex_);
  class_ = &cls;
  version_ = version;
  class_writers_ = found;
  return found;
}

void AttributeWriters::require_count(size_t values) const {
  if (values != keys_.size())
    throw std::invalid_argument("AttributeWriters: " + std::to_string(values) + " values for " +
                                std::to_string(keys_.size()) + " keys");
}

// Gives false when a key is no attribute of the entity, for example a relationship, and then
// leaves the caller's indexes as they were. The span must have room for one index per key.
bool AttributeWriters::attribute_indexes(const ps::EntityDescription& entity,
                                         std::span<size_t> indexes) const {
  const auto& attributes = entity.attributes();
  // The remembered indexes don't say which entity they came from, so they are proved by name. For
  // the keys name and row_order, a remembered {0, 2} holds only if attributes 0 and 2 of this
  // entity bear those names.
  auto holds = [&](const std::vector<size_t>& known) {
    if (known.size() != keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i)
      if (known[i] >= attributes.size() || attributes[known[i]].name != keys_[i]) return false;
    return true;
  };
  {
    std::lock_guard lock(mutex_);
    if (holds(attribute_indexes_)) {
      std::copy(attribute_indexes_.begin(), attribute_indexes_.end(), indexes.begin());
      return true;
    }
  }
  std::vector<size_t> found;
  for (const auto& key : keys_) {
    const auto* a = entity.attribute(key);
    if (!a) return false;
    found.push_back(a->index);
  }
  std::copy(found.begin(), found.end(), indexes.begin());
  std::lock_guard lock(mutex_);
  attribute_indexes_ = std::move(found);
  return true;
}

void AttributeWriters::assign(ps::ManagedObject& object, std::span<const pf::Value> values) const {
  require_count(values.size());
  const pf::ClassInfo& cls = object.object_class();
  if (has_class_writers(cls)) {
    for (size_t i = 0; i < keys_.size(); ++i)
      assign_attribute(object, keys_[i], values[i]);
    return;
  }
  // Attributes alone (the usual case): set at once by their indexes, without a lookup by name
  // and a lock for each.
  constexpr size_t kAtOnce = 16;
  size_t indexes[kAtOnce];
  // The size test must come first: it keeps the span inside the 16-element array. With 17 keys the
  // values are assigned one by one.
  if (keys_.size() <= kAtOnce &&
      attribute_indexes(object.entity(), std::span<size_t>(indexes, keys_.size()))) {
    object.set_attribute_values(std::span<const size_t>(indexes, keys_.size()), values);
    return;
  }
  // Reached with a relationship or an unknown name among the keys, or with too many keys. An
  // unknown name throws after the values before it have been assigned.
  for (size_t i = 0; i < keys_.size(); ++i)
    assign_to_property(object, keys_[i], values[i], cls);
}

// The query is bound to the context found now, so every later object goes into that context,
// whichever one is current when make is called.
ObjectMaker::ObjectMaker(const std::shared_ptr<ZOQTargetedQuery>& class_query,
                         const AttributeWriters& writers,
                         std::initializer_list<std::string_view> to_ones)
    : query_(class_query->in_context(class_query->require_context())),
      context_(query_->require_context()),
      entity_(&query_->entity_description()),
      writers_(writers) {
  for (const auto name : to_ones) {
    const auto* r = entity_->relationship(name);
    if (!r || r->to_many)
      throw std::invalid_argument("ObjectMaker: " + std::string(name) +
                                  " is no to-one relationship of " + entity_->name());
    to_one_names_.emplace_back(name);
    to_ones_.push_back(r);
  }
  // Sized here because attribute_indexes copies into this storage and doesn't grow it.
  indexes_.resize(writers.keys().size());
}

ps::ManagedObjectPtr ObjectMaker::make(std::span<const pf::Value> values,
                                       std::span<ps::ManagedObject* const> destinations) {
  writers_.require_count(values.size());
  if (destinations.size() != to_ones_.size())
    throw std::invalid_argument("ObjectMaker: " + std::to_string(destinations.size()) +
                                " objects for " + std::to_string(to_ones_.size()) +
                                " relationships");
  // The remembered indexes serve only while both version numbers are unchanged. After a class is
  // registered or an operation is added, the next object goes through make_one_by_one, which
  // decides afresh.
  if (at_once_ && operations_version_ == pf::ClassInfo::instance_operations_version() &&
      classes_version_ == ps::ManagedObject::classes_version())
    return context_->insert_new_object(*entity_, {indexes_, values, to_ones_, destinations});
  return make_one_by_one(values, destinations);
}

ps::ManagedObjectPtr ObjectMaker::make_one_by_one(
    std::span<const pf::Value> values, std::span<ps::ManagedObject* const> destinations) {
  // Read before the object is made: a change meanwhile leaves them behind.
  const uint64_t operations = pf::ClassInfo::instance_operations_version();
  const uint64_t classes = ps::ManagedObject::classes_version();
  // Switched off before anything can throw, so a failed attempt leaves the quick way closed.
  at_once_ = false;
  ps::ManagedObjectPtr object = query_->new_with(writers_, values);
  for (size_t i = 0; i < to_ones_.size(); ++i) {
    // A null destination is passed on as a null reference; it isn't skipped.
    ps::ManagedObjectPtr destination =
        destinations[i]
            ? std::static_pointer_cast<ps::ManagedObject>(destinations[i]->shared_from_this())
            : nullptr;
    object->set_to_one(to_one_names_[i], destination);
  }
  // The store makes the next objects of the entity of the same class while no class is
  // registered with it, and the class has the same operations while none is added.
  if (&object->entity() == entity_ && !writers_.has_class_writers(object->object_class()) &&
      writers_.attribute_indexes(*entity_, indexes_)) {
    at_once_ = true;
    operations_version_ = operations;
    classes_version_ = classes;
  }
  return object;
}

// A name that is one of these words, or starts with one followed by an underscore, stays as it is:
// "has_children" is kept, while "island" becomes "is_island".
std::string boolean_reader_name(std::string_view attribute) {
  static const char* const kWords[] = {"is",       "has",      "can",     "should", "needs",
                                       "was",      "did",      "does",    "will",   "exists",
                                       "includes", "contains", "responds"};
  for (const char* w : kWords) {
    const std::string_view word(w);
    if (attribute == word ||
        (attribute.size() > word.size() && attribute.substr(0, word.size()) == word &&
         attribute[word.size()] == '_'))
      return std::string(attribute);
  }
  return "is_" + std::string(attribute);
}

// --- the base class

pf::ClassInfo& ZOQManagedObject::class_info() {
  static pf::ClassInfo& info =
      pf::ClassRegistry::define("ZOQManagedObject", &managed_object_class());
  return info;
}

// Each key is checked just before its own assignment, so an unknown key throws with the entries
// before it already assigned.
const pf::Dictionary& ZOQManagedObject::update(const pf::Dictionary& values) {
  for (const auto& [key, value] : values) {
    if (!has_writer(*this, key))
      throw UnknownAttributeError(object_class().name() + " does not respond to `" + key + "=`");
    assign_attribute(*this, key, value);
  }
  return values;
}

// Anything but a dictionary changes nothing and answers nil.
pf::Value ZOQManagedObject::update(const pf::Value& values) {
  if (!values.is_dictionary()) return {};
  update(values.as_dictionary());
  return values;
}

void ZOQManagedObject::destroy() {
  auto ctx = managed_object_context();
  if (!ctx) throw pf::NoMethodError("deleteObject", "nil");
  ctx->delete_object(self());
}

pf::Dictionary ZOQManagedObject::attributes() const {
  pf::Dictionary out;
  for (const auto& a : entity().attributes())
    out.set(a.name, value(a.name));
  return out;
}

std::vector<std::string> ZOQManagedObject::attribute_names() const {
  std::vector<std::string> out;
  for (const auto& a : entity().attributes())
    out.push_back(a.name);
  return out;
}

// Only an attribute of Boolean type is accepted; any other name throws, naming the reader, so
// "alias" is reported as "is_alias". A stored number counts as true only when it is 1; nil gives
// false.
bool ZOQManagedObject::boolean(std::string_view attribute) const {
  const auto* a = entity().attribute(attribute);
  if (!a || a->type != ps::AttributeType::Boolean)
    throw pf::NoMethodError(boolean_reader_name(attribute),
                            "an instance of " + object_class().name());
  const pf::Value v = value(attribute);
  if (v.is_bool()) return v.as_bool();
  return v.is_number() && v.as_number() == 1;
}

bool ZOQManagedObject::is_ordered_set(std::string_view relationship) const {
  if (!entity().relationship(relationship)) throw pf::NoMethodError("isOrdered", "nil");
  return false;
}

RelationshipSet<> ZOQManagedObject::set_to_extend(std::string_view relationship) {
  // Called only for its exception: an unknown relationship fails here and not later, when the set
  // is used.
  is_ordered_set(relationship);
  return RelationshipSet<>(self(), std::string(relationship));
}

std::string ZOQManagedObject::oid() const {
  return oid_of(*this);
}

std::optional<std::string> ZOQManagedObject::log(bool as_string) const {
  std::string text = dump_of(*this);
  if (as_string) return text;
  pf::Log::nslog(text);
  return std::nullopt;
}

std::string ZOQManagedObject::pelizo(const Pelizo::Options& options) const {
  std::string identity = oid();
  // The identity comes in display form, between double quotes, which are dropped before colouring.
  std::erase(identity, '"');
  return "OID: " + Pelizo::colorize(pf::Value(identity), options.force_color) + "\n" +
         Pelizo::l_hash(attributes(), options);
}

std::shared_ptr<ZOQObject> ZOQManagedObject::instance_zoq(const pf::Value& value) {
  if (!value.truthy()) return std::make_shared<ZOQObjectProxy>(self());
  return ZOQ::zoq(value);
}

// The typed readers don't convert: a number read as text gives nothing, just as nil does, so
// callers can't tell the two apart.
std::optional<std::string> ZOQManagedObject::text(std::string_view key) const {
  const pf::Value v = value(key);
  if (v.is_string()) return v.as_string();
  return std::nullopt;
}

std::optional<int64_t> ZOQManagedObject::integer(std::string_view key) const {
  const pf::Value v = value(key);
  if (v.is_integer()) return v.as_integer();
  return std::nullopt;
}

std::optional<double> ZOQManagedObject::number(std::string_view key) const {
  const pf::Value v = value(key);
  if (v.is_number()) return v.as_number();
  return std::nullopt;
}

std::optional<pf::Date> ZOQManagedObject::date(std::string_view key) const {
  const pf::Value v = value(key);
  if (v.is_date()) return v.as_date();
  return std::nullopt;
}

std::optional<pf::Data> ZOQManagedObject::data(std::string_view key) const {
  const pf::Value v = value(key);
  if (v.is_data()) return v.as_data();
  return std::nullopt;
}

ps::ManagedObjectPtr ZOQManagedObject::to_one_object(std::string_view name) const {
  return to_one(name);
}

// --- class-level queries and scopes

namespace {
std::mutex g_class_queries_mutex;
// Allocated once and not destroyed, so it remains usable while other statics are torn down at
// exit. Use the reference only while holding the mutex above.
std::map<const pf::ClassInfo*, std::shared_ptr<ZOQTargetedQuery>>& class_queries() {
  static auto* m = new std::map<const pf::ClassInfo*, std::shared_ptr<ZOQTargetedQuery>>;
  return *m;
}
}  // namespace

std::shared_ptr<ZOQTargetedQuery> class_query(const pf::ClassInfo& cls) {
  {
    std::lock_guard lock(g_class_queries_mutex);
    auto it = class_queries().find(&cls);
    if (it != class_queries().end()) return it->second;
  }
  // Made without the lock: it may load the model, which takes the library's own lock.
  auto made = std::dynamic_pointer_cast<ZOQTargetedQuery>(ZOQ::zoq(cls));
  // Nothing is stored on failure, so a later call tries again.
  if (!made) throw std::runtime_error("Cannot find an entity named " + cls.name());
  std::lock_guard lock(g_class_queries_mutex);
  // If another thread stored a query for this class meanwhile, emplace keeps that one and this one
  // is dropped, so both callers share the same query.
  return class_queries().emplace(&cls, std::move(made)).first->second;
}

bool has_class_query(const pf::ClassInfo& cls) {
  std::lock_guard lock(g_class_queries_mutex);
  return class_queries().count(&cls) != 0;
}

// Queries already handed out live on with their holders; the next class_query call makes a new
// one.
void forget_class_queries() {
  std::lock_guard lock(g_class_queries_mutex);
  class_queries().clear();
}

void declare_scope(pf::ClassInfo& cls, const std::string& name,
                   std::shared_ptr<const ZOQQuery> query, ScopeBlock block) {
  scopes::store_for_class(cls, name, scopes::make(std::move(query), std::move(block)));
  // The operation captures just the name and finds the query when called, for the class it is
  // called with, so declaring a scope makes no query.
  cls.define_singleton_method(
      name, [name](pf::ClassInfo& c, const pf::Args& args, const pf::Block&) -> pf::Value {
        return pf::Value(class_query(c)->named(name, args));
      });
}

}  // namespace ZOQ
