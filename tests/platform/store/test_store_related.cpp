// The values of a to-many relationship of many owners at once: for every owner, the same members
// in the same order with the same values as its own relationship gives, whether the store's rows
// answer or objects in memory do (unsaved insertions, deletions, moves and changes, relationships
// already loaded, owners not saved yet, a child context), over more owners than one statement
// takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;

// One owner's members as text: "<title>:<rank>" each, in order.
using Members = std::vector<std::string>;

std::string text_of(const pf::Value& title, const pf::Value& rank) {
  return (title.is_nil() ? std::string("-") : title.as_string()) + ":" +
         (rank.is_nil() ? std::string("-") : std::to_string(rank.as_integer()));
}

// What each owner's own relationship answers (which loads it).
std::vector<Members> by_objects(const ps::ManagedObjectContextPtr& ctx,
                                const std::vector<ps::ManagedObjectID>& owners) {
  std::vector<Members> out;
  for (const auto& id : owners) {
    Members members;
    if (auto owner = id.is_null() ? nullptr : ctx->existing_object_with_id(id))
      for (const auto& item : owner->to_many("items"))
        members.push_back(text_of(item->value("title"), item->value("rank")));
    out.push_back(std::move(members));
  }
  return out;
}

std::vector<Members> by_values(const ps::ManagedObjectContextPtr& ctx,
                               const std::vector<ps::ManagedObjectID>& owners,
                               std::vector<std::vector<ps::ManagedObjectID>>* ids = nullptr) {
  ps::StoreError error;
  const auto related = ctx->related_values(owners, "items", {"title", "rank"}, &error);
  if (!related) throw std::runtime_error(error.debug_description());
  std::vector<Members> out;
  for (const auto& r : *related) {
    EXPECT_EQ(r.values.size(), 2 * r.ids.size());
    Members members;
    for (size_t k = 0; k < r.ids.size(); ++k)
      members.push_back(text_of(r.values[2 * k], r.values[2 * k + 1]));
    out.push_back(std::move(members));
    if (ids) ids->push_back(r.ids);
  }
  return out;
}

// 600 folders, folder n holding n % 4 items (titled "<n>.<k>", ranked k), saved; answers the
// folders' IDs in order.
std::vector<ps::ManagedObjectID> make_library(const ps::ManagedObjectContextPtr& ctx) {
  std::vector<ps::ManagedObjectPtr> folders;
  for (int n = 0; n < 600; ++n) {
    auto folder = ctx->insert_new_object("Folder");
    folder->set_value("name", pf::Value("F" + std::to_string(n)));
    folders.push_back(folder);
    for (int k = 0; k < n % 4; ++k) {
      auto item = ctx->insert_new_object("Item");
      item->set_value("title", pf::Value(std::to_string(n) + "." + std::to_string(k)));
      item->set_value("rank", pf::Value(k));
      item->set_to_one("folder", folder);
    }
  }
  EXPECT_TRUE(ctx->save());
  std::vector<ps::ManagedObjectID> ids;
  for (const auto& f : folders)
    ids.push_back(f->object_id());
  return ids;
}

TEST(StoreRelatedValues, EveryOwnerGetsWhatItsOwnRelationshipGives) {
  auto store = open(temp_dir() + "/index.sqlite");
  const auto owners = make_library(root(store));

  // Nothing in memory: the rows answer, two statements' worth of owners.
  auto fresh = root(store);
  std::vector<std::vector<ps::ManagedObjectID>> ids;
  const auto from_rows = by_values(fresh, owners, &ids);
  EXPECT_TRUE(fresh->registered_objects().empty()) << "no object is made of a row";
  EXPECT_EQ(from_rows, by_objects(fresh, owners));
  EXPECT_EQ(from_rows[7], (Members{"7.0:0", "7.1:1", "7.2:2"}));
  for (const auto& member : ids[7])
    EXPECT_EQ(fresh->existing_object_with_id(member)->value("title").as_string().rfind("7.", 0),
              0u);

  // Changes not saved yet, and relationships already in memory.
  auto changed = root(store);
  auto object = [&](int n) { return changed->existing_object_with_id(owners[n]); };
  auto item_of = [&](int n, int k) { return object(n)->to_many("items")[k]; };
  auto added = changed->insert_new_object("Item");
  added->set_value("title", pf::Value("new in 5"));
  added->set_to_one("folder", object(5));
  changed->delete_object(item_of(7, 1));
  item_of(9, 0)->set_to_one("folder", object(10));  // moved from 9 to 10
  item_of(11, 2)->set_value("title", pf::Value("renamed"));
  // Folder 13's relationship is not in memory: its item changes through the item alone.
  std::vector<ps::ManagedObjectPtr> thirteen;
  for (const auto& o :
       fetch(changed, "Item",
             ps::Predicate::comparison("folder", ps::Predicate::Op::Equal, pf::Value(object(13)))))
    thirteen.push_back(o);
  ASSERT_EQ(thirteen.size(), 1u);
  thirteen[0]->set_value("rank", pf::Value(99));
  auto newcomer = changed->insert_new_object("Folder");
  newcomer->set_value("name", pf::Value("new folder"));
  auto inside = changed->insert_new_object("Item");
  inside->set_value("title", pf::Value("in the new folder"));
  inside->set_to_one("folder", newcomer);
  auto with_new = owners;
  with_new.push_back(newcomer->object_id());
  with_new.push_back(ps::ManagedObjectID());  // nothing: none
  const auto with_changes = by_values(changed, with_new);
  EXPECT_EQ(with_changes, by_objects(changed, with_new));
  EXPECT_EQ(with_changes[5], (Members{"5.0:0", "new in 5:0"}));
  EXPECT_EQ(with_changes[7], (Members{"7.0:0", "7.2:2"}));
  EXPECT_EQ(with_changes[9], (Members{}));
  EXPECT_EQ(with_changes[10], (Members{"9.0:0", "10.0:0", "10.1:1"})) << "by row";
  EXPECT_EQ(with_changes[11], (Members{"11.0:0", "11.1:1", "renamed:2"}));
  EXPECT_EQ(with_changes[13], (Members{"13.0:99"}));
  EXPECT_EQ(with_changes[600], (Members{"in the new folder:0"}));
  EXPECT_EQ(with_changes[601], (Members{}));

  // A child context sees its parent's unsaved changes and its own.
  auto kid = child(changed);
  auto moved = kid->existing_object_with_id(item_of(10, 0)->object_id());
  moved->set_to_one("folder", kid->existing_object_with_id(owners[12]));
  EXPECT_EQ(by_values(kid, with_new), by_objects(kid, with_new));
}

TEST(StoreRelatedValues, WhatTheModelLacksIsRefused) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto folder = ctx->insert_new_object("Folder");
  folder->set_value("name", pf::Value("F"));
  auto item = ctx->insert_new_object("Item");
  item->set_to_one("folder", folder);
  ASSERT_TRUE(ctx->save());
  const std::vector<ps::ManagedObjectID> owners{folder->object_id()};
  EXPECT_THROW(ctx->related_values(owners, "nothing", {}), std::invalid_argument);
  EXPECT_THROW(ctx->related_values(owners, "parent", {}), std::invalid_argument) << "a to-one";
  EXPECT_THROW(ctx->related_values(owners, "items", {"nothing"}), std::invalid_argument);
  EXPECT_THROW(ctx->related_values({folder->object_id(), item->object_id()}, "items", {}),
               std::invalid_argument)
      << "owners of two entities";
  const auto none = ctx->related_values({ps::ManagedObjectID()}, "items", {"title"});
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 1u);
  EXPECT_TRUE((*none)[0].ids.empty());
  const auto ids_only = ctx->related_values(owners, "items", {});
  ASSERT_TRUE(ids_only);
  EXPECT_EQ((*ids_only)[0].ids, std::vector<ps::ManagedObjectID>{item->object_id()});
  EXPECT_TRUE((*ids_only)[0].values.empty());
}

}  // namespace
