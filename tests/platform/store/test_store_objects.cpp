// Objects, their IDs and relationships, and contexts: what is saved is found again after the
// store is opened anew, one object per row, both sides of relationships in step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"
#include "tests/support/Support.h"

namespace {

using namespace store_test;

// The folder is only inserted; it has a temporary ID and no row until the caller saves.
ps::ManagedObjectPtr folder(const ps::ManagedObjectContextPtr& ctx, const std::string& name,
                            int position = 0) {
  auto f = ctx->insert_new_object("Folder");
  f->set_value("name", pf::Value(name));
  f->set_value("position", pf::Value(position));
  return f;
}

// Without a folder the relationship is left untouched. A folder that is given must come from the
// same context, since set_to_one throws for an object of another one.
ps::ManagedObjectPtr item(const ps::ManagedObjectContextPtr& ctx, const std::string& title,
                          const ps::ManagedObjectPtr& in = nullptr, int rank = 0) {
  auto i = ctx->insert_new_object("Item");
  i->set_value("title", pf::Value(title));
  i->set_value("rank", pf::Value(rank));
  if (in) i->set_to_one("folder", in);
  return i;
}

// ASSERT_TRUE returns only from this helper. A failed save is recorded as a fatal failure, but the
// calling test goes on with its next line.
void save(const ps::ManagedObjectContextPtr& ctx) {
  ps::StoreError error;
  ASSERT_TRUE(ctx->save(&error)) << error.debug_description();
}

TEST(StoreObjects, SavedObjectsAreFoundByTheirUriAfterReopening) {
  const std::string path = temp_dir() + "/index.sqlite";
  // Only these strings leave the block below. The store, the context and the objects are local to
  // it, so the values checked afterwards have to come from the file.
  std::string folder_uri, item_uri, deleted_uri, uuid;
  {
    auto store = open(path);
    ASSERT_TRUE(store);
    uuid = store->store_uuid();
    auto ctx = root(store);
    auto f = folder(ctx, "Inbox", 3);
    f->set_value("open", pf::Value(true));
    f->set_value("score", pf::Value(2.5));
    // The fractions .25 and .5 have exact binary forms, so the dates and scores can be compared
    // with plain equality after the round trip.
    f->set_value("stamp", pf::Value(pf::Date(1700000000.25)));
    // The length is given explicitly because the first byte is a NUL; built from the literal
    // alone, the string would be empty. The bytes cover an embedded zero and a value that is not
    // valid UTF-8.
    f->set_value("blob", pf::Value(pf::Data(std::string("\0\x01\xff", 3))));
    auto i = item(ctx, "Plan", f);
    auto gone = item(ctx, "Gone", f);
    // Before the first save the ID is temporary: its URI names no store, and a "t" with 16 hex
    // digits stands where a saved object has "p" and its row id.
    EXPECT_TRUE(f->object_id().is_temporary_id());
    EXPECT_THAT(f->object_id().uri_representation(),
                testing::MatchesRegex("x-coredata:///Folder/t[0-9a-f]{16}"));
    save(ctx);
    EXPECT_FALSE(f->object_id().is_temporary_id());
    folder_uri = f->object_id().uri_representation();
    item_uri = i->object_id().uri_representation();
    // "Gone" is saved before it is deleted, so this URI is a permanent one that once named a real
    // row.
    deleted_uri = gone->object_id().uri_representation();
    EXPECT_EQ(folder_uri, "x-coredata://" + uuid + "/Folder/p1");
    ctx->delete_object(gone);
    save(ctx);
  }
  auto store = open(path);
  ASSERT_TRUE(store);
  // The UUID is part of every permanent URI, so the URIs kept above can be resolved only if it
  // survives reopening.
  EXPECT_EQ(store->store_uuid(), uuid);
  auto ctx = root(store);
  auto f = ctx->existing_object_with_id(store->managed_object_id_for_uri(folder_uri));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->value("name"), pf::Value("Inbox"));
  EXPECT_EQ(f->value("position"), pf::Value(3));
  EXPECT_EQ(f->value("open"), pf::Value(true));
  EXPECT_EQ(f->value("score"), pf::Value(2.5));
  EXPECT_EQ(f->value("stamp"), pf::Value(pf::Date(1700000000.25)));
  EXPECT_EQ(f->value("blob"), pf::Value(pf::Data(std::string("\0\x01\xff", 3))));
  auto i = ctx->existing_object_with_id(store->managed_object_id_for_uri(item_uri));
  ASSERT_TRUE(i);
  // This compares pointers: following the relationship must lead to the very object that the
  // lookup by URI returned.
  EXPECT_EQ(i->to_one("folder"), f);
  EXPECT_EQ(texts(f->to_many("items"), "title"), std::vector<std::string>{"Plan"});

  ps::StoreError error;
  // A deleted row is reported as ObjectNotFound with a null result, not by an exception.
  EXPECT_FALSE(ctx->existing_object_with_id(store->managed_object_id_for_uri(deleted_uri), &error));
  EXPECT_EQ(error.code, ps::StoreErrorCode::ObjectNotFound);
}

// Only the exact spelling that uri_representation produces is accepted; anything else gives a null
// ID instead of a best guess.
TEST(StoreObjects, UriParsingIsStrict) {
  auto store = open(temp_dir() + "/index.sqlite");
  ASSERT_TRUE(store);
  auto ctx = root(store);
  folder(ctx, "One");
  save(ctx);
  const std::string u = store->store_uuid();
  const std::string good = "x-coredata://" + u + "/Folder/p1";
  // Shows first that the well-formed URI resolves, since otherwise the list below could pass with
  // a parser that refuses everything.
  ASSERT_FALSE(store->managed_object_id_for_uri(good).is_null());
  // Row ids start at 1 and have no leading zeros, signs or trailing characters, so p0, p01, p-1
  // and "p1 " all fail. The 20-digit number is too large for 64 bits and must be refused, not
  // wrapped round to some other row. Scheme and entity name are case-sensitive, and both a foreign
  // and an absent store UUID are refused.
  const std::string bad[] = {
      "",
      "junk",
      "x-coredata://" + u + "/Folder/p",
      "x-coredata://" + u + "/Folder/p0",
      "x-coredata://" + u + "/Folder/p01",
      "x-coredata://" + u + "/Folder/p-1",
      "x-coredata://" + u + "/Folder/p1 ",
      "x-coredata://" + u + "/Folder/p1/",
      "x-coredata://" + u + "/Folder/p1?x=1",
      "x-coredata://" + u + "/Folder/p1 OR 1=1",
      "x-coredata://" + u + "/Folder/p99999999999999999999",
      "x-coredata://" + u + "/Folder/t1",
      "x-coredata://" + u + "/folder/p1",
      "x-coredata://" + u + "/Nothing/p1",
      "x-coredata://" + u + "/Folder\"; DROP TABLE Folder; --/p1",
      "x-coredata://00000000-0000-0000-0000-000000000000/Folder/p1",
      "x-coredata:///Folder/p1",
      "X-COREDATA://" + u + "/Folder/p1",
      "file://" + u + "/Folder/p1",
  };
  for (const auto& text : bad)
    EXPECT_TRUE(store->managed_object_id_for_uri(text).is_null()) << text;
  // A well-formed URI of this store whose row does not exist finds nothing.
  EXPECT_FALSE(ctx->existing_object_with_id(
      store->managed_object_id_for_uri("x-coredata://" + u + "/Folder/p42")));
  EXPECT_EQ(fetch(ctx, "Folder").size(), 1u);
}

// Deleting the newest row is the telling case. By default SQLite gives a new row the largest row
// id in use plus one, so with A in row 1 and B in row 2, deleting B would let C take 2, and B's
// old URI would then find C.
TEST(StoreObjects, RowIdsOfDeletedObjectsAreNeverReused) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto a = folder(ctx, "A");
  auto b = folder(ctx, "B");
  save(ctx);
  const std::string b_uri = b->object_id().uri_representation();
  ctx->delete_object(b);
  save(ctx);
  auto c = folder(ctx, "C");
  save(ctx);
  EXPECT_NE(c->object_id().uri_representation(), b_uri);
  EXPECT_FALSE(ctx->existing_object_with_id(store->managed_object_id_for_uri(b_uri)));
}

TEST(StoreObjects, OneObjectPerRowInAContext) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto f = folder(ctx, "A");
  item(ctx, "x", f);
  save(ctx);
  auto again = fetch(ctx, "Folder");
  ASSERT_EQ(again.size(), 1u);
  // These are pointer comparisons: a fetch, a lookup by ID and a relationship must all lead to the
  // object the context already holds, or changes made through one would be missing from another.
  EXPECT_EQ(again[0], f);
  EXPECT_EQ(ctx->existing_object_with_id(f->object_id()), f);
  EXPECT_EQ(fetch(ctx, "Item")[0]->to_one("folder"), f);

  // Another context over the same store has its own object for the row.
  auto other = root(store);
  auto theirs = fetch(other, "Folder");
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_NE(theirs[0], f);
  // IDs compare equal across contexts although the objects differ, so an ID is the way to carry a
  // reference from one context to another.
  EXPECT_TRUE(theirs[0]->object_id() == f->object_id());
  EXPECT_EQ(other->existing_object_with_id(f->object_id()), theirs[0]);
}

TEST(StoreObjects, RelationshipsKeepBothSidesInStep) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto a = folder(ctx, "A");
  auto b = folder(ctx, "B");
  auto x = item(ctx, "x", a);
  auto y = item(ctx, "y");
  // The change is made on the to-many side here, and the item's to-one must follow. For x it went
  // the other way, through set_to_one in the helper.
  a->add_to_many("items", y);
  EXPECT_EQ(y->to_one("folder"), a);
  EXPECT_EQ(texts(a->to_many("items"), "title"), (std::vector<std::string>{"x", "y"}));
  save(ctx);

  // Setting the new folder also takes x out of A's list, though A itself is not touched; otherwise
  // x would be listed in two folders.
  x->set_to_one("folder", b);
  EXPECT_EQ(texts(a->to_many("items"), "title"), std::vector<std::string>{"y"});
  EXPECT_EQ(texts(b->to_many("items"), "title"), std::vector<std::string>{"x"});
  b->remove_from_many("items", x);
  EXPECT_FALSE(x->to_one("folder"));

  // One-to-one: giving the badge to another item takes it from the first.
  auto badge = ctx->insert_new_object("Badge");
  badge->set_to_one("owner", x);
  EXPECT_EQ(x->to_one("badge"), badge);
  // Three objects change in this one call: y gains the badge, the badge's owner turns from x to y,
  // and x is left without one.
  y->set_to_one("badge", badge);
  EXPECT_EQ(badge->to_one("owner"), y);
  EXPECT_FALSE(x->to_one("badge"));
  save(ctx);

  // What the store holds agrees, read by a fresh context.
  auto fresh = root(store);
  // Sorted by name, so that folders[0] is A and folders[1] is B.
  auto folders = fetch(fresh, "Folder", {}, {{"name"}});
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(texts(folders[0]->to_many("items"), "title"), std::vector<std::string>{"y"});
  EXPECT_TRUE(folders[1]->to_many("items").empty());
  auto badges = fetch(fresh, "Badge");
  ASSERT_EQ(badges.size(), 1u);
  EXPECT_EQ(badges[0]->to_one("owner")->value("title"), pf::Value("y"));

  // The refusals in turn: an object of the wrong entity, an object of another context, an unknown
  // property, and a value that the attribute cannot convert.
  EXPECT_THROW(x->set_to_one("folder", badge), std::invalid_argument);
  EXPECT_THROW(x->set_to_one("folder", folders[0]), std::invalid_argument);  // other context
  EXPECT_THROW(x->set_value("nothing", pf::Value(1)), std::invalid_argument);
  EXPECT_THROW(x->set_value("rank", pf::Value("high")), std::invalid_argument);
}

// The cascade runs down from top to sub and on to its item inner. The items copy and outside only
// point at inner through "original", so they must outlive it with that link cleared.
TEST(StoreObjects, DeleteRulesCascadeAndNullify) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto top = folder(ctx, "top");
  auto sub = folder(ctx, "sub");
  sub->set_to_one("parent", top);
  auto inner = item(ctx, "inner", sub);
  auto outside = item(ctx, "outside");
  auto copy = item(ctx, "copy");
  copy->set_to_one("original", inner);
  outside->set_to_one("original", inner);
  save(ctx);

  // The rules take effect at once, not at the save: the checks that follow see the deleted flags
  // and the cleared link while the store still holds all the rows.
  ctx->delete_object(top);
  EXPECT_TRUE(sub->is_deleted());
  EXPECT_TRUE(inner->is_deleted());
  EXPECT_FALSE(copy->is_deleted());
  EXPECT_FALSE(copy->to_one("original"));
  // The three are top, sub and inner; the cascade enters what it reaches in the change set along
  // with the object that was named.
  EXPECT_EQ(ctx->deleted_objects().size(), 3u);
  save(ctx);

  auto fresh = root(store);
  EXPECT_TRUE(fetch(fresh, "Folder").empty());
  EXPECT_EQ(texts(fetch(fresh, "Item", {}, {{"title"}}), "title"),
            (std::vector<std::string>{"copy", "outside"}));
  // The cleared links must have been written too, or the stored items would still refer to a row
  // that is gone.
  for (const auto& o : fetch(fresh, "Item"))
    EXPECT_FALSE(o->to_one("original"));
}

TEST(StoreObjects, ChangeSetsFollowWhatWasChanged) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto f = folder(ctx, "A");
  EXPECT_TRUE(f->is_inserted());
  EXPECT_EQ(ctx->inserted_objects().size(), 1u);
  save(ctx);
  EXPECT_FALSE(ctx->has_changes());
  f->set_value("name", pf::Value("A"));  // the same value changes nothing
  EXPECT_FALSE(ctx->has_changes());
  f->set_value("name", pf::Value("B"));
  EXPECT_TRUE(f->is_updated());
  // Only the changed property is listed, with its new value; the last saved one stays available
  // through committed_value until the next save.
  EXPECT_EQ(f->changed_values(), (pf::Dictionary{{"name", pf::Value("B")}}));
  EXPECT_EQ(f->committed_value("name"), pf::Value("A"));
  ctx->rollback();
  EXPECT_EQ(f->value("name"), pf::Value("A"));
  EXPECT_FALSE(ctx->has_changes());

  // An object inserted and deleted before any save leaves no trace.
  auto temp = folder(ctx, "temp");
  // The object has no row to remove, so it must drop out of the inserted objects without entering
  // the deleted ones, and the save that follows has nothing to do.
  ctx->delete_object(temp);
  EXPECT_FALSE(ctx->has_changes());
  save(ctx);
  EXPECT_EQ(fetch(ctx, "Folder").size(), 1u);
}

// After a save an object keeps its committed state without a copy of its own; a change made
// to it through the other side of a relationship must still leave that state as it was.
TEST(StoreObjects, ChangesThroughTheOtherSideOfAOneToOneKeepWhatWasSaved) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  auto first = item(ctx, "first"), second = item(ctx, "second");
  auto red = ctx->insert_new_object("Badge"), blue = ctx->insert_new_object("Badge");
  first->set_to_one("badge", red);
  second->set_to_one("badge", blue);
  save(ctx);

  // `blue` moves to `first`: `red` and `second` lose their partners.
  blue->set_to_one("owner", first);
  EXPECT_EQ(first->to_one("badge"), blue);
  EXPECT_FALSE(second->to_one("badge"));
  EXPECT_FALSE(red->to_one("owner"));
  // All four count as updated though only blue was set: first and blue have new partners, second
  // and red have lost theirs. Each has to be written for the store to agree.
  for (const auto& o : {first, second, red, blue})
    EXPECT_TRUE(o->is_updated()) << o->description();
  // The relationship appears as a reference to the object, and the untouched title is not listed.
  EXPECT_EQ(first->changed_values(), (pf::Dictionary{{"badge", pf::Value(pf::ObjectRef(blue))}}));
  EXPECT_EQ(first->committed_value("title"), pf::Value("first"));

  // One rollback has to restore both pairs, including the three objects that were changed only
  // from the other side.
  ctx->rollback();
  EXPECT_EQ(first->to_one("badge"), red);
  EXPECT_EQ(second->to_one("badge"), blue);
  EXPECT_EQ(red->to_one("owner"), first);
  EXPECT_EQ(blue->to_one("owner"), second);
  EXPECT_FALSE(ctx->has_changes());

  // Saved again, the move reaches the store.
  blue->set_to_one("owner", first);
  first->set_value("title", pf::Value("first, blue"));
  save(ctx);
  // A successful save moves the committed state forward, so the new title is now the one a
  // rollback would return to.
  EXPECT_EQ(first->committed_value("title"), pf::Value("first, blue"));
  auto fresh = root(store);
  auto items = fetch(fresh, "Item", {}, {{"title"}});
  ASSERT_EQ(texts(items, "title"), (std::vector<std::string>{"first, blue", "second"}));
  // Compared by ID because the fresh context has its own object for the badge's row.
  EXPECT_EQ(items[0]->to_one("badge")->object_id(), blue->object_id());
  EXPECT_FALSE(items[1]->to_one("badge"));
}

TEST(StoreObjects, ChildContextsSeeTheParentAndSaveIntoIt) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto main = root(store, ps::ConcurrencyType::MainQueue);
  auto a = folder(main, "A", 1);
  save(main);
  auto unsaved = folder(main, "B", 2);
  // The parent now has two unsaved changes, an inserted folder and a renamed one, and the child
  // must see both although the store knows neither.
  a->set_value("name", pf::Value("A2"));

  auto kid = child(main);
  EXPECT_EQ(texts(fetch(kid, "Folder", {}, {{"position"}}), "name"),
            (std::vector<std::string>{"A2", "B"}));
  auto kids_a = kid->existing_object_with_id(a->object_id());
  ASSERT_TRUE(kids_a);
  EXPECT_NE(kids_a, a);
  auto c = folder(kid, "C", 3);
  item(kid, "in C", c);
  // Position 10 moves A2 behind B at 2 and C at 3, so the order of the later fetches shows whether
  // this change arrived.
  kids_a->set_value("position", pf::Value(10));
  // A child's save goes one level up, into main; the rows are written only when main itself saves.
  save(kid);

  // The parent now holds the child's changes as its own unsaved ones; the store has none yet.
  EXPECT_EQ(a->value("position"), pf::Value(10));
  EXPECT_EQ(texts(fetch(main, "Folder", {}, {{"position"}}), "name"),
            (std::vector<std::string>{"B", "C", "A2"}));
  // A new root context reads the store, which still holds just the one folder from the first save.
  EXPECT_EQ(fetch(root(store), "Folder").size(), 1u);
  save(main);
  auto fresh = root(store);
  EXPECT_EQ(texts(fetch(fresh, "Folder", {}, {{"position"}}), "name"),
            (std::vector<std::string>{"B", "C", "A2"}));
  // The child's object took its permanent ID with the root's save.
  EXPECT_FALSE(c->object_id().is_temporary_id());
  // Looking the row up by URI in another context proves that the ID given to the child's object
  // names a real row, and not merely that it stopped being temporary.
  auto stored_c = fresh->existing_object_with_id(
      store->managed_object_id_for_uri(c->object_id().uri_representation()));
  ASSERT_TRUE(stored_c);
  // C and its item were both unsaved when they were linked, so the link has to survive the change
  // from temporary to permanent IDs.
  EXPECT_EQ(texts(stored_c->to_many("items"), "title"), std::vector<std::string>{"in C"});
}

TEST(StoreObjects, BackgroundContextOnAnotherThreadSeesOnlySavedRows) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto main = root(store, ps::ConcurrencyType::MainQueue);
  auto saved = folder(main, "saved");
  save(main);
  folder(main, "unsaved");
  saved->set_value("name", pf::Value("renamed, unsaved"));

  auto background = root(store, ps::ConcurrencyType::PrivateQueue);
  std::vector<std::string> names;
  ps::ManagedObjectPtr theirs;
  std::thread::id ran_on;
  // The call returns only after the block has run, so the locals captured by reference are filled
  // in by the time they are read below.
  background->perform_and_wait([&] {
    ran_on = std::this_thread::get_id();
    auto found = fetch(background, "Folder");
    names = texts(found, "name");
    theirs = found.empty() ? nullptr : found[0];
  });
  EXPECT_NE(ran_on, std::this_thread::get_id());
  // Neither the inserted folder nor the new name shows: a root context reads saved rows, not the
  // pending changes of another context.
  EXPECT_EQ(names, std::vector<std::string>{"saved"});
  ASSERT_TRUE(theirs);
  EXPECT_NE(theirs, saved);
  EXPECT_EQ(theirs->managed_object_context(), background);

  // Asynchronous work on the private queue, while the main thread goes on.
  std::atomic<bool> done{false};
  // perform does not wait, so the result comes back through an atomic, written on the queue's
  // thread and read on this one. It turns true only if the save succeeds; a failed save therefore
  // shows up as run_until giving up.
  background->perform([&] {
    item(background, "from the background", theirs);
    ps::StoreError error;
    done = background->save(&error);
  });
  ASSERT_TRUE(radodora::testing::run_until([&] { return done.load(); }, 10));
  // With true, the refresh keeps this object's unsaved changes: the item saved by the background
  // context appears in the list, while the pending new name stays.
  main->refresh_object(saved, true);
  EXPECT_EQ(texts(saved->to_many("items"), "title"),
            std::vector<std::string>{"from the background"});
  EXPECT_EQ(saved->value("name"), pf::Value("renamed, unsaved"));
}

TEST(StoreObjects, MergingAnotherContextsSaveRefreshesObjects) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto one = root(store);
  auto two = root(store);
  auto f = folder(one, "A");
  auto g = folder(one, "B");
  save(one);
  // Both objects are loaded into the second context before the first one changes them, so it holds
  // values that are about to go stale.
  auto f2 = two->existing_object_with_id(f->object_id());
  auto g2 = two->existing_object_with_id(g->object_id());
  ASSERT_TRUE(f2 && g2);
  f->set_value("name", pf::Value("A'"));
  one->delete_object(g);
  save(one);
  // A save in one context does not reach into another by itself; the old name stays until the
  // changes are merged.
  EXPECT_EQ(f2->value("name"), pf::Value("A"));
  // The lists are the inserted, updated and deleted IDs, in that order. IDs are passed rather than
  // objects because the objects belong to the other context.
  two->merge_changes({{}, {f->object_id()}, {g->object_id()}});
  EXPECT_EQ(f2->value("name"), pf::Value("A'"));
  // The deleted object must leave the context's register, and the lookup after it must not bring
  // it back from the store.
  EXPECT_FALSE(two->object_registered_for_id(g->object_id()));
  EXPECT_FALSE(two->existing_object_with_id(g->object_id()));
}

}  // namespace
