#pragma once
// Entity classes. One line declares a class whose objects the store makes for an entity and which
// answers the class-level query operations, all running in the calling thread's current context
// through one targeted query per class, made on first use and kept:
//
//   class Note : public ZOQ::Entity<Note, "Note"> {
//    public:
//     bool is_alias() const { return boolean("is_alias"); }             // a yes/no reader
//     ZOQ::RelationshipSet<Note> aliases() { return relationship_set<Note>("aliases"); }
//   };
//   // in the library's registration function, before any object is read:
//   Note::define();
//   NoteCollection::scope("root_collections", ZOQ::query()->where("note_collection")->eq(nullptr)
//                                                ->and_("collection_source")->ne(nullptr)
//                                                ->sort_by("row_order"));
//   // anywhere after:
//   Note::where({{"special_type", "open_file"}}).first();   // std::shared_ptr<Note>
//   NoteCollection::named("root_collections").array();
//
// The entity is the model's entity named like the class (the text after the last "::"), or,
// when the model has none, the entity of the parent entity class. A third template argument names
// the parent class (another entity class or a shim); it defaults to ZOQManagedObject.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zoq/zoq/ManagedObject.h"

namespace ZOQ {

// The entry operation (Zoq.h).
std::shared_ptr<ZOQObject> zoq();
std::shared_ptr<ZOQObject> zoq(const pf::Value& value);

// A class name given as a template argument.
template <size_t N>
struct ClassName {
  char text[N]{};
  constexpr ClassName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view view() const { return std::string_view(text, N - 1); }
};

// A new, empty query value, for stating conditions that belong to no entity yet (named scopes).
inline std::shared_ptr<ZOQQuery> query() {
  return std::make_shared<ZOQQuery>();
}

// Stores the scope and adds the class-level operation of that name to the class table.
void declare_scope(pf::ClassInfo& cls, const std::string& name,
                   std::shared_ptr<const ZOQQuery> query, ScopeBlock block);

template <class T, ClassName Name, class Base = ZOQManagedObject>
class Entity : public Base {
 public:
  using Query = ZOQ::Query<T>;
  using Partial = ZOQ::Partial<T>;
  using Object = std::shared_ptr<T>;
  using List = std::vector<Object>;
  static constexpr std::string_view kClassName = Name.view();

  // The class's entry in the class table, below its parent's.
  static pf::ClassInfo& class_info() {
    static pf::ClassInfo& info =
        pf::ClassRegistry::define(std::string(kClassName), &Base::class_info());
    return info;
  }
  pf::ClassInfo& object_class() const override { return class_info(); }

  // Makes the store create T objects for the entity. Call once from the registration function of
  // the library that declares the class, before any object of the entity is read.
  static void define() {
    class_info();
    ps::ManagedObject::register_class(std::string(kClassName),
                                      [] { return std::make_shared<T>(); });
  }

  // The class's targeted query (made on first use and kept); with an argument, the library's
  // entry operation applied to it.
  static Query zoq() { return Query(class_query(class_info())); }
  static std::shared_ptr<ZOQObject> zoq(const pf::Value& value) {
    if (!value.truthy()) return zoq().get();
    return ZOQ::zoq(value);
  }
  static bool is_zoq_initialized() { return has_class_query(class_info()); }

  // --- class-level query operations, each carried out by the class's query
  static Partial where() { return zoq().where(); }
  static Partial where(const Key& key) { return zoq().where(key); }
  static Query where(const pf::Dictionary& equalities) { return zoq().where(equalities); }
  static Query where(const ZOQQuery& query) { return zoq().where(query); }
  template <class U>
  static Query where(const ZOQ::Query<U>& query) {
    return zoq().where(query);
  }
  static Query where(const ps::Predicate& predicate,
                     std::optional<std::string> key = std::nullopt) {
    return zoq().where(predicate, std::move(key));
  }
  static Query where(const PredicateFormat& format) { return zoq().where(format); }
  static Query sort_by(const Key& key, const pf::Value& direction = {}) {
    return zoq().sort_by(key, direction);
  }
  static Query sort_by(const Key& key, const SortOptions& options) {
    return zoq().sort_by(key, options);
  }
  static Query limit(std::optional<int64_t> n) { return zoq().limit(n); }
  static Query offset(std::optional<int64_t> n) { return zoq().offset(n); }
  static Query all() { return zoq(); }
  static int64_t count() { return zoq().count(); }
  static List array() { return zoq().array(); }
  static Object first() { return zoq().first(); }
  static List first(int64_t n) { return zoq().first(n); }
  static Object last() { return zoq().last(); }
  static List last(int64_t n) { return zoq().last(n); }
  static Object at(int64_t index) { return zoq().at(index); }
  template <class F>
  static void each(F&& block) {
    zoq().each(std::forward<F>(block));
  }
  // A new object of the class in the current context, the attributes assigned; not saved.
  static Object new_(const pf::Dictionary& attributes = {}) { return zoq().new_(attributes); }
  static Object create(const pf::Dictionary& attributes = {}) { return zoq().create(attributes); }
  // `create` for values the caller holds already: values[i] goes to the writers' i-th key, as
  // `create` would assign a record of those entries, without building the record. For code that
  // makes many objects at once (a folder scan).
  static Object create_with(const AttributeWriters& writers,
                            std::initializer_list<pf::Value> values) {
    return zoq().new_with(writers, values);
  }
  static Query in_context(ps::ManagedObjectContextPtr context) {
    return zoq().in_context(std::move(context));
  }
  static ps::FetchRequest fetch_request() { return zoq().fetch_request(); }
  static const ps::EntityDescription& entity_description() { return zoq().entity_description(); }
  // Calculations over every object of the entity (the query log, whose name the objects' own
  // `log` takes, is `T::zoq().log()`).
  static pf::Value calculate(std::string_view operation, const Key& attribute) {
    return zoq().calculate(operation, attribute);
  }
  static pf::Value sum(const Key& attribute) { return zoq().sum(attribute); }
  static pf::Value average(const Key& attribute) { return zoq().average(attribute); }
  static pf::Value min(const Key& attribute) { return zoq().min(attribute); }
  static pf::Value minimum(const Key& attribute) { return zoq().min(attribute); }
  static pf::Value max(const Key& attribute) { return zoq().max(attribute); }
  static pf::Value maximum(const Key& attribute) { return zoq().max(attribute); }

  // --- named scopes
  // Stores a named scope for the class (a query value, or a block making the condition from the
  // call's arguments; std::invalid_argument "You must supply a query OR a block that returns a
  // query to scope" without either). It also becomes a class-level operation of that name in
  // the class table. No model is needed to declare one.
  static void scope(const std::string& name, std::shared_ptr<const ZOQQuery> query,
                    ScopeBlock block = {}) {
    declare_scope(class_info(), name, std::move(query), std::move(block));
  }
  static void scope(const std::string& name, ScopeBlock block) {
    scope(name, nullptr, std::move(block));
  }
  // The class's query narrowed by a named scope.
  static Query named(std::string_view name, const pf::Args& arguments = {}) {
    return zoq().named(name, arguments);
  }

  // --- deletion and the entity's description
  // Deletes every object of the entity in the current context, in fetch order; not saved.
  static List destroy_all() {
    List list = array();
    for (const auto& o : list)
      o->destroy();
    return list;
  }
  // The same, then saves the calling thread's contexts (even when nothing was deleted).
  static bool destroy_all_now() {
    destroy_all();
    return ZOQ::zoq()->save();
  }
  static std::vector<std::string> attribute_names() {
    std::vector<std::string> out;
    for (const auto& a : entity_description().attributes())
      out.push_back(a.name);
    return out;
  }
};

}  // namespace ZOQ
