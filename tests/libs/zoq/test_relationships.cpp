// Relationship sets: an owner's to-many relationship as a live set that is also a query; adding,
// removing and creating keep every inverse in step, before and after saving.
#include <gtest/gtest.h>

#include "tests/libs/zoq/QueryTest.h"

namespace {

using namespace query_test;

class Relationships : public ::testing::Test {
 protected:
  void SetUp() override { set_up(); }
};

TEST_F(Relationships, AnEmptySet) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto set = shelf->books();
  EXPECT_EQ(set.count(), 0);
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.array().empty());
  EXPECT_EQ(set.first(), nullptr);
  EXPECT_EQ(set.last(), nullptr);
  EXPECT_TRUE(set.first(2).empty());
  int runs = 0;
  set.each([&](const auto&) { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(set.sort_by("pages").array().empty());
  EXPECT_EQ(set.where("pages").gt(0).count(), 0);
}

TEST_F(Relationships, AddingSetsTheInverseAndRemovingClearsIt) {
  for (bool saved_first : {false, true}) {
    auto shelf = Shelf::create({{"name", "s"}});
    auto other = Shelf::create({{"name", "other"}});
    auto book = Book::create({{"title", "a"}});
    if (saved_first) {
      ASSERT_TRUE(ZOQ::zoq()->save());
    }

    shelf->books() << book;
    EXPECT_EQ(book->shelf(), shelf) << saved_first;
    EXPECT_TRUE(shelf->books().contains(book));
    EXPECT_EQ(shelf->books().count(), 1);
    EXPECT_EQ(shelf->books().where("title").eq("a").count(), 1);

    // Moving it to another set takes it out of the first.
    other->books().add(book);
    EXPECT_EQ(book->shelf(), other);
    EXPECT_FALSE(shelf->books().contains(book));
    EXPECT_EQ(shelf->books().sort_by("title").count(), 0);

    other->books().remove(book);
    EXPECT_EQ(book->shelf(), nullptr);
    EXPECT_EQ(other->books().count(), 0);

    // The change reaches the store with the next save, inverse included.
    shelf->books() << book;
    ASSERT_TRUE(ZOQ::zoq()->save());
    EXPECT_EQ(Book::where("shelf.name").eq("s").where("title").eq("a").count(), 1);
    shelf->books().remove_all();
    EXPECT_EQ(book->shelf(), nullptr);
    ASSERT_TRUE(ZOQ::zoq()->save());
    EXPECT_EQ(Book::where("shelf").eq(nullptr).count(), Book::count());
    Book::destroy_all();
    Shelf::destroy_all_now();
  }
}

TEST_F(Relationships, MembersInMemoryAndQueriesInTheStore) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto elsewhere = Shelf::create({{"name", "x"}});
  for (int pages : {30, 10, 20})
    shelf->books().create({{"title", "p" + std::to_string(pages)}, {"pages", pages}});
  elsewhere->books().create({{"title", "other"}, {"pages", 15}});
  auto set = shelf->books();
  // In memory, unsaved members in the order they joined.
  EXPECT_EQ(set.count(), 3);
  EXPECT_EQ(titles(set.array()), (std::vector<std::string>{"p30", "p10", "p20"}));
  EXPECT_EQ(set.first()->title(), "p30");
  EXPECT_EQ(titles(set.first(1)), (std::vector<std::string>{"p30"}));
  EXPECT_EQ(titles(set.first(3)), titles(set.array()));
  EXPECT_EQ(set.last()->title(), "p20");
  EXPECT_EQ(titles(set.last(2)), (std::vector<std::string>{"p10", "p20"}));
  EXPECT_EQ(set.find([](const auto& b) { return b->title() == "p10"; })->title(), "p10");
  EXPECT_EQ(set.select([](const auto& b) { return b->title() != "p10"; }).size(), 2u);
  // A block alone sorts in memory, by the block's value.
  EXPECT_EQ(titles(set.sort_by([](const std::shared_ptr<Book>& b) { return b->integer("pages"); })),
            (std::vector<std::string>{"p10", "p20", "p30"}));
  EXPECT_EQ(titles(Book::zoq().sort_by([](const auto& b) { return -*b->integer("pages"); })),
            (std::vector<std::string>{"p30", "p20", "other", "p10"}));
  for (const char* when : {"unsaved", "saved"}) {
    // Sorted and narrowed: store queries restricted to the members.
    EXPECT_EQ(titles(set.sort_by("pages").array()), (std::vector<std::string>{"p10", "p20", "p30"}))
        << when;
    EXPECT_EQ(titles(set.sort_by("pages", "desc").array()),
              (std::vector<std::string>{"p30", "p20", "p10"}))
        << when;
    EXPECT_EQ(titles(set.where("pages").ge(20).sort_by("pages").array()),
              (std::vector<std::string>{"p20", "p30"}))
        << when;
    EXPECT_EQ(set.limit(2).count(), 2) << when;
    ASSERT_TRUE(ZOQ::zoq()->save());
  }
  // The query behind the set answers what only a query answers.
  EXPECT_EQ(set.query()->all()->count(), 3);
  EXPECT_EQ(set.query()->owner(), shelf);
  // Named scopes reach the set's queries (not the set itself).
  Book::zoq()->scope("thin", ZOQ::query()->where("pages")->lt(25));
  EXPECT_EQ(set.where(pf::Dictionary{}).named("thin").count(), 2);
}

TEST_F(Relationships, CreatingThroughTheSetAttachesBeforeSaving) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto made = shelf->books().new_({{"title", "n"}});
  auto created = shelf->books().create({{"title", "c"}});
  for (const auto& b : {made, created}) {
    EXPECT_EQ(b->shelf(), shelf);
    EXPECT_TRUE(b->is_inserted());
    EXPECT_EQ(b->managed_object_context(), context());
  }
  EXPECT_EQ(shelf->books().count(), 2);
  EXPECT_EQ(Book::where("shelf").eq(shelf).count(), 2);
  // A relationship between objects of one entity.
  auto dune = Book::create({{"title", "Dune"}});
  dune->sequels().create({{"title", "Messiah"}});
  EXPECT_EQ(Book::where("sequel_of.title").eq("Dune").first()->title(), "Messiah");
}

TEST_F(Relationships, QueriesThroughAToManyInverse) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto book = shelf->books().create({{"title", "b"}});
  Shelf::create({{"name", "other"}});
  // A book's shelf relationship as a query: the shelves whose books contain the book.
  for (const char* when : {"unsaved", "saved"}) {
    auto proxy = std::dynamic_pointer_cast<ZOQ::ZOQObjectProxy>(book->instance_zoq());
    ASSERT_TRUE(proxy);
    auto shelves = proxy->relationship("shelf");
    EXPECT_EQ(format_of(*shelves).substr(0, 15), "books CONTAINS ") << when;
    ASSERT_EQ(shelves->count(), 1) << when;
    EXPECT_EQ(shelves->first(), shelf) << when;
    // A to-one relationship query holds no set to change.
    EXPECT_THROW(std::static_pointer_cast<ZOQ::ZOQRelationshipQuery>(shelves)->add(shelf),
                 pf::NoMethodError);
    ASSERT_TRUE(ZOQ::zoq()->save());
  }
  EXPECT_THROW(
      std::dynamic_pointer_cast<ZOQ::ZOQObjectProxy>(book->instance_zoq())->relationship("nope"),
      pf::NoMethodError);
}

TEST_F(Relationships, SetsExistForToManyRelationshipsOnly) {
  // The query outlives the set it came from.
  std::shared_ptr<ZOQ::ZOQRelationshipQuery> query;
  auto shelf = Shelf::create({{"name", "s"}});
  shelf->books().create({{"title", "b"}});
  query = shelf->books().query();
  EXPECT_EQ(query->count(), 1);
  EXPECT_EQ(query->relationship_name(), "books");
  EXPECT_EQ(query->inverse_rel().name, "shelf");
  // Sets exist only for to-many relationships of the entity.
  auto book = Book::create();
  EXPECT_THROW(ZOQ::RelationshipSet<Shelf>(book, "shelf"), pf::NoMethodError);
  EXPECT_THROW(book->set_to_extend("nope"), pf::NoMethodError);
  EXPECT_EQ(book->set_to_extend("sequels").count(), 0);
  EXPECT_FALSE(book->is_ordered_set("sequels"));
}

}  // namespace
