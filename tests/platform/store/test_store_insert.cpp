// New objects made with their values at once (`insert_new_object` with values): they hold, and
// save, what inserting and then setting each value and relationship gives; what is refused is
// refused before anything is inserted. And objects are made by the factory registered last.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;

// A failed ASSERT leaves only this helper, not the test that called it: the failure is recorded
// and the caller goes on with its next line.
void save(const ps::ManagedObjectContextPtr& ctx) {
  ps::StoreError error;
  ASSERT_TRUE(ctx->save(&error)) << error.debug_description();
}

// An item made both ways in one context: with its values at once, and one value after another.
struct Made {
  ps::ManagedObjectPtr at_once, one_by_one;
};

// `keys` and `values` run in parallel, and either destination may be null, meaning no
// relationship. Both items are made from the same input, so any difference between them comes from
// the way they were made.
Made make_item(const ps::ManagedObjectContextPtr& ctx, const std::vector<std::string>& keys,
               const std::vector<pf::Value>& values, const ps::ManagedObjectPtr& folder,
               const ps::ManagedObjectPtr& original) {
  const auto& entity = *ctx->persistent_store_coordinator()->managed_object_model()->entity("Item");
  // Insertion takes attribute places, not names. A key that is given twice yields the same place
  // twice, which is how the case of a repeated title reaches both ways of setting it.
  std::vector<size_t> places;
  for (const auto& key : keys)
    places.push_back(entity.attribute(key)->index);
  // Each relationship is paired with the destination at the same position. The destinations are
  // plain pointers that own nothing; the caller's shared pointers keep the objects alive during
  // the call.
  const ps::RelationshipDescription* to_ones[] = {entity.relationship("folder"),
                                                  entity.relationship("original")};
  ps::ManagedObject* destinations[] = {folder.get(), original.get()};
  Made made;
  // The item made at once comes first, and the order matters: the test later expects it before its
  // twin in the folder's items and in the original's copies.
  made.at_once = ctx->insert_new_object(entity, {places, values, to_ones, destinations});
  made.one_by_one = ctx->insert_new_object("Item");
  made.one_by_one->set_attribute_values(places, values);
  made.one_by_one->set_to_one("folder", folder);
  made.one_by_one->set_to_one("original", original);
  return made;
}

TEST(StoreInsert, ObjectsMadeWithTheirValuesHoldWhatSettingThemGives) {
  const std::string path = temp_dir() + "/index.sqlite";
  auto store = open(path);
  auto ctx = root(store);
  auto folder = ctx->insert_new_object("Folder");
  folder->set_value("name", pf::Value("F"));
  auto original = ctx->insert_new_object("Item");
  original->set_value("title", pf::Value("original"));
  save(ctx);  // one destination saved, the other below not

  struct Case {
    std::vector<std::string> keys;
    std::vector<pf::Value> values;
    bool in_folder, with_original;
  };
  // No converted result is written down, for example what 2.9 becomes as a rank. The test asks
  // only that both ways arrive at the same value of the same kind.
  const std::vector<Case> cases = {
      {{"title", "rank", "done"}, {pf::Value("Plain"), 3, true}, true, true},
      // Values converted to the attribute's type, as setting them converts them.
      {{"rank", "done"}, {pf::Value(2.9), pf::Value(5)}, true, false},
      {{"title"}, {pf::Value::symbol("sym")}, false, true},
      // Nothing given: the defaults, and no relationship.
      {{}, {}, false, false},
      // A key given twice: the last value counts.
      {{"title", "title"}, {pf::Value("first"), pf::Value("last")}, false, false},
      {{"title", "rank"}, {pf::Value(), pf::Value()}, true, false},
  };
  std::vector<Made> all;
  for (const auto& c : cases) {
    // Names the case in failure messages by its first value. The case without values needs its own
    // text, since there is no front element to read.
    SCOPED_TRACE(c.values.empty() ? std::string("defaults") : c.values.front().inspect());
    const Made m = make_item(ctx, c.keys, c.values, c.in_folder ? folder : nullptr,
                             c.with_original ? original : nullptr);
    EXPECT_EQ(m.at_once->changed_values(), m.one_by_one->changed_values());
    for (const char* key : {"title", "rank", "done"}) {
      EXPECT_EQ(m.at_once->value(key), m.one_by_one->value(key)) << key;
      // The kind is compared on its own, so that an integer and a double of equal size cannot pass
      // as the same result.
      EXPECT_EQ(m.at_once->value(key).kind(), m.one_by_one->value(key).kind()) << key;
    }
    EXPECT_TRUE(m.at_once->is_inserted());
    EXPECT_TRUE(m.at_once->object_id().is_temporary_id());
    EXPECT_EQ(ctx->object_registered_for_id(m.at_once->object_id()), m.at_once);
    all.push_back(m);
  }
  // The other sides of the relationships hold both ways alike, in the order they were made.
  std::map<const ps::ManagedObject*, std::string> label;
  std::vector<std::string> expected_in_folder, expected_copies;
  // Works out what the other sides should list. Cases 0, 1 and 5 are in the folder, which gives
  // six labels starting with "0 at once" and "0 one by one"; cases 0 and 2 have the original,
  // which gives four.
  for (size_t i = 0; i < all.size(); ++i) {
    const std::vector<std::string> both = {std::to_string(i) + " at once",
                                           std::to_string(i) + " one by one"};
    label[all[i].at_once.get()] = both[0];
    label[all[i].one_by_one.get()] = both[1];
    if (cases[i].in_folder)
      expected_in_folder.insert(expected_in_folder.end(), both.begin(), both.end());
    if (cases[i].with_original)
      expected_copies.insert(expected_copies.end(), both.begin(), both.end());
  }
  // An object that is not one of the made items becomes "?", so a stray member shows up as a
  // mismatch in the list.
  auto labels = [&](const std::vector<ps::ManagedObjectPtr>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects)
      out.push_back(label.count(o.get()) ? label[o.get()] : std::string("?"));
    return out;
  };
  EXPECT_EQ(labels(folder->to_many("items")), expected_in_folder);
  EXPECT_EQ(labels(original->to_many("copies")), expected_copies);
  // Two items for each of the six cases make twelve. The folder and the original were saved
  // before, so they no longer count as inserted.
  EXPECT_EQ(ctx->inserted_objects().size(), 2 * cases.size());
  save(ctx);

  // Saved, both read back alike.
  auto fresh = root(open(path));
  // The twelve items made here and the original.
  ASSERT_EQ(fetch(fresh, "Item").size(), 2 * cases.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) {
    // The identifiers are read after the save, when they are no longer temporary, and so can be
    // looked up in a context that has never seen these objects.
    const auto a = fresh->existing_object_with_id(all[i].at_once->object_id());
    const auto b = fresh->existing_object_with_id(all[i].one_by_one->object_id());
    ASSERT_TRUE(a && b);
    for (const char* key : {"title", "rank", "done"})
      EXPECT_EQ(a->value(key), b->value(key)) << i;
    EXPECT_EQ(a->to_one_id("folder"), b->to_one_id("folder")) << i;
    EXPECT_EQ(a->to_one_id("original"), b->to_one_id("original")) << i;
  }
}

// A badge has one owner and an item one badge, so giving the badge to a new item has to undo the
// old link on both sides, just as setting the relationship would.
TEST(StoreInsert, AOneToOneGivenAtOnceIsTakenFromItsFormerOwner) {
  auto ctx = root(open(temp_dir() + "/index.sqlite"));
  auto first = ctx->insert_new_object("Item");
  auto badge = ctx->insert_new_object("Badge");
  badge->set_to_one("owner", first);
  // Saved first so that `first` and the badge start without pending changes. The updated state
  // checked at the end can then come only from the insertion.
  save(ctx);
  const auto& entity = *ctx->persistent_store_coordinator()->managed_object_model()->entity("Item");
  const size_t title[] = {entity.attribute("title")->index};
  const pf::Value values[] = {pf::Value("second")};
  const ps::RelationshipDescription* to_ones[] = {entity.relationship("badge")};
  ps::ManagedObject* destinations[] = {badge.get()};
  auto second = ctx->insert_new_object(entity, {title, values, to_ones, destinations});
  EXPECT_EQ(badge->to_one("owner"), second);
  EXPECT_FALSE(first->to_one("badge"));
  // The former owner was not named in the call, yet it lost its badge and has to be marked as
  // changed along with the badge.
  EXPECT_TRUE(first->is_updated());
  EXPECT_TRUE(badge->is_updated());
}

TEST(StoreInsert, WhatIsRefusedIsRefusedBeforeAnythingIsInserted) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto other = root(open(temp_dir() + "/other.sqlite"));
  auto folder = ctx->insert_new_object("Folder");
  auto theirs = other->insert_new_object("Folder");
  auto badge = ctx->insert_new_object("Badge");
  const auto& model = *store->managed_object_model();
  const auto& item = *model.entity("Item");
  // Qualified because the local `model` hides the function of that name. Keeping the pointer here
  // also keeps the second model alive until the last refusal has used its entity.
  const auto other_model = store_test::model();  // an equal model, not this store's
  const size_t title = item.attribute("title")->index, rank = item.attribute("rank")->index;
  const ps::RelationshipDescription* in_folder = item.relationship("folder");
  const ps::RelationshipDescription* copies = item.relationship("copies");
  const ps::RelationshipDescription* folder_parent = model.entity("Folder")->relationship("parent");

  struct Refusal {
    const char* what;
    std::function<void()> insert;
  };
  // The calls are wrapped in functions so that none of them runs before the counts below are
  // taken. Each is meant to be wrong in one respect only.
  const std::vector<Refusal> refusals = {
      {"a value of the wrong kind",
       [&] {
         // The first value is acceptable and the second is not, so an insertion that checked
         // values while storing them would already have made an item with a title.
         const size_t places[] = {title, rank};
         const pf::Value values[] = {pf::Value("t"), pf::Value("many")};
         ctx->insert_new_object(item, {places, values, {}, {}});
       }},
      {"fewer values than places",
       [&] {
         const size_t places[] = {title, rank};
         const pf::Value values[] = {pf::Value("t")};
         ctx->insert_new_object(item, {places, values, {}, {}});
       }},
      {"a place beyond the attributes",
       [&] {
         const size_t places[] = {99};
         const pf::Value values[] = {pf::Value("t")};
         ctx->insert_new_object(item, {places, values, {}, {}});
       }},
      {"a to-many relationship",
       [&] {
         // The destination is null, so there is nothing to link; the kind of relationship alone is
         // reason enough to refuse.
         const ps::RelationshipDescription* to_ones[] = {copies};
         ps::ManagedObject* destinations[] = {nullptr};
         ctx->insert_new_object(item, {{}, {}, to_ones, destinations});
       }},
      {"another entity's relationship",
       [&] {
         // The relationship is to-one and the destination is a Folder, as it requires. What is
         // wrong is that it belongs to Folder and not to Item.
         const ps::RelationshipDescription* to_ones[] = {folder_parent};
         ps::ManagedObject* destinations[] = {folder.get()};
         ctx->insert_new_object(item, {{}, {}, to_ones, destinations});
       }},
      {"an object of another entity",
       [&] {
         const ps::RelationshipDescription* to_ones[] = {in_folder};
         ps::ManagedObject* destinations[] = {badge.get()};
         ctx->insert_new_object(item, {{}, {}, to_ones, destinations});
       }},
      {"an object of another context",
       [&] {
         // The object has the right entity, but it lives in a context over another store.
         const ps::RelationshipDescription* to_ones[] = {in_folder};
         ps::ManagedObject* destinations[] = {theirs.get()};
         ctx->insert_new_object(item, {{}, {}, to_ones, destinations});
       }},
      {"an entity of another model",
       [&] { ctx->insert_new_object(*other_model->entity("Item"), {}); }},
  };
  // The counts include the folder and the badge made above. They are taken once, so anything a
  // refused call left behind would also show in the cases after it.
  const size_t registered = ctx->registered_objects().size();
  const size_t inserted = ctx->inserted_objects().size();
  for (const auto& r : refusals) {
    EXPECT_ANY_THROW(r.insert()) << r.what;
    EXPECT_EQ(ctx->registered_objects().size(), registered) << r.what;
    EXPECT_EQ(ctx->inserted_objects().size(), inserted) << r.what;
    // Looks at the other side of the relationship too, where a half-made item could remain
    // although the context does not list it.
    EXPECT_TRUE(folder->to_many("items").empty()) << r.what;
  }
}

// Objects of an entity class of the test's own, told apart by their type.
class Marked : public ps::ManagedObject {};
// A second type, needed to tell a factory that replaced another from the one it replaced.
class MarkedAgain : public ps::ManagedObject {};

TEST(StoreInsert, ObjectsAreMadeByTheFactoryRegisteredLast) {
  auto ctx = root(open(temp_dir() + "/index.sqlite"));
  // Registration is shared by the whole process, so the destructor removes it however the test
  // ends, by an exception too. An empty factory means that no class is registered for the entity.
  struct Restore {
    ~Restore() { ps::ManagedObject::register_class("Folder", {}); }
  } restore;
  EXPECT_FALSE(dynamic_cast<Marked*>(ctx->insert_new_object("Folder").get()));
  ps::ManagedObject::register_class("Folder", [] { return std::make_shared<Marked>(); });
  EXPECT_TRUE(dynamic_cast<Marked*>(ctx->insert_new_object("Folder").get()));
  EXPECT_TRUE(dynamic_cast<Marked*>(ctx->insert_new_object("Folder").get()));
  EXPECT_FALSE(dynamic_cast<Marked*>(ctx->insert_new_object("Item").get())) << "its entity only";
  // The version has to differ after a registration, even one that replaces a factory for the same
  // entity. Only the difference is checked, not by how much it moves.
  const uint64_t before = ps::ManagedObject::classes_version();
  ps::ManagedObject::register_class("Folder", [] { return std::make_shared<MarkedAgain>(); });
  EXPECT_NE(ps::ManagedObject::classes_version(), before);
  EXPECT_TRUE(dynamic_cast<MarkedAgain*>(ctx->insert_new_object("Folder").get()));
  // Made on another thread too, where nothing was made before.
  ps::ManagedObjectPtr elsewhere;
  auto background = root(ctx->persistent_store_coordinator());
  // The thread is joined at once, so `elsewhere` is written before it is read below and the
  // background context is never used by two threads at a time.
  std::thread([&] { elsewhere = background->insert_new_object("Folder"); }).join();
  EXPECT_TRUE(dynamic_cast<MarkedAgain*>(elsewhere.get()));
  // With the registration removed, new folders are no longer made by the last factory, even though
  // it has already been used on this thread.
  ps::ManagedObject::register_class("Folder", {});
  EXPECT_FALSE(dynamic_cast<MarkedAgain*>(ctx->insert_new_object("Folder").get()));
}

}  // namespace
