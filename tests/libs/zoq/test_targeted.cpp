// Targeted queries: running counts and fetches in the calling thread's context, the result
// window, creating objects, binding a context, and named scopes.
#include <gtest/gtest.h>

#include <thread>

#include "tests/libs/zoq/QueryTest.h"

namespace {

using namespace query_test;

const char* kNoContext = "No context has been set.  Probably need to run zoq.setup";

class Targeted : public ::testing::Test {
 protected:
  void SetUp() override { set_up(); }
  // Books "b1" … "bn" with pages 1 … n, saved.
  static void books(int n) {
    for (int i = 1; i <= n; ++i)
      Book::create({{"title", "b" + std::to_string(i)}, {"pages", i}});
    ASSERT_TRUE(ZOQ::zoq()->save());
  }
};

TEST_F(Targeted, NothingMatching) {
  books(2);
  const auto none = Book::where("pages").gt(100);
  EXPECT_EQ(none.count(), 0);
  EXPECT_TRUE(none.array().empty());
  EXPECT_EQ(none.first(), nullptr);
  EXPECT_TRUE(none.first(3).empty());
  EXPECT_EQ(none.last(), nullptr);
  EXPECT_TRUE(none.last(3).empty());
  EXPECT_EQ(none.at(0), nullptr);
  EXPECT_TRUE(none.at(0, 2).empty());
}

TEST_F(Targeted, FirstLastAndPositionsFollowTheQueryOrder) {
  books(5);
  const auto q = Book::where("pages").le(4).sort_by("pages", "desc");  // b4 b3 b2 b1
  EXPECT_EQ(q.first()->title(), "b4");
  EXPECT_EQ(titles(q.first(2)), (std::vector<std::string>{"b4", "b3"}));
  EXPECT_EQ(q.last()->title(), "b1");
  EXPECT_EQ(titles(q.last(2)), (std::vector<std::string>{"b2", "b1"}));
  EXPECT_EQ(titles(q.last(9)), (std::vector<std::string>{"b4", "b3", "b2", "b1"}));
  EXPECT_EQ(q.at(0), q.first());
  EXPECT_EQ(q.at(2)->title(), "b2");
  EXPECT_EQ(q.at(5), nullptr);
  EXPECT_EQ(titles(q.at(1, 2)), (std::vector<std::string>{"b3", "b2"}));
  EXPECT_TRUE(q.at(5, 2).empty());
  EXPECT_EQ(q.count(), 4);
  EXPECT_EQ(q.limit(2).count(), 2);
  EXPECT_EQ(q.offset(3).count(), 1);
  std::vector<std::string> walked;
  q.each([&](const std::shared_ptr<Book>& b) { walked.push_back(b->title()); });
  EXPECT_EQ(walked, titles(q.array()));
  EXPECT_EQ(q.find([](const auto& b) { return b->title() == "b2"; })->title(), "b2");
  EXPECT_EQ(q.select([](const auto& b) { return b->title() < "b3"; }).size(), 2u);
  // `all` is the very same query and runs nothing.
  EXPECT_EQ(q.all().get(), q.get());
  EXPECT_EQ(q->all(), q.get());
}

TEST_F(Targeted, FetchRequestNamesTheEntity) {
  const auto bare = Book::fetch_request();
  EXPECT_EQ(bare.entity_name, "Book");
  EXPECT_EQ(bare.predicate.format(), "TRUEPREDICATE");
  const auto narrowed = Book::where("pages").gt(3).fetch_request();
  EXPECT_EQ(narrowed.predicate.format(), "pages > 3");
  // A condition from a comparison of a targeted query is again a targeted query.
  auto untyped = std::static_pointer_cast<ZOQ::ZOQQuery>(Book::zoq().get());
  EXPECT_TRUE(std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(untyped->where("a")->eq(1)));
}

TEST_F(Targeted, NewAndCreateInsertWithoutSaving) {
  auto a = Book::new_({{"title", "x"}, {"pages", 3}, {"is_read", true}});
  auto b = Book::create({{"title", "x"}, {"pages", 3}, {"is_read", true}});
  EXPECT_EQ(a->attributes(), b->attributes());
  EXPECT_TRUE(a->is_inserted());
  EXPECT_TRUE(a->object_id().is_temporary_id());
  auto blank = Book::new_();
  EXPECT_EQ(blank->value("title"), pf::Value());
  EXPECT_EQ(context()->inserted_objects().size(), 3u);

  // Writers run in the record's order: the author is set before the shelf here.
  auto shelf = Shelf::create({{"name", "s"}});
  auto book = Book::create({{"shelf", shelf}, {"title", "in order"}});
  EXPECT_EQ(book->shelf(), shelf);
  EXPECT_TRUE(shelf->books().contains(book));

  // A key without a writer fails after the keys before it; the object stays inserted.
  const size_t before = context()->inserted_objects().size();
  try {
    Book::create({{"title", "half"}, {"colour", "red"}});
    ADD_FAILURE() << "no error";
  } catch (const pf::NoMethodError& e) {
    EXPECT_EQ(e.name(), "colour=");
  }
  EXPECT_EQ(context()->inserted_objects().size(), before + 1);
  EXPECT_EQ(Book::where({{"title", "half"}}).count(), 1);
}

TEST_F(Targeted, EntitiesWithoutTheirClassMakeZOQManagedObjects) {
  auto loose = std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(pf::Value("Loose")));
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->target_class(), &ZOQ::ZOQManagedObject::class_info());
  auto object = loose->create({{"word", "w"}});
  EXPECT_TRUE(std::dynamic_pointer_cast<ZOQ::ZOQManagedObject>(object));
  EXPECT_EQ(object->object_class().name(), "ZOQManagedObject");
  // Registered classes make their own objects, found by fetches too.
  Book::create({{"title", "t"}});
  ASSERT_TRUE(ZOQ::zoq()->save());
  auto fetched = ZOQ::zoq(pf::Value("Book"));
  EXPECT_TRUE(std::dynamic_pointer_cast<Book>(
      std::static_pointer_cast<ZOQ::ZOQTargetedQuery>(fetched)->first()));
}

TEST_F(Targeted, InContextBindsThatQueryOnly) {
  books(3);
  // A second root context holding an unsaved book the current one does not see.
  auto other = ps::ManagedObjectContext::create(ps::ConcurrencyType::MainQueue);
  other->set_persistent_store_coordinator(context()->persistent_store_coordinator());
  other->insert_new_object("Book")->set_value("title", "elsewhere");

  const auto bound = Book::in_context(other);
  EXPECT_EQ(bound.context(), other);
  EXPECT_EQ(bound.count(), 4);
  EXPECT_EQ(bound.array().size(), 4u);
  EXPECT_EQ(Book::count(), 3);
  // Queries derived from it, and `first` (which derives one), run in the current context.
  EXPECT_EQ(bound.where("title").eq("elsewhere").count(), 0);
  EXPECT_EQ(bound.where("title").eq("elsewhere").context(), context());
  EXPECT_EQ(bound.sort_by("title", "desc").first()->title(), "b3");
  // Objects made through it go into its context.
  auto made = bound.create({{"title", "made"}});
  EXPECT_EQ(made->managed_object_context(), other);
}

TEST_F(Targeted, ThreadsWithoutAContextAreRefused) {
  books(1);
  const auto q = Book::where("pages").ge(0);
  std::string count_error, array_error, first_error;
  std::thread worker([&] {
    auto capture = [](std::string& out, const std::function<void()>& f) {
      try {
        f();
      } catch (const std::runtime_error& e) {
        out = e.what();
      }
    };
    capture(count_error, [&] { q.count(); });
    capture(array_error, [&] { q.array(); });
    capture(first_error, [&] { Book::first(); });
  });
  worker.join();
  EXPECT_EQ(count_error, kNoContext);
  EXPECT_EQ(array_error, kNoContext);
  EXPECT_EQ(first_error, kNoContext);
  // The same query runs on a thread that has a context: a background block's.
  int64_t seen = -1;
  ZOQ::zoq()->background(ZOQ::WaitOptions{true}, [&] { seen = q.count(); });
  EXPECT_EQ(seen, 1);
}

TEST_F(Targeted, NamedScopesNarrowAnyQueryOfTheirEntity) {
  books(6);
  const auto q = Book::zoq();
  q->scope("long", ZOQ::query()->where("pages")->ge(4)->sort_by("pages", "desc"));
  q->scope("at_most", [](const pf::Args& args) -> ZOQ::Condition {
    return ZOQ::query()->where("pages")->le(args.at(0));
  });
  // A query and a block together store the query.
  q->scope("both", ZOQ::query()->where("pages")->eq(1),
           [](const pf::Args&) -> ZOQ::Condition { return ZOQ::query()->where("pages")->eq(2); });
  EXPECT_EQ(titles(Book::named("long").array()), (std::vector<std::string>{"b6", "b5", "b4"}));
  EXPECT_EQ(titles(Book::named("long", {99}).array()), (std::vector<std::string>{"b6", "b5", "b4"}))
      << "a stored query ignores arguments";
  EXPECT_EQ(Book::named("at_most", {3}).count(), 3);
  EXPECT_EQ(Book::where("pages").gt(1).named("at_most", {3}).count(), 2);
  EXPECT_EQ(titles(Book::named("both").array()), (std::vector<std::string>{"b1"}));
  // By name through the class table, as any dynamic caller reaches it.
  auto by_name = pf::Value(q.get()).as_object()->send("at_most", {2});
  EXPECT_EQ(by_name.object_as<ZOQ::ZOQTargetedQuery>()->count(), 2);

  try {
    q->scope("nothing", std::shared_ptr<const ZOQ::ZOQQuery>());
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "You must supply a query OR a block that returns a query to scope");
  }
  EXPECT_FALSE(q->has_scope("nothing"));
  // Another entity sees none of them, and may use the same name for its own.
  EXPECT_THROW(Shelf::named("long"), pf::NoMethodError);
  Shelf::zoq()->scope("long", ZOQ::query()->where("position")->gt(100));
  EXPECT_EQ(Shelf::named("long").count(), 0);
  EXPECT_EQ(Book::named("long").count(), 3);
}

}  // namespace
