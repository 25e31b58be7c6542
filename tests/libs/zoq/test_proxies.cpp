// Collection proxies (a list of objects as a query over exactly those objects) and object
// proxies (one object's relationships as queries).
#include <gtest/gtest.h>

#include "platform/store/Statistics.h"
#include "tests/libs/zoq/LibraryFixture.h"

namespace {

using namespace library_fixture;

using CollectionProxies = LibraryTest;
using ObjectProxies = LibraryTest;

std::shared_ptr<ZOQ::ZOQCollectionProxy> proxy_of(std::vector<ps::ManagedObjectPtr> list) {
  auto proxy = std::dynamic_pointer_cast<ZOQ::ZOQCollectionProxy>(ZOQ::zoq(list));
  if (!proxy) throw std::logic_error("no collection proxy");
  return proxy;
}

TEST_F(CollectionProxies, CountAndReadTheListItselfWithoutAStatement) {
  // Listed in an order the store would not give them.
  const auto proxy = proxy_of({gamma, alpha, beta});
  const uint64_t before = ps::statements_run();
  EXPECT_EQ(proxy->count(), 3);
  EXPECT_EQ(proxy->length(), 3);
  EXPECT_EQ(proxy->size(), 3);
  EXPECT_EQ(proxy->first(), gamma);
  EXPECT_EQ(names(proxy->first(1)), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(names(proxy->first(5)), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  EXPECT_EQ(names(proxy->last(2)), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(proxy->last(), beta);
  EXPECT_EQ(names(proxy->get()), names(proxy->array()));
  std::vector<std::string> visited;
  proxy->each([&](const ps::ManagedObjectPtr& o) { visited.push_back(o->value("name").to_s()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  EXPECT_EQ(ps::statements_run(), before);
  EXPECT_THROW(proxy->first(-1), std::invalid_argument);
  // By name, the same list.
  EXPECT_EQ(proxy->send("get").as_array().size(), 3u);
}

TEST_F(CollectionProxies, WhereMatchesOnlyListedObjectsOfTheEntity) {
  // Inbox and Ideas share their row ids with Beta and Gamma, which are not listed.
  ASSERT_EQ(inbox->object_id().row_id(), beta->object_id().row_id());
  ASSERT_EQ(ideas->object_id().row_id(), gamma->object_id().row_id());
  const auto proxy = proxy_of({alpha, inbox, ideas, delta});
  EXPECT_EQ(proxy->count(), 4);  // the collections are counted ...
  // ... but never matched.
  const ZOQ::Query<Note> notes(proxy);
  EXPECT_EQ(names(notes.where("name").ne("").array()),
            (std::vector<std::string>{"Alpha", "Delta"}));
  EXPECT_EQ(names(notes.sort_by("row_order", pf::Value::symbol("desc")).array()),
            (std::vector<std::string>{"Delta", "Alpha"}));
  EXPECT_EQ(notes.offset(1).count(), 1);
  EXPECT_EQ(proxy->at(1), delta);
  EXPECT_EQ(proxy->sum("row_order"), pf::Value(5));
  // A query from the proxy is a plain query of the entity.
  EXPECT_FALSE(std::dynamic_pointer_cast<ZOQ::ZOQCollectionProxy>(proxy->limit(1)));

  // An unsaved listed note matches in memory; a new object does not join the list.
  auto fresh = Note::create({{"name", "Fresh"}});
  const auto with_fresh = proxy_of({fresh, beta});
  EXPECT_TRUE(with_fresh->create({{"name", "Made"}}));
  EXPECT_EQ(names(ZOQ::Query<Note>(with_fresh).where("name").ne("").array()),
            (std::vector<std::string>{"Beta", "Fresh"}));
  EXPECT_EQ(with_fresh->count(), 2);
}

TEST_F(CollectionProxies, EachVisitsAListedObjectThatWasDeleted) {
  const auto proxy = proxy_of({alpha, beta, gamma});
  beta->destroy();
  ASSERT_TRUE(ZOQ::zoq()->save());
  std::vector<std::string> visited;
  proxy->each([&](const ps::ManagedObjectPtr& o) { visited.push_back(o->value("name").to_s()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(proxy->count(), 3);
  EXPECT_EQ(names(ZOQ::Query<Note>(proxy).where("row_order").gt(0).array()),
            (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(CollectionProxies, TheEntitysClassMustExist) {
  auto info = context()->insert_new_object("AppInfo");
  EXPECT_THROW(ZOQ::zoq(std::vector<ps::ManagedObjectPtr>{info}), ZOQ::NameError);
  // Lists that hold no managed object give the facade.
  EXPECT_EQ(ZOQ::zoq(std::vector<ps::ManagedObjectPtr>{}), ZOQ::zoq());
  EXPECT_TRUE(std::dynamic_pointer_cast<ZOQ::ZOQCollectionProxy>(
      ZOQ::zoq(pf::Value(pf::Array{pf::Value(alpha), pf::Value(beta)}))));
}

TEST_F(ObjectProxies, AnswerForEveryRelationshipToOneAndToMany) {
  const auto proxy = std::dynamic_pointer_cast<ZOQ::ZOQObjectProxy>(alpha->instance_zoq());
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->get(), alpha);
  for (const char* name :
       {"note_collection", "collection_source", "alias_of", "aliases", "get", "destroy"})
    EXPECT_TRUE(proxy->responds_to(name)) << name;
  // Through the base class's test too.
  const pf::Object& object = *proxy;
  EXPECT_TRUE(object.responds_to("aliases"));
  for (const char* name : {"name", "notes", "collection"})
    EXPECT_FALSE(proxy->responds_to(name)) << name;

  // A to-one relationship: its object through the inverse; it holds no set to change.
  const auto parent = proxy->send("note_collection").object_as<ZOQ::ZOQRelationshipQuery>();
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->first(), inbox);
  EXPECT_THROW(parent->add(inbox), pf::NoMethodError);
  EXPECT_EQ(proxy->relationship("note_collection")->first(), inbox);
  // A to-many one, the same with further arguments.
  const auto aliases = proxy->send("aliases", {pf::Value(1), pf::Value("ignored")})
                           .object_as<ZOQ::ZOQRelationshipQuery>();
  ASSERT_TRUE(aliases);
  EXPECT_EQ(aliases->predicate()->format(), proxy->relationship("aliases")->predicate()->format());
  EXPECT_EQ(aliases->count(), 0);
  EXPECT_THROW(proxy->send("name"), pf::NoMethodError);
  EXPECT_THROW(proxy->relationship("notes"), pf::NoMethodError);
}

TEST_F(ObjectProxies, DestroyReachesTheStoreOnlyWithASave) {
  const auto proxy = std::dynamic_pointer_cast<ZOQ::ZOQObjectProxy>(
      ZOQ::zoq(pf::Value(std::static_pointer_cast<ps::ManagedObject>(gamma))));
  ASSERT_TRUE(proxy);
  proxy->send("destroy");
  EXPECT_TRUE(gamma->is_deleted());
  EXPECT_EQ(Note::count(), 3);
  EXPECT_EQ(saved_count("Note"), 4);
  ASSERT_TRUE(ZOQ::zoq()->save());
  EXPECT_EQ(saved_count("Note"), 3);
  // Gone from its context, the object can be deleted no more.
  EXPECT_THROW(proxy->destroy(), pf::NoMethodError);
}

}  // namespace
