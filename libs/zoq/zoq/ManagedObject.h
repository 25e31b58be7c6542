#pragma once
// The base class of every persisted entity class. Every object the store makes is at least a
// ZOQManagedObject (the library installs it as the store's default class), so bulk assignment,
// deletion, the attribute record, yes/no readers and relationship sets work on every object;
// entity classes (Entity.h) add their class-level query operations and typed readers.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "libs/pelizo/Pelizo.h"
#include "libs/zoq/zoq/TypedQuery.h"
#include "platform/store/ManagedObject.h"

namespace ZOQ {

// Raised by `update` for a key that has no writer.
class UnknownAttributeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the object has a writer for `key`: an attribute or relationship of its entity, or an
// operation "<key>=" in its class table (an entity class's own writer, which then takes
// precedence over the stored property).
bool has_writer(const ps::ManagedObject& object, std::string_view key);
// Calls that writer with the value (a to-many relationship takes a list of objects, or nil for
// none). pf::NoMethodError naming "<key>=" when there is none.
void assign_attribute(ps::ManagedObject& object, std::string_view key, const pf::Value& value);

// The writers of a fixed list of keys, for code that makes many objects from values it holds
// already. Assigning through it is exactly `assign_attribute` for each key in turn, but whether
// the object's class has an operation "<key>=" for any of the keys is looked up once per class
// (and again only after an operation was added to some class), not for every key of every
// object. Safe to share between threads.
class AttributeWriters {
 public:
  friend class ObjectMaker;
  AttributeWriters(std::initializer_list<std::string_view> keys);
  const std::vector<std::string>& keys() const { return keys_; }
  // std::invalid_argument unless there are as many values as keys.
  void require_count(size_t values) const;
  // Assigns values[i] to keys()[i], in order. std::invalid_argument, with nothing assigned, when
  // the number of values is not the number of keys.
  void assign(ps::ManagedObject& object, std::span<const pf::Value> values) const;

 private:
  // Whether the class has a writer of its own for any of the keys (looked up when not known for
  // this class at this version of the class tables).
  bool has_class_writers(const pf::ClassInfo& cls) const;
  // The indexes of the keys among the entity's attributes, into `indexes` (one per key); false
  // when a key is not an attribute of it. Kept for the last entity asked about and checked
  // against its attributes' names whenever used.
  bool attribute_indexes(const ps::EntityDescription& entity, std::span<size_t> indexes) const;

  std::vector<std::string> keys_;
  mutable std::mutex mutex_;
  mutable const pf::ClassInfo* class_ = nullptr;
  mutable uint64_t version_ = 0;
  mutable bool class_writers_ = true;
  mutable std::vector<size_t> attribute_indexes_;  // empty: none known
};

// Makes many new objects of an entity class, each with values for the same keys and the same
// to-one relationships set: what `new_with` of the class's query and then `set_to_one` of each
// relationship in turn do, for code that makes thousands at once (a folder scan). The context
// (the one current where the maker is made), the entity and the relationships are looked up once;
// each object then takes one lock of the context and gets its attributes and relationships at
// once wherever that comes to the same as assigning them one by one, that is when no operation
// "<key>=" of the objects' class stands in for a key. That is found out on an object assigned one
// by one: the first, and the first after an operation was added to some class or a class was
// registered with the store. Belongs to the thread it was made on.
class ObjectMaker {
 public:
  // std::invalid_argument for a name that is no to-one relationship of the query's entity.
  ObjectMaker(const std::shared_ptr<ZOQTargetedQuery>& class_query, const AttributeWriters& writers,
              std::initializer_list<std::string_view> to_ones);
  // A new object with values[i] for the writers' i-th key and destinations[i] (an object of the
  // maker's context, or nothing) for the i-th relationship. std::invalid_argument, with nothing
  // inserted, when the numbers differ from the keys' or the relationships'.
  ps::ManagedObjectPtr make(std::span<const pf::Value> values,
                            std::span<ps::ManagedObject* const> destinations);
  // The same as a T (a std::logic_error when the object is of another class; see Entity.h).
  template <class T>
  std::shared_ptr<T> make(std::span<const pf::Value> values,
                          std::span<ps::ManagedObject* const> destinations) {
    ps::ManagedObjectPtr object = make(values, destinations);
    if (auto* typed = dynamic_cast<T*>(object.get()))
      return std::shared_ptr<T>(std::move(object), typed);
    return object_cast<T>(object);
  }
  const ps::ManagedObjectContextPtr& context() const { return context_; }

 private:
  ps::ManagedObjectPtr make_one_by_one(std::span<const pf::Value> values,
                                       std::span<ps::ManagedObject* const> destinations);

  std::shared_ptr<ZOQTargetedQuery> query_;  // bound to the context
  ps::ManagedObjectContextPtr context_;
  const ps::EntityDescription* entity_;
  const AttributeWriters& writers_;
  std::vector<std::string> to_one_names_;
  std::vector<const ps::RelationshipDescription*> to_ones_;
  std::vector<size_t> indexes_;
  // Whether the last object made one by one showed that values may be set at once, and the
  // versions of the class tables and of the store's classes then.
  bool at_once_ = false;
  uint64_t operations_version_ = 0;
  uint64_t classes_version_ = 0;
};

// The name of the yes/no reader of an attribute, by the naming convention of the whole system:
// the attribute's name when its stem begins with one of the words is, has, can, should, needs,
// was, did, does, will, exists, includes, contains, responds ("is_alias" is read by
// `is_alias()`), otherwise "is_" followed by it ("hidden" is read by `is_hidden()`).
std::string boolean_reader_name(std::string_view attribute);

class ZOQManagedObject : public ps::ManagedObject {
 public:
  ZOQManagedObject() = default;

  // The class table entry "ZOQManagedObject" (below "ManagedObject").
  static pf::ClassInfo& class_info();
  pf::ClassInfo& object_class() const override { return class_info(); }

  // Assigns every entry through its writer, in the record's order, and answers the record.
  // A key without a writer raises UnknownAttributeError "<Class> does not respond to `<key>=`";
  // the keys before it stay assigned. Nothing is saved.
  const pf::Dictionary& update(const pf::Dictionary& values);
  // The same for a dynamic value; anything but a dictionary answers nil and changes nothing.
  pf::Value update(const pf::Value& values);
  // Deletes the object from its own context; nothing is saved.
  void destroy();
  // Every attribute of the entity with its current value, in the entity's order.
  pf::Dictionary attributes() const;
  // The entity's attribute names, in its order.
  std::vector<std::string> attribute_names() const;

  // The yes/no reader of a Boolean attribute: true exactly when the value is 1 (nothing and 0
  // read false). For any other name pf::NoMethodError, as for a reader the object lacks.
  bool boolean(std::string_view attribute) const;

  // Relationships are never ordered in this store; pf::NoMethodError for a name the entity
  // lacks.
  bool is_ordered_set(std::string_view relationship) const;
  // The named to-many relationship as a live set.
  RelationshipSet<> set_to_extend(std::string_view relationship);

  // Descriptions for developers (Description.h). `inspect` is the store's description
  // ("<Note x-coredata://…/Note/p3>"); `oid` the object-ID URI between double quotes; `log` the
  // dump of the identity, attributes and relationships: its text with `as_string`, otherwise
  // written to the process log as data (never as a format) and nothing answered.
  std::string inspect() const { return description(); }
  std::string oid() const;
  std::optional<std::string> log(bool as_string = false) const;
  // The console pretty-printer's hook (by name "pelizo", with the options record): "OID: ", the
  // identity without its quotes coloured as a text (or in the forced colour), a line break, and
  // the attributes as the printer prints a record.
  std::string pelizo(const Pelizo::Options& options) const;

  // The library's entry operation at object level (by name "zoq"): a proxy for this object
  // without an argument. (Entity classes answer `zoq()` at class level, hence the C++ name.)
  std::shared_ptr<ZOQObject> instance_zoq(const pf::Value& value = {});

  // Typed readers of stored properties, for entity classes' own accessors. A missing value (or
  // one of another kind) is nothing; an unknown name throws std::invalid_argument.
  std::optional<std::string> text(std::string_view key) const;
  std::optional<int64_t> integer(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<pf::Date> date(std::string_view key) const;
  std::optional<pf::Data> data(std::string_view key) const;
  template <class U = ps::ManagedObject>
  std::shared_ptr<U> related(std::string_view to_one) const {
    return object_cast<U>(to_one_object(to_one));
  }

 protected:
  // What the relationship accessors of entity classes answer: the named to-many relationship as
  // a live set of U objects (pf::NoMethodError for a name that is no to-many relationship).
  template <class U = ps::ManagedObject>
  RelationshipSet<U> relationship_set(const std::string& name) {
    return RelationshipSet<U>(self(), name);
  }
  ps::ManagedObjectPtr self() {
    return std::static_pointer_cast<ps::ManagedObject>(shared_from_this());
  }

 private:
  ps::ManagedObjectPtr to_one_object(std::string_view name) const;
};

// The class-level query of a class in the class table: made on first use by the entry operation
// (`zoq(cls)`) and kept until the library forgets its state.
std::shared_ptr<ZOQTargetedQuery> class_query(const pf::ClassInfo& cls);
bool has_class_query(const pf::ClassInfo& cls);
void forget_class_queries();

}  // namespace ZOQ
