// Entity classes: their class-level queries, named scopes declared by the class, bulk assignment
// with its exact refusal, yes/no readers, deletion, and the operations reachable by name.
#include <gtest/gtest.h>

#include "tests/libs/zoq/QueryTest.h"

namespace {

using namespace query_test;

class Entities : public ::testing::Test {
 protected:
  void SetUp() override { set_up(); }
};

// Gives Stamp a "word=" writer of its own, which wraps the word in angle brackets, for as long as
// it lives: the class tables outlive the test.
struct OwnWordWriter {
  OwnWordWriter() {
    Stamp::class_info().define_method(
        "word=", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
          dynamic_cast<Stamp&>(self).set_value("word",
                                               pf::Value("<" + args.at(0).as_string() + ">"));
          return pf::Value();
        });
  }
  ~OwnWordWriter() { Stamp::class_info().remove_method_for_testing("word="); }
  OwnWordWriter(const OwnWordWriter&) = delete;
  OwnWordWriter& operator=(const OwnWordWriter&) = delete;
};

TEST_F(Entities, ClassLevelQueriesRunThroughOneQueryPerClass) {
  EXPECT_FALSE(Book::is_zoq_initialized());
  // The entry operation with an argument builds a new query and fills no cache.
  auto by_name = std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(Book::zoq(pf::Value("Shelf")));
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->entity_description().name(), "Shelf");
  EXPECT_FALSE(Book::is_zoq_initialized());

  Book::create({{"title", "b"}});
  EXPECT_TRUE(Book::is_zoq_initialized());
  EXPECT_FALSE(Shelf::is_zoq_initialized()) << "each class keeps its own";
  EXPECT_EQ(Book::zoq().get(), Book::zoq().get());
  EXPECT_EQ(Book::zoq()->target_class(), &Book::class_info());
  EXPECT_EQ(Book::entity_description().name(), "Book");
  EXPECT_EQ(Book::count(), 1);
  std::shared_ptr<Book> first = Book::first();  // typed results
  EXPECT_EQ(first->title(), "b");
  EXPECT_EQ(Book::all().array().size(), 1u);
  EXPECT_EQ(Book::attribute_names(),
            (std::vector<std::string>{"title", "pages", "price", "is_read", "code", "created_at",
                                      "updated_at"}));
  EXPECT_EQ(Stamp::attribute_names(), (std::vector<std::string>{"word"}));

  // The class table knows the chain: Book below ZOQManagedObject below ManagedObject.
  EXPECT_TRUE(Book::class_info().is_subclass_of(ZOQ::ZOQManagedObject::class_info()));
  EXPECT_TRUE(Book::class_info().is_subclass_of(ZOQ::managed_object_class()));
  EXPECT_EQ(first->object_class().name(), "Book");
}

TEST_F(Entities, ScopesDeclaredByTheClass) {
  // Declared before any model is loaded, as a registration function does.
  Book::scope("unread", ZOQ::query()->where("is_read")->eq(false)->sort_by("title"));
  Book::scope("longer_than", [](const pf::Args& args) -> ZOQ::Condition {
    return ZOQ::query()->where("pages")->gt(args.at(0));
  });
  EXPECT_THROW(Book::scope("broken", std::shared_ptr<const ZOQ::ZOQQuery>()),
               std::invalid_argument);
  EXPECT_FALSE(Book::class_info().responds_to("broken"));

  auto shelf = Shelf::create({{"name", "s"}});
  for (const auto& [title, pages, read] : std::vector<std::tuple<const char*, int, bool>>{
           {"c", 300, false}, {"a", 100, false}, {"b", 200, true}})
    shelf->books().create({{"title", title}, {"pages", pages}, {"is_read", read}});
  EXPECT_EQ(titles(Book::named("unread").array()), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(Book::named("longer_than", {150}).count(), 2);
  EXPECT_EQ(Book::named("unread").named("longer_than", {150}).count(), 1);
  // Any query of the entity answers them: a query by entity name, a set's query.
  auto by_entity = std::static_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(pf::Value("Book")));
  EXPECT_EQ(by_entity->named("unread")->count(), 2);
  EXPECT_EQ(shelf->books().where(pf::Dictionary{}).named("unread").count(), 2);
  EXPECT_THROW(Shelf::named("unread"), pf::NoMethodError);
  // And each is a class-level operation of that name.
  EXPECT_TRUE(Book::class_info().responds_to("unread"));
  auto sent = Book::class_info().send("longer_than", {250});
  EXPECT_EQ(sent.object_as<ZOQ::ZOQTargetedQuery>()->count(), 1);
}

TEST_F(Entities, UpdateAssignsByWriterAndRefusesUnknownKeys) {
  auto shelf = Shelf::create();
  auto book = Book::create();
  const pf::Dictionary values = {{"title", "t"}, {"pages", 12}, {"shelf", shelf}};
  EXPECT_EQ(book->update(values), values);
  EXPECT_EQ(book->title(), "t");
  EXPECT_EQ(book->shelf(), shelf);
  EXPECT_TRUE(shelf->books().contains(book));

  try {
    book->update(pf::Dictionary{{"pages", 13}, {"colour", "red"}, {"title", "never"}});
    ADD_FAILURE() << "no error";
  } catch (const ZOQ::UnknownAttributeError& e) {
    EXPECT_STREQ(e.what(), "Book does not respond to `colour=`");
  }
  EXPECT_EQ(book->integer("pages"), 13) << "keys before the bad one stay assigned";
  EXPECT_EQ(book->title(), "t");

  // Objects without a class of their own name the base class.
  auto loose =
      std::static_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(pf::Value("Loose")))->create();
  try {
    std::static_pointer_cast<ZOQ::ZOQManagedObject>(loose)->update(pf::Dictionary{{"x", 1}});
    ADD_FAILURE() << "no error";
  } catch (const ZOQ::UnknownAttributeError& e) {
    EXPECT_STREQ(e.what(), "ZOQManagedObject does not respond to `x=`");
  }

  // Anything but a record changes nothing and answers nil.
  EXPECT_EQ(book->update(pf::Value(pf::Array{"title", "x"})), pf::Value());
  EXPECT_EQ(book->title(), "t");

  // A writer the class defines itself takes precedence over the stored property.
  const OwnWordWriter writer;
  auto stamp = Stamp::create({{"word", "w"}});
  EXPECT_EQ(stamp->text("word"), "<w>");
  stamp->update(pf::Dictionary{{"word", "u"}});
  EXPECT_EQ(stamp->text("word"), "<u>");
}

TEST_F(Entities, CreateWithHoldsWhatCreateHolds) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto earlier = Book::create({{"title", "earlier"}});
  static const ZOQ::AttributeWriters writers{"title",   "pages", "price",
                                             "is_read", "shelf", "sequels"};
  struct Case {
    pf::Value title, pages, price, is_read, shelf, sequels;
  };
  const std::vector<Case> cases = {
      {pf::Value("Plain"), 12, 2.5, true, pf::Value(shelf), pf::Value(pf::Array{earlier})},
      {pf::Value("Ünïcödé 日本"), 0, 0.0, false, pf::Value(), pf::Value()},
      {pf::Value(), pf::Value(), pf::Value(), pf::Value(), pf::Value(), pf::Value(pf::Array{})},
  };
  for (const auto& c : cases) {
    auto general = Book::create({{"title", c.title},
                                 {"pages", c.pages},
                                 {"price", c.price},
                                 {"is_read", c.is_read},
                                 {"shelf", c.shelf},
                                 {"sequels", c.sequels}});
    // Members of a to-many relationship move to the object that takes them last.
    const int64_t general_sequels = general->sequels().count();
    auto typed =
        Book::create_with(writers, {c.title, c.pages, c.price, c.is_read, c.shelf, c.sequels});
    SCOPED_TRACE(c.title.inspect());
    EXPECT_EQ(typed->attributes(), general->attributes());
    EXPECT_EQ(typed->changed_values().get("shelf"), general->changed_values().get("shelf"));
    EXPECT_EQ(typed->sequels().count(), general_sequels);
    EXPECT_TRUE(typed->is_inserted());
  }
  // An unknown key fails as `create` fails, after the keys before it were assigned.
  static const ZOQ::AttributeWriters unknown{"title", "colour"};
  std::string general_error, typed_error;
  try {
    Book::create({{"title", "g"}, {"colour", "red"}});
  } catch (const pf::NoMethodError& e) {
    general_error = e.what();
  }
  try {
    Book::create_with(unknown, {pf::Value("t"), pf::Value("red")});
  } catch (const pf::NoMethodError& e) {
    typed_error = e.what();
  }
  EXPECT_FALSE(typed_error.empty());
  EXPECT_EQ(typed_error, general_error);
  EXPECT_EQ(Book::where({{"title", "t"}}).count(), 1) << "the object stays inserted";

  // Values and keys must pair up; nothing is inserted otherwise.
  const int64_t books = Book::count();
  EXPECT_THROW(Book::create_with(writers, {pf::Value("only one")}), std::invalid_argument);
  EXPECT_EQ(Book::count(), books);

  // Created through a relationship, the object joins it.
  static const ZOQ::AttributeWriters title_only{"title"};
  auto member = shelf->books().query()->new_with(title_only, std::vector{pf::Value("member")});
  EXPECT_TRUE(shelf->books().contains(std::static_pointer_cast<Book>(member)));
}

// Writers of attributes alone are set at once, by the attributes' places: the objects hold what
// `create` gives them, and a value of the wrong kind fails as it does there, after the values
// before it were set.
TEST_F(Entities, CreateWithAttributesAloneHoldsWhatCreateHolds) {
  static const ZOQ::AttributeWriters writers{"is_read", "title", "pages", "price"};
  const std::vector<std::vector<pf::Value>> cases = {
      {true, pf::Value("Plain"), 12, 2.5},
      {false, pf::Value("\xc3\x9c" "n\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9"), 0, 0.0},
      {pf::Value(), pf::Value(), pf::Value(), pf::Value()},
  };
  for (const auto& c : cases) {
    auto general =
        Book::create({{"is_read", c[0]}, {"title", c[1]}, {"pages", c[2]}, {"price", c[3]}});
    auto typed = Book::create_with(writers, {c[0], c[1], c[2], c[3]});
    SCOPED_TRACE(c[1].inspect());
    EXPECT_EQ(typed->attributes(), general->attributes());
    EXPECT_EQ(typed->has_changes(), general->has_changes());
    EXPECT_TRUE(typed->is_inserted());
  }
  std::string general_error, typed_error;
  try {
    Book::create({{"is_read", true}, {"title", "general"}, {"pages", "many"}});
  } catch (const std::invalid_argument& e) {
    general_error = e.what();
  }
  try {
    Book::create_with(writers, {true, pf::Value("typed"), pf::Value("many"), 1.0});
  } catch (const std::invalid_argument& e) {
    typed_error = e.what();
  }
  EXPECT_FALSE(typed_error.empty());
  EXPECT_EQ(typed_error, general_error);
  EXPECT_EQ(Book::where({{"title", "typed"}}).count(), Book::where({{"title", "general"}}).count());
}

TEST_F(Entities, CreateWithFollowsWritersDefinedLater) {
  // The writers were looked up (none) before the class gained one of its own: it is used anyway.
  static const ZOQ::AttributeWriters word{"word"};
  EXPECT_EQ(Stamp::create_with(word, {pf::Value("w")})->text("word"), "w");
  const OwnWordWriter writer;
  EXPECT_EQ(Stamp::create_with(word, {pf::Value("w")})->text("word"), "<w>");
  EXPECT_EQ(Stamp::create({{"word", "w"}})->text("word"), "<w>");
}

// A maker's objects hold what `create_with` and then setting the relationships give, the first
// one by one and the next at once; numbers that do not pair up insert nothing.
TEST_F(Entities, AMakerMakesWhatCreateWithAndSettingTheRelationshipsMake) {
  auto shelf = Shelf::create({{"name", "s"}});
  auto author = Author::create({{"name", "a"}});
  ASSERT_TRUE(ZOQ::zoq()->save());
  auto new_shelf = Shelf::create({{"name", "unsaved"}});
  static const ZOQ::AttributeWriters writers{"title", "pages", "is_read"};
  ZOQ::ObjectMaker maker(Book::zoq().get(), writers, {"shelf", "author"});
  EXPECT_EQ(maker.context(), context());
  struct Case {
    std::vector<pf::Value> values;
    std::shared_ptr<ps::ManagedObject> shelf, author;
  };
  const std::vector<Case> cases = {
      {{pf::Value("first"), 12, true}, shelf, author},
      {{pf::Value("second"), 2.9, pf::Value(3)}, shelf, nullptr},
      {{pf::Value::symbol("third"), pf::Value(), pf::Value()}, new_shelf, author},
      {{pf::Value(), pf::Value(), pf::Value()}, nullptr, nullptr},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.values[0].inspect() + " round " + std::to_string(round));
      ps::ManagedObject* destinations[] = {c.shelf.get(), c.author.get()};
      std::shared_ptr<Book> made = maker.make<Book>(c.values, destinations);
      auto general = Book::create_with(writers, {c.values[0], c.values[1], c.values[2]});
      general->set_to_one("shelf", c.shelf);
      general->set_to_one("author", c.author);
      EXPECT_EQ(made->attributes(), general->attributes());
      EXPECT_EQ(made->changed_values(), general->changed_values());
      EXPECT_EQ(made->shelf(), general->shelf());
      EXPECT_EQ(made->to_one("author"), general->to_one("author"));
      if (c.shelf) {
        EXPECT_TRUE(std::static_pointer_cast<Shelf>(c.shelf)->books().contains(made));
      }
      if (c.author) {
        EXPECT_TRUE(std::static_pointer_cast<Author>(c.author)->books().contains(made));
      }
      EXPECT_TRUE(made->is_inserted());
    }
  ASSERT_TRUE(ZOQ::zoq()->save());
  EXPECT_EQ(shelf->books().count(), 8);
  EXPECT_EQ(Author::first()->books().count(), 8);

  const int64_t books = Book::count();
  ps::ManagedObject* two[] = {shelf.get(), nullptr};
  ps::ManagedObject* one[] = {shelf.get()};
  EXPECT_THROW(maker.make(std::vector{pf::Value("only")}, two), std::invalid_argument);
  EXPECT_THROW(maker.make(std::vector{pf::Value("t"), pf::Value(1), pf::Value(true)}, one),
               std::invalid_argument);
  EXPECT_EQ(Book::count(), books);
  // Only to-one relationships of the entity are made this way.
  EXPECT_THROW(ZOQ::ObjectMaker(Book::zoq().get(), writers, {"sequels"}), std::invalid_argument);
  EXPECT_THROW(ZOQ::ObjectMaker(Book::zoq().get(), writers, {"colour"}), std::invalid_argument);
}

TEST_F(Entities, AMakerFollowsWritersDefinedLater) {
  static const ZOQ::AttributeWriters word{"word"};
  ZOQ::ObjectMaker maker(Stamp::zoq().get(), word, {});
  auto made = [&](const char* w) { return maker.make<Stamp>(std::vector{pf::Value(w)}, {}); };
  EXPECT_EQ(made("a")->text("word"), "a");
  EXPECT_EQ(made("b")->text("word"), "b") << "set at once";
  {
    const OwnWordWriter writer;
    EXPECT_EQ(made("c")->text("word"), "<c>");
    EXPECT_EQ(made("d")->text("word"), "<d>");
  }
  EXPECT_EQ(made("e")->text("word"), "e") << "the writer is gone";
  EXPECT_EQ(made("f")->text("word"), "f");
}

// A class whose objects put their word in brackets, by a writer it has from the start; it takes
// over the Stamp entity while it lives.
class BracketStamp : public Stamp {
 public:
  static pf::ClassInfo& class_info() {
    static pf::ClassInfo& info = pf::ClassRegistry::define("BracketStamp", &Stamp::class_info());
    return info;
  }
  pf::ClassInfo& object_class() const override { return class_info(); }
};

TEST_F(Entities, AMakerFollowsClassesRegisteredLater) {
  BracketStamp::class_info().define_method(
      "word=", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
        dynamic_cast<Stamp&>(self).set_value("word", pf::Value("[" + args.at(0).as_string() + "]"));
        return pf::Value();
      });
  struct Restore {
    ~Restore() {
      BracketStamp::class_info().remove_method_for_testing("word=");
      Stamp::define();
    }
  } restore;
  static const ZOQ::AttributeWriters word{"word"};
  ZOQ::ObjectMaker maker(Stamp::zoq().get(), word, {});
  auto made = [&](const char* w) { return maker.make<Stamp>(std::vector{pf::Value(w)}, {}); };
  EXPECT_EQ(made("a")->text("word"), "a");
  EXPECT_EQ(made("b")->text("word"), "b");
  ps::ManagedObject::register_class("Stamp", [] { return std::make_shared<BracketStamp>(); });
  auto c = made("c");
  EXPECT_TRUE(dynamic_cast<BracketStamp*>(c.get()));
  EXPECT_EQ(c->text("word"), "[c]");
  EXPECT_EQ(made("d")->text("word"), "[d]");
}

TEST_F(Entities, YesNoReaders) {
  auto shelf = Shelf::create();
  EXPECT_FALSE(shelf->is_hidden()) << "never set";
  EXPECT_FALSE(shelf->is_open()) << "default false";
  shelf->set_value("hidden", 1);
  EXPECT_TRUE(shelf->is_hidden());
  shelf->set_value("is_open", true);
  EXPECT_TRUE(shelf->is_open());
  shelf->set_value("hidden", 0);
  EXPECT_FALSE(shelf->is_hidden());
  // Readers exist only for Boolean attributes.
  EXPECT_THROW(shelf->boolean("name"), pf::NoMethodError);
  EXPECT_THROW(shelf->boolean("books"), pf::NoMethodError);
  EXPECT_THROW(shelf->boolean("nothing"), pf::NoMethodError);

  // By name, under the names of the convention: a stem beginning with "is" keeps it.
  EXPECT_EQ(ZOQ::boolean_reader_name("is_alias"), "is_alias");
  EXPECT_EQ(ZOQ::boolean_reader_name("has_children"), "has_children");
  EXPECT_EQ(ZOQ::boolean_reader_name("exists"), "exists");
  EXPECT_EQ(ZOQ::boolean_reader_name("hidden"), "is_hidden");
  EXPECT_EQ(ZOQ::boolean_reader_name("island"), "is_island");
  EXPECT_EQ(shelf->send("is_open"), pf::Value(true));
  EXPECT_EQ(shelf->send("is_hidden"), pf::Value(false));
  EXPECT_THROW(shelf->send("is_name"), pf::NoMethodError);
  EXPECT_THROW(shelf->send("hidden?"), pf::NoMethodError);
  // Plain readers and writers by name, and a to-many relationship's query.
  shelf->send("name=", {"by name"});
  EXPECT_EQ(shelf->send("name"), pf::Value("by name"));
  shelf->books().create({{"title", "x"}});
  auto books = shelf->send("books").object_as<ZOQ::ZOQRelationshipQuery>();
  ASSERT_TRUE(books);
  EXPECT_EQ(books->count(), 1);
  EXPECT_THROW(Stamp::create()->send("books"), pf::NoMethodError)
      << "no accessor for a relationship the entity lacks";
}

TEST_F(Entities, DestroyingAndTheAttributeRecord) {
  EXPECT_TRUE(Book::destroy_all().empty());
  EXPECT_FALSE(context()->has_changes());
  EXPECT_TRUE(Book::destroy_all_now());

  auto kept = Book::create({{"title", "kept"}, {"pages", 2}});
  Book::create({{"title", "gone"}});
  ASSERT_TRUE(ZOQ::zoq()->save());
  pf::Dictionary record = kept->attributes();
  EXPECT_EQ(record.keys(), Book::attribute_names());
  EXPECT_EQ(record.get("title"), pf::Value("kept"));
  EXPECT_EQ(record.get("pages"), pf::Value(2));
  EXPECT_TRUE(record.get("created_at").is_date()) << "saving stamps the time";

  Book::where({{"title", "gone"}}).first()->destroy();
  EXPECT_EQ(Book::count(), 1);
  EXPECT_EQ(context()->deleted_objects().size(), 1u) << "nothing saved yet";
  const auto deleted = Book::destroy_all();
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], kept);
  EXPECT_TRUE(Book::destroy_all_now());
  EXPECT_FALSE(context()->has_changes());
  EXPECT_EQ(Book::count(), 0);
}

}  // namespace
