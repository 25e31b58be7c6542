// Lists of objects in conditions: a membership names exactly the listed objects of the fetched
// entity, saved or not, in SQL and in memory alike; long lists bind their row ids in groups (and
// are evaluated in memory when a statement could not bind them); an object never equals a row of
// another entity that happens to have its row id.
#include <gtest/gtest.h>

#include <set>

#include "platform/store/Context.h"
#include "platform/store/Statistics.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;
using Op = ps::Predicate::Op;
using P = ps::Predicate;

std::vector<ps::ManagedObjectPtr> make_folders(const ps::ManagedObjectContextPtr& ctx, int n) {
  std::vector<ps::ManagedObjectPtr> out;
  for (int i = 0; i < n; ++i) {
    auto f = ctx->insert_new_object("Folder");
    f->set_value("name", pf::Value("f" + std::to_string(i)));
    f->set_value("position", pf::Value(i));
    out.push_back(f);
  }
  return out;
}

std::vector<ps::ManagedObjectID> ids_of(const std::vector<ps::ManagedObjectPtr>& objects) {
  std::vector<ps::ManagedObjectID> out;
  for (const auto& o : objects)
    out.push_back(o->object_id());
  return out;
}

int64_t count(const ps::ManagedObjectContextPtr& ctx, const P& condition) {
  return *ctx->count_for_fetch_request({"Folder", condition});
}

// Items are made first, so that item rows and folder rows share row ids.
struct Store {
  std::shared_ptr<ps::PersistentStoreCoordinator> coordinator = open(temp_dir() + "/i.sqlite");
  ps::ManagedObjectContextPtr ctx = root(coordinator);
  std::vector<ps::ManagedObjectPtr> items, folders;
  explicit Store(int n) {
    for (int i = 0; i < 3; ++i) {
      auto item = ctx->insert_new_object("Item");
      item->set_value("title", pf::Value("item " + std::to_string(i)));
      items.push_back(item);
    }
    folders = make_folders(ctx, n);
    if (!ctx->save()) throw std::runtime_error("save failed");
  }
};

TEST(StoreMembership, NamesExactlyTheListedObjectsOfTheEntity) {
  Store s(6);
  ASSERT_EQ(s.items[1]->object_id().row_id(), s.folders[1]->object_id().row_id());
  auto unsaved = make_folders(s.ctx, 1)[0];
  unsaved->set_value("name", pf::Value("new"));
  // Two saved folders, the unsaved one, and an item whose row id is a folder's.
  const P listed = P::membership(ids_of({s.folders[0], s.folders[4], unsaved, s.items[1]}));
  const std::set<std::string> expected{"f0", "f4", "new"};
  EXPECT_EQ(names(fetch(s.ctx, "Folder", listed)), expected);
  EXPECT_EQ(count(s.ctx, listed), 3);
  // NOT keeps two values: every other folder.
  EXPECT_EQ(count(s.ctx, P::negation(listed)), 4);
  // Once saved, SQL answers alone, and the unsaved one's new row is found by its row id.
  ASSERT_TRUE(s.ctx->save());
  auto other = root(s.coordinator);
  EXPECT_EQ(names(fetch(other, "Folder", listed)), expected);
  EXPECT_EQ(count(other, P::negation(listed)), 4);
  EXPECT_TRUE(fetch(other, "Folder", P::membership(ids_of({s.items[0], s.items[1]}))).empty());
}

TEST(StoreMembership, ObjectsOfAnotherEntityNeverEqualARow) {
  Store s(3);
  auto item = s.items[1];
  auto folder = s.folders[1];
  ASSERT_EQ(item->object_id().row_id(), folder->object_id().row_id());
  // Parent and self compare with objects of Folder only; items compare with folders only.
  const std::pair<const char*, P> conditions[] = {
      {"self IN {item}", P::comparison("self", Op::In, pf::Value(pf::Array{pf::Value(item)}))},
      {"parent == item", P::comparison("parent", Op::Equal, pf::Value(item))},
      {"parent IN {item}", P::comparison("parent", Op::In, pf::Value(pf::Array{pf::Value(item)}))},
  };
  s.folders[2]->set_to_one("parent", folder);
  ASSERT_TRUE(s.ctx->save());
  for (const auto& [what, condition] : conditions) {
    EXPECT_TRUE(fetch(s.ctx, "Folder", condition).empty()) << what;
    EXPECT_FALSE(condition.evaluate(*s.folders[2])) << what;
  }
  EXPECT_EQ(names(fetch(s.ctx, "Folder", P::comparison("parent", Op::Equal, pf::Value(folder)))),
            std::set<std::string>{"f2"});
  // A to-many membership asks for an item, never a folder of the same row id.
  auto badge = s.ctx->insert_new_object("Badge");
  ASSERT_TRUE(s.ctx->save());
  ASSERT_EQ(badge->object_id().row_id(), 1);
  ASSERT_EQ(s.items[0]->object_id().row_id(), 1);
  s.items[0]->set_to_one("folder", s.folders[0]);
  ASSERT_TRUE(s.ctx->save());
  EXPECT_EQ(
      fetch(s.ctx, "Folder", P::comparison("items", Op::Contains, pf::Value(s.items[0]))).size(),
      1u);
  EXPECT_TRUE(
      fetch(s.ctx, "Folder", P::comparison("items", Op::Contains, pf::Value(badge))).empty());
}

TEST(StoreMembership, LongListsAgreeInSqlAndMemoryAndUnderALowerParameterLimit) {
  // 1,300 listed folders: three groups of row ids; "self IN" takes the same road.
  Store s(1400);
  std::vector<ps::ManagedObjectPtr> listed(s.folders.begin() + 50, s.folders.begin() + 1350);
  pf::Array values;
  for (const auto& f : listed)
    values.push_back(pf::Value(f));
  const P membership = P::membership(ids_of(listed));
  const P self_in = P::comparison("self", Op::In, pf::Value(std::move(values)));
  const P narrowed = P::all_of({membership, P::comparison("position", Op::Less, pf::Value(100))});
  for (int limit : {0, 100}) {
    ps::set_parameter_limit_for_testing(limit);
    for (const P* condition : {&membership, &self_in}) {
      EXPECT_EQ(count(s.ctx, *condition), 1300) << "limit " << limit;
      EXPECT_EQ(count(s.ctx, P::negation(*condition)), 100) << "limit " << limit;
    }
    EXPECT_EQ(names(fetch(s.ctx, "Folder", narrowed)).size(), 50u) << "limit " << limit;
    ps::FetchRequest page{"Folder", membership, {{"position", false}}, 3, 2};
    const auto found = *s.ctx->execute_fetch_request(page);
    EXPECT_EQ(texts(found, "name"), (std::vector<std::string>{"f1347", "f1346", "f1345"}))
        << "limit " << limit;
    EXPECT_EQ(*s.ctx->aggregate_for_fetch_request(page, ps::AggregateFunction::Sum, "position"),
              pf::Value(1347 + 1346 + 1345))
        << "limit " << limit;
  }
  ps::set_parameter_limit_for_testing(0);
  // And with unsaved changes, in memory: one more listed folder now comes below 100.
  s.folders[1340]->set_value("position", pf::Value(-5));
  EXPECT_EQ(count(s.ctx, narrowed), 51);
}

TEST(StoreMembership, EachRunOfAStatementIsCounted) {
  Store s(2);
  auto ctx = root(s.coordinator);
  fetch(ctx, "Folder");
  const uint64_t before = ps::statements_run();
  fetch(ctx, "Folder");
  count(ctx, {});
  EXPECT_EQ(ps::statements_run() - before, 2u);
}

}  // namespace
