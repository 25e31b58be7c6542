/*
 * Supplies what a query test needs: a schema, typed classes over it, a set-up function and helpers
 * that turn results into comparable texts. A test calls set_up() first, which defines the classes
 * and gives the shared ZOQ library a model parsed from kSchema; after that context() and the
 * entity classes can be used. titles() and title_set() describe what a query found, and
 * format_of() the predicate it was built with.
 */
#pragma once
// The query layer's tests share a small library schema of their own and entity classes over it:
// shelves in sections hold books, books have authors and sequels. Stamp has no relationship at
// all, and Loose names a class that does not exist.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "libs/zoq/Zoq.h"
#include "tests/libs/zoq/ZoqTest.h"

namespace query_test {

namespace pf = platform::foundation;
namespace ps = platform::store;
using ZOQ::Key;

// Section names no class, unlike the other entities. is_open defaults to false while hidden has no
// default, so a new shelf has false in one and nil in the other. Deleting a shelf cascades to its
// books.
inline const char* kSchema = R"({"format": "radodora-store-model", "version": 1, "entities": [
  {"name": "Section", "attributes": [{"name": "name", "type": "string"}],
   "relationships": [
     {"name": "shelves", "destination": "Shelf", "inverse": "section", "to_many": true}]},
  {"name": "Shelf", "class": "Shelf",
   "attributes": [
     {"name": "name", "type": "string"},
     {"name": "position", "type": "integer64", "default": 0},
     {"name": "is_open", "type": "boolean", "default": false},
     {"name": "hidden", "type": "boolean"},
     {"name": "created_at", "type": "date"},
     {"name": "updated_at", "type": "date"}],
   "relationships": [
     {"name": "section", "destination": "Section", "inverse": "shelves"},
     {"name": "books", "destination": "Book", "inverse": "shelf", "to_many": true,
      "delete_rule": "cascade"}]},
  {"name": "Book", "class": "Book",
   "attributes": [
     {"name": "title", "type": "string"},
     {"name": "pages", "type": "integer64"},
     {"name": "price", "type": "double"},
     {"name": "is_read", "type": "boolean", "default": false},
     {"name": "code", "type": "string"},
     {"name": "created_at", "type": "date"},
     {"name": "updated_at", "type": "date"}],
   "relationships": [
     {"name": "shelf", "destination": "Shelf", "inverse": "books"},
     {"name": "author", "destination": "Author", "inverse": "books"},
     {"name": "sequel_of", "destination": "Book", "inverse": "sequels"},
     {"name": "sequels", "destination": "Book", "inverse": "sequel_of", "to_many": true}]},
  {"name": "Author", "class": "Author",
   "attributes": [{"name": "name", "type": "string"}],
   "relationships": [
     {"name": "books", "destination": "Book", "inverse": "author", "to_many": true}]},
  {"name": "Stamp", "class": "Stamp", "attributes": [{"name": "word", "type": "string"}]},
  {"name": "Loose", "class": "NoSuchClass", "attributes": [{"name": "word", "type": "string"}]}
]})";

// Shelf::books() names Book ahead of its definition.
class Book;

class Shelf : public ZOQ::Entity<Shelf, "Shelf"> {
 public:
  // A nil name and an empty one both read as "" here; value("name") tells them apart.
  std::string name() const { return text("name").value_or(""); }
  bool is_open() const { return boolean("is_open"); }
  // A bool cannot show whether the attribute is nil or false, so a test about nil has to read the
  // attribute itself.
  bool is_hidden() const { return boolean("hidden"); }
  ZOQ::RelationshipSet<Book> books() { return relationship_set<Book>("books"); }
};

class Book : public ZOQ::Entity<Book, "Book"> {
 public:
  std::string title() const { return text("title").value_or(""); }
  bool is_read() const { return boolean("is_read"); }
  std::shared_ptr<Shelf> shelf() const { return related<Shelf>("shelf"); }
  ZOQ::RelationshipSet<Book> sequels() { return relationship_set<Book>("sequels"); }
};

class Author : public ZOQ::Entity<Author, "Author"> {
 public:
  ZOQ::RelationshipSet<Book> books() { return relationship_set<Book>("books"); }
};

class Stamp : public ZOQ::Entity<Stamp, "Stamp"> {};

inline std::shared_ptr<const ps::ManagedObjectModel> model() {
  ps::StoreError error;
  auto m = ps::ManagedObjectModel::from_json(kSchema, &error);
  // Throws because ASSERT macros work only in functions returning void; the exception still fails
  // the running test.
  if (!m) throw std::runtime_error("test schema: " + error.reason);
  return m;
}

// Registers the classes and sets the library up afresh on a store of its own for the running
// test; the calling thread gets a main-queue root context.
inline void set_up() {
  ZOQ::ZOQObject::forget_all_for_testing();
  // GoogleTest gives null here when no test is running, so set_up() has to be called from within a
  // test or its fixture.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string package =
      std::string("queries-") + test->test_suite_name() + "-" + test->name();
  // The classes are defined before setup() receives the model that refers to them. Loose gets
  // none, which is the case it stands for.
  Shelf::define();
  Book::define();
  Author::define();
  Stamp::define();
  ZOQ::SetupOptions options;
  options.config = zoq_test::library_config(package);
  options.model = model();
  ZOQ::zoq()->setup(options);
}

inline ps::ManagedObjectContextPtr context() {
  return ZOQ::zoq()->contexts()->current();
}

// Texts come as they are and other values, such as a nil title or a number of pages, as inspect()
// writes them. Entries are dereferenced directly, so the list must hold no null.
template <class List>
std::vector<std::string> titles(const List& list, const char* key = "title") {
  std::vector<std::string> out;
  for (const auto& o : list) {
    const pf::Value v = o->value(key);
    out.push_back(v.is_string() ? v.as_string() : v.inspect());
  }
  return out;
}

// For results whose order is not fixed. Duplicates collapse, so a test that cares about repeats
// needs titles().
template <class List>
std::set<std::string> title_set(const List& list, const char* key = "title") {
  // Kept in a variable because both iterators must come from the same vector; two calls to
  // titles() would give two.
  const auto v = titles(list, key);
  return {v.begin(), v.end()};
}

inline std::string format_of(const ZOQ::ZOQQuery& q) {
  return q.predicate() ? q.predicate()->format() : "nil";
}

// Passes the query inside to the overload above, which has to stay declared before this template
// to be found.
template <class T>
std::string format_of(const ZOQ::Query<T>& q) {
  return format_of(*q.get());
}

}  // namespace query_test
