/*
 * Gives each test a small, saved object graph to work on. SetUp resets the process-wide ZOQ
 * library, defines the entity classes, parses kSchema into a model, sets the library up with it,
 * and then creates and saves the objects that the fixture's members point to. Tests change the
 * graph through the current context, and reader() or saved_count() show what has reached the
 * store. names() turns a list of objects into texts for comparison.
 */
#pragma once
// A fixture store of sources, collections and notes: the note library's three entities as its
// schema has them (the note's longest name, "collection_source", has 17 characters; a source's
// root collection has no inverse), with two more attributes on notes for figures that the
// library keeps none of, a floating-point rating and a template text whose default is long.
//
//   On My Mac ── Library ─┬─ Inbox ── Alpha (row 1, cursor 10, rating 1.5), Beta (2, 20, 2.25)
//                         └─ Ideas ── Gamma (3, 25, nil), Delta (4, nil, 4.0)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/zoq/Zoq.h"
#include "tests/libs/zoq/ZoqTest.h"

namespace library_fixture {

namespace pf = platform::foundation;
namespace ps = platform::store;

// Each inverse is declared on both sides, and the two declarations have to stay in step when a
// relationship changes. Deletion cascades from a collection to its subcollections and notes, so
// deleting Library takes Inbox, Ideas and all four notes with it. A note's row_order defaults to
// 0, but cursor_location and rating have no default and can be nil.
inline const char* kSchema = R"({"format": "radodora-store-model", "version": 1, "entities": [
  {"name": "CollectionSource", "class": "CollectionSource",
   "attributes": [
     {"name": "name", "type": "string"},
     {"name": "source_type", "type": "string", "default": "local"},
     {"name": "bookmark", "type": "binary"},
     {"name": "is_expanded", "type": "boolean", "default": false},
     {"name": "created_at", "type": "date"},
     {"name": "updated_at", "type": "date"}],
   "relationships": [
     {"name": "root_collection", "destination": "NoteCollection"},
     {"name": "note_collections", "destination": "NoteCollection",
      "inverse": "collection_source", "to_many": true},
     {"name": "notes", "destination": "Note", "inverse": "collection_source", "to_many": true}]},
  {"name": "NoteCollection", "class": "NoteCollection",
   "attributes": [
     {"name": "name", "type": "string"},
     {"name": "special_type", "type": "string"},
     {"name": "is_alias", "type": "boolean", "default": false},
     {"name": "is_readonly", "type": "boolean", "default": false},
     {"name": "is_expanded", "type": "boolean", "default": false},
     {"name": "row_order", "type": "integer64", "default": 0},
     {"name": "created_at", "type": "date"},
     {"name": "updated_at", "type": "date"}],
   "relationships": [
     {"name": "note_collection", "destination": "NoteCollection", "inverse": "note_collections"},
     {"name": "note_collections", "destination": "NoteCollection", "inverse": "note_collection",
      "to_many": true, "delete_rule": "cascade"},
     {"name": "notes", "destination": "Note", "inverse": "note_collection", "to_many": true,
      "delete_rule": "cascade"},
     {"name": "collection_source", "destination": "CollectionSource",
      "inverse": "note_collections"}]},
  {"name": "Note", "class": "Note",
   "attributes": [
     {"name": "name", "type": "string"},
     {"name": "file_ext", "type": "string", "default": ".md"},
     {"name": "special_type", "type": "string"},
     {"name": "is_alias", "type": "boolean", "default": false},
     {"name": "is_readonly", "type": "boolean", "default": false},
     {"name": "row_order", "type": "integer64", "default": 0},
     {"name": "cursor_location", "type": "integer64"},
     {"name": "bookmark", "type": "binary"},
     {"name": "rating", "type": "double"},
     {"name": "template", "type": "string",
      "default": "Untitled note, written from the template"},
     {"name": "created_at", "type": "date"},
     {"name": "updated_at", "type": "date"}],
   "relationships": [
     {"name": "note_collection", "destination": "NoteCollection", "inverse": "notes"},
     {"name": "collection_source", "destination": "CollectionSource", "inverse": "notes"},
     {"name": "alias_of", "destination": "Note", "inverse": "aliases"},
     {"name": "aliases", "destination": "Note", "inverse": "alias_of", "to_many": true}]},
  {"name": "AppInfo", "class": "AppInfo",
   "attributes": [{"name": "data_version", "type": "string", "default": ""}]}
]})";

// Each class passes itself and an entity name to the base template. The name has to match an
// entity in kSchema, and define() has to run before objects are created, as SetUp does.
class CollectionSource : public ZOQ::Entity<CollectionSource, "CollectionSource"> {};
class NoteCollection : public ZOQ::Entity<NoteCollection, "NoteCollection"> {};
class Note : public ZOQ::Entity<Note, "Note"> {};
// AppInfo's class is left undefined on purpose.

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes first because the library is one object for the whole process, and the
    // definitions below must not meet those of an earlier test.
    ZOQ::ZOQObject::forget_all_for_testing();
    CollectionSource::define();
    NoteCollection::define();
    Note::define();
    ps::StoreError error;
    auto model = ps::ManagedObjectModel::from_json(kSchema, &error);
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test
    // runs with the object members still null.
    ASSERT_TRUE(model) << error.reason;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ZOQ::SetupOptions options;
    // The running test's name goes into the configuration: a test called Foo gets "side-Foo".
    options.config = zoq_test::library_config(std::string("side-") + test->name());
    options.model = model;
    ZOQ::zoq()->setup(options);

    // Source and library point at each other, so the source is created without its root collection
    // and receives it by the update below. As root_collection has no inverse, nothing else would
    // fill it in.
    source = CollectionSource::create({{"name", "On My Mac"}});
    library = NoteCollection::create({{"name", "Library"}, {"collection_source", source}});
    source->update(pf::Dictionary{{"root_collection", pf::Value(library)}});
    inbox = collection("Inbox", 0);
    ideas = collection("Ideas", 1);
    // Row numbers run on across both collections, so sorting by row_order gives Alpha, Beta,
    // Gamma, Delta. The ratings are exact in binary, and so is their sum, 1.5 + 2.25 + 4.0 = 7.75.
    // Cursor and rating are each nil on a different note.
    alpha = note("Alpha", inbox, 1, pf::Value(10), pf::Value(1.5));
    beta = note("Beta", inbox, 2, pf::Value(20), pf::Value(2.25));
    gamma = note("Gamma", ideas, 3, pf::Value(25), pf::Value());
    delta = note("Delta", ideas, 4, pf::Value(), pf::Value(4.0));
    // Without this save the objects would exist in the current context alone, and reader() would
    // not find them.
    ASSERT_TRUE(ZOQ::zoq()->save());
  }

  // Looked up at each call rather than kept, so it follows whichever context is current at that
  // moment.
  static ps::ManagedObjectContextPtr context() { return ZOQ::zoq()->contexts()->current(); }

  // Reads the members library and source, so both must be set before the first call.
  std::shared_ptr<NoteCollection> collection(const char* name, int64_t row) {
    return NoteCollection::create({{"name", name},
                                   {"row_order", row},
                                   {"note_collection", library},
                                   {"collection_source", source}});
  }

  // Cursor and rating are passed as values rather than numbers so that a caller can give nil with
  // pf::Value().
  std::shared_ptr<Note> note(const char* name, const std::shared_ptr<NoteCollection>& parent,
                             int64_t row, pf::Value cursor, pf::Value rating) {
    return Note::create({{"name", name},
                         {"row_order", row},
                         {"cursor_location", cursor},
                         {"rating", rating},
                         {"note_collection", parent},
                         {"collection_source", source}});
  }

  // A second root context on the same store file: what has been saved.
  static ps::ManagedObjectContextPtr reader() {
    // A new context at each call holds no objects from earlier reads, and it shares only the
    // coordinator with the current context, so unsaved changes there stay out of sight.
    auto ctx = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
    ctx->set_persistent_store_coordinator(context()->persistent_store_coordinator());
    return ctx;
  }
  static int64_t saved_count(const char* entity) {
    // The request has no predicate and counts every object of the entity. The name has to be one
    // from kSchema, since the result is dereferenced directly.
    return *reader()->count_for_fetch_request({entity});
  }

  // GoogleTest builds a new fixture object for each test, so these start out null and SetUp fills
  // them parents first.
  std::shared_ptr<CollectionSource> source;
  std::shared_ptr<NoteCollection> library, inbox, ideas;
  std::shared_ptr<Note> alpha, beta, gamma, delta;
};

// Keeps the list's order, and a null entry becomes "(nil)" instead of being dropped, so that its
// position shows in a comparison.
template <class List>
std::vector<std::string> names(const List& list) {
  std::vector<std::string> out;
  for (const auto& o : list)
    out.push_back(o ? o->value("name").to_s() : "(nil)");
  return out;
}

}  // namespace library_fixture
