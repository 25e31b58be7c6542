// The entry point and the facade: what `zoq` lifts each kind of value to, setting the store up,
// finding objects by their URI string across launches, closing and resetting, background work.
#include <gtest/gtest.h>

#include <QFile>

#include <QDir>

#include <atomic>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/libs/zoq/ZoqTest.h"
#include "tests/support/Support.h"

namespace {

using namespace zoq_test;

// Opens the library through the shared base object. The options carry a config and neither a store
// nor a model, so setup has to build both from it. EXPECT is used because gtest's ASSERT macros
// cannot stand in a function that returns a value; a failed setup is recorded and the caller still
// gets the base.
std::shared_ptr<ZOQ::ZOQObject> set_up(const std::string& package = "default") {
  auto base = ZOQ::zoq();
  ZOQ::SetupOptions options;
  options.config = library_config(package);
  EXPECT_TRUE(base->setup(options));
  return base;
}

// Exposes the protected class-level helpers.
struct Probe : ZOQ::ZOQObject {
  using ZOQ::ZOQObject::constantize;
  using ZOQ::ZOQObject::with_error_object;
};

TEST(ZoqEntry, LiftsEachKindOfValue) {
  auto base = ZOQ::zoq();
  EXPECT_EQ(ZOQ::zoq(), base);
  // Nil, false, numbers and arrays name neither an entity nor an attribute, so they lift to the
  // same base object as a call without argument.
  for (const pf::Value& v : {pf::Value(), pf::Value(false), pf::Value(12), pf::Value(pf::Array{}),
                             pf::Value(pf::Array{pf::Value("a"), pf::Value("b")})})
    EXPECT_EQ(ZOQ::zoq(v), base) << v.inspect();
  EXPECT_EQ(base->zoq(), base);

  auto query = std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(pf::Value("Note")));
  ASSERT_TRUE(query);
  EXPECT_EQ(query->entity().name(), "Note");
  // A value that already holds a query comes back as that very query, not as a copy or a wrapper.
  EXPECT_EQ(ZOQ::zoq(pf::Value(pf::ObjectRef(query))), query);
  EXPECT_EQ(query->zoq(), query);
  try {
    ZOQ::zoq(pf::Value("Nope"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot find an entity named Nope");
  }
  // The kind of value decides: the string "Note" names an entity, while the symbol name starts a
  // condition on an attribute.
  auto partial =
      std::dynamic_pointer_cast<ZOQ::ZOQPartialPredicate>(ZOQ::zoq(pf::Value::symbol("name")));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->key(), "name");
  // The half-built condition has a key but no predicate yet; the comparison supplies it, with the
  // string operand quoted in the format.
  EXPECT_FALSE(partial->scope()->predicate());
  EXPECT_EQ(partial->eq(pf::Value("x"))->predicate()->format(), "name == \"x\"");
}

TEST(ZoqEntry, LiftsClassesByTheirEntity) {
  auto& managed = ZOQ::managed_object_class();
  // Two chains are built: SpecialNote below Note below the shim below the managed class, and
  // Library::Note directly below the shim. Database has no managed ancestor.
  auto& shim = pf::ClassRegistry::define("NoteZOQShim", &managed);
  auto& note = pf::ClassRegistry::define("Note", &shim);
  auto& nested = pf::ClassRegistry::define("Library::Note", &shim);
  auto& special = pf::ClassRegistry::define("SpecialNote", &note);
  auto& plain = pf::ClassRegistry::define("Database");

  // Library::Note matches the entity by the last part of its name. SpecialNote gets the entity of
  // its parent class, Note.
  const std::pair<pf::ClassInfo*, std::string> cases[] = {
      {&note, "Note"}, {&nested, "Note"}, {&special, "Note"}};
  for (const auto& [cls, entity] : cases) {
    auto query = std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(*cls));
    ASSERT_TRUE(query) << cls->name();
    EXPECT_EQ(query->entity().name(), entity);
    // The query keeps the class it was asked for, even where the entity was found through an
    // ancestor.
    EXPECT_EQ(query->target_class(), cls);
  }
  // A class outside the managed chain falls back to the base object, whereas the managed root
  // itself raises because no entity bears its name.
  EXPECT_EQ(ZOQ::zoq(plain), ZOQ::zoq());
  try {
    ZOQ::zoq(managed);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot find an entity named ManagedObject");
  }
}

TEST(ZoqEntry, ConstantizeResolvesQualifiedNames) {
  auto& outer = pf::ClassRegistry::define("Outer");
  auto& inner = pf::ClassRegistry::define("Outer::Inner");
  auto& derived = pf::ClassRegistry::define("Derived", &outer);
  pf::ClassRegistry::define("TopOnly");
  EXPECT_EQ(&Probe::constantize("Outer::Inner"), &inner);
  EXPECT_EQ(&Probe::constantize("::Outer::Inner"), &inner);
  EXPECT_EQ(&Probe::constantize("Derived::Inner"), &inner);  // from the ancestor
  EXPECT_EQ(&Probe::constantize("Derived"), &derived);
  // A qualified lookup does not fall back to the top level: TopOnly exists, yet Outer::TopOnly
  // fails. In Nowhere::Inner the first part already fails, although an Inner exists under Outer.
  for (const char* missing : {"Outer::TopOnly", "Nowhere", "Outer::Nothing", "Nowhere::Inner"})
    EXPECT_THROW(Probe::constantize(missing), ZOQ::NameError) << missing;
  EXPECT_EQ(Probe::with_error_object(0, [](ps::StoreError*) { return 0; }), 0);
}

TEST(ZoqFacade, SetupMakesOneMainRootContext) {
  auto base = set_up();
  const auto stack = base->contexts()->all();
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack[0]->concurrency_type(), ps::ConcurrencyType::MainQueue);
  EXPECT_FALSE(stack[0]->parent_context());
  EXPECT_EQ(ZOQ::ZOQConfig::default_config()->database_url().path(), store_path());
  // The store file is there right after setup, before anything is saved.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(store_path())));
  EXPECT_EQ(base->models(), ZOQ::zoq()->models());

  // A given context is pushed as it is.
  auto mine = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  mine->set_parent_context(stack[0]);
  ZOQ::SetupOptions with_context;
  with_context.context = mine;
  EXPECT_TRUE(base->setup(with_context));
  EXPECT_EQ(base->contexts()->all().size(), 2u);
  EXPECT_EQ(base->contexts()->current(), mine);
  // The second setup passed a context and no config, and the default configuration no longer
  // points at the first store's path.
  EXPECT_FALSE(ZOQ::ZOQConfig::default_config()->database_url().path() == store_path());
}

TEST(ZoqFacade, SetupPrefersAGivenStoreToAGivenModel) {
  auto model = ZOQ::zoq()->models()->current();
  auto store = ps::PersistentStoreCoordinator::create(model);
  ASSERT_TRUE(store->add_sqlite_store(radodora::testing::fixture_home() + "/given.sqlite"));
  ZOQ::SetupOptions options;
  options.store = store;
  // This model has no entities, so it cannot be mistaken for the store's own; had setup taken it,
  // the check of the current model would fail.
  options.model =
      ps::ManagedObjectModel::from_json(R"({"format": "radodora-store-model", "entities": []})");
  EXPECT_TRUE(ZOQ::zoq()->setup(options));
  EXPECT_EQ(ZOQ::zoq()->stores()->current(), store);
  EXPECT_EQ(ZOQ::zoq()->models()->current(), model);
  EXPECT_EQ(ZOQ::zoq()->contexts()->current()->persistent_store_coordinator(), store);
}

TEST(ZoqFacade, ObjectsAreFoundByTheirUriAcrossLaunches) {
  std::string kept, deleted, uuid;
  {
    // The first launch has a scope of its own, so its contexts and objects are let go before the
    // store is opened again.
    auto base = set_up();
    auto ctx = base->contexts()->current();
    auto note = new_note(ctx, "kept");
    auto gone = new_note(ctx, "gone");
    ASSERT_TRUE(base->save());
    kept = note->object_id().uri_representation();
    deleted = gone->object_id().uri_representation();
    uuid = base->stores()->current()->store_uuid();
    EXPECT_EQ(base->find(kept), note);
    // The deletion is not saved here. That the second launch no longer finds the object shows that
    // closing saves pending changes.
    ctx->delete_object(gone);
    base->close();
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(store_path())));
  auto base = set_up();
  auto found = base->find(kept);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value("name"), pf::Value("kept"));
  EXPECT_EQ(found->managed_object_context(), base->contexts()->current());
  // Each of these answers null instead of raising: a deleted row, text that is no URI, text after
  // the row number, an unknown entity, another store's identifier, and a row number that is not
  // numeric. The last one turns an ending such as p1 into px.
  for (const std::string& text :
       {deleted, std::string("junk"), std::string(""), "x-coredata://" + uuid + "/Note/p1; DROP",
        "x-coredata://" + uuid + "/Nope/p1", std::string("x-coredata://0000/Note/p1"),
        kept.substr(0, kept.size() - 1) + "x"})
    EXPECT_FALSE(base->find(text)) << text;
}

TEST(ZoqFacade, LibraryStoreOfAnOlderSchemaOpensWithItsRows) {
  // The shipped schema less one attribute of Note, as an older version wrote it.
  std::ifstream in(pf::Bundle::main().resource_path() + "/radodora.momd/model.json");
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string attribute = R"({"name": "cursor_location", "type": "integer64"},)";
  // The search needs the exact spelling of the shipped schema, trailing comma included. Without
  // this check a reformatted schema would make the erase below throw.
  ASSERT_NE(json.find(attribute), std::string::npos);
  json.erase(json.find(attribute), attribute.size());
  std::string uri;
  {
    auto older = ps::ManagedObjectModel::from_json(json);
    ASSERT_TRUE(older);
    ASSERT_FALSE(older->entity("Note")->attribute("cursor_location"));
    // This store is opened without setup, and SQLite does not create missing directories, so the
    // folder is made first. Cutting at the last slash drops the file name.
    QDir().mkpath(QString::fromStdString(store_path().substr(0, store_path().rfind('/'))));
    auto coordinator = ps::PersistentStoreCoordinator::create(older);
    ASSERT_TRUE(coordinator->add_sqlite_store(store_path()));
    auto ctx = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
    ctx->set_persistent_store_coordinator(coordinator);
    auto note = new_note(ctx, "written by the older version");
    ASSERT_TRUE(ctx->save());
    uri = note->object_id().uri_representation();
  }
  auto base = set_up();
  auto note = base->find(uri);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->value("name"), pf::Value("written by the older version"));
  EXPECT_EQ(note->value("file_ext"), pf::Value(".md"));
  // Rows written before the attribute existed read as nil, while their other values are kept.
  EXPECT_TRUE(note->value("cursor_location").is_nil());
  note->set_value("cursor_location", pf::Value(42));
  EXPECT_TRUE(base->save());
  base->close();
  // Reading the value after another close and setup proves that it reached the file and not just
  // the object in memory.
  EXPECT_EQ(set_up()->find(uri)->value("cursor_location"), pf::Value(42));
}

TEST(ZoqFacade, CloseKeepsTheFilesAndResetDeletesThem) {
  ZOQ::zoq()->reset_now();  // nothing made yet: nothing happens
  auto base = set_up();
  // The note is not saved explicitly; the count of 1 after the next setup relies on close having
  // saved it.
  new_note(base->contexts()->current(), "n");
  base->close();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(store_path())));
  auto config = ZOQ::ZOQConfig::default_config();
  EXPECT_NE(config->database_url().path(), store_path());  // close cleared the configuration

  set_up();
  EXPECT_EQ(ZOQ::zoq()->contexts()->current()->execute_fetch_request({"Note"})->size(), 1u);
  ZOQ::zoq()->reset_now();
  // SQLite may keep recent writes in the -wal file and its index in -shm, so a reset has to remove
  // both along with the database.
  for (const char* suffix : {"", "-shm", "-wal"})
    EXPECT_FALSE(QFile::exists(QString::fromStdString(store_path() + suffix))) << suffix;
  EXPECT_TRUE(ZOQ::zoq()->contexts()->all().empty());
}

TEST(ZoqFacade, BackgroundWorkSeesOnlySavedRowsInObjectsOfItsOwn) {
  auto base = set_up();
  auto main = base->contexts()->current();
  auto saved = new_note(main, "saved");
  ASSERT_TRUE(base->save());
  new_note(main, "unsaved");

  // The worker's last step sets this flag and the main thread reads the plain variables below
  // after seeing it true. That order is what keeps the unguarded access free of a data race.
  std::atomic<bool> done{false};
  std::vector<std::string> names;
  ps::ManagedObjectPtr theirs;
  // Starts as true, so the check below fails if the block does not run.
  bool on_main = true;
  auto queue = pf::DispatchQueue::create("test.page-building");
  queue->async([&] {
    // The flag is set as soon as this call returns, so the checks rely on the block having
    // finished by then.
    ZOQ::zoq()->background({true}, [&] {
      on_main = pf::DispatchQueue::is_main_thread();
      auto ctx = ZOQ::zoq()->contexts()->current();
      ps::FetchRequest request{"Note"};
      const auto found = ctx->execute_fetch_request(request);
      for (const auto& o : *found) {
        names.push_back(o->value("name").as_string());
        theirs = o;
      }
      // Within one context a row is one object: looking up the main object's URI here gives the
      // instance just fetched, not the main thread's.
      EXPECT_EQ(ZOQ::zoq()->find(saved->object_id().uri_representation()), theirs);
    });
    done = true;
  });
  ASSERT_TRUE(radodora::testing::run_until([&] { return done.load(); }, 10));
  EXPECT_FALSE(on_main);
  EXPECT_EQ(names, std::vector<std::string>{"saved"});
  ASSERT_TRUE(theirs);
  EXPECT_NE(theirs, saved);
  EXPECT_NE(theirs->managed_object_context(), main);
  // The context used by the background block is not left on the stack that the main thread sees.
  EXPECT_EQ(base->contexts()->all().size(), 1u);
}

TEST(ZoqFacade, StoreIsAnnouncedOnceOnTheMainThread) {
  std::vector<pf::Value> seen;
  // Registered before setup, since an announcement made earlier would be missed.
  auto token = pf::NotificationCenter::default_center().add_observer(
      ZOQ::ZOQStoreManager::STORE_DID_INITIALIZE_NOTIFICATION, {}, pf::DispatchQueue::main(),
      [&](const pf::Notification& n) { seen.push_back(n.object); });
  auto base = set_up();
  base->save();
  radodora::testing::run_until([&] { return !seen.empty(); });
  // Keeps running after the first arrival, so that a second announcement, from setup or from the
  // save, would still be counted.
  radodora::testing::run_for(0.1);
  // Removed before the ASSERT, which can leave the test early: the observer refers to a local
  // vector that must not be used after the test ends.
  pf::NotificationCenter::default_center().remove_observer(token);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].as_object(), base->stores()->current());
}

TEST(ZoqFacade, ModelReportCountsEachEntity) {
  auto base = set_up();
  auto ctx = base->contexts()->current();
  for (const char* n : {"a", "b", "c"})
    new_note(ctx, n);
  ASSERT_TRUE(base->save());
  const auto text = base->models()->log(true);
  ASSERT_TRUE(text);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // report begins with the heading.
  EXPECT_EQ(text->rfind("\n\n                MODELS\n  Model                    |     count |\n"
                        " - - - - - - - - - - - - - | - - - - - |",
                        0),
            0u)
      << *text;
  EXPECT_NE(text->find("\n  Note                     |         3 |"), std::string::npos) << *text;
  // An entity without rows is still listed, with a count of 0.
  EXPECT_NE(text->find("\n  AppInfo                  |         0 |"), std::string::npos) << *text;
  EXPECT_NE(text->find("\n4 models\n\nYou can log a model like so: CollectionSource.log"),
            std::string::npos)
      << *text;
  radodora::testing::LogCapture log;
  // Without the argument the report goes to the log and nothing is returned. The capture starts
  // after the call above, so what it holds comes from this call.
  EXPECT_FALSE(base->models()->log());
  EXPECT_TRUE(log.contains("MODELS"));
}

}  // namespace
