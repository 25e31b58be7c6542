// Conditions against a small library: every operator, and/or nesting, the case- and
// diacritic-insensitive forms, nil comparisons, key paths through relationships and membership
// of a to-many relationship give the expected books, the same when the store answers in SQL over
// saved rows as when the conditions are evaluated in memory over unsaved objects. Values full of
// quotes, semicolons, "%" and "_" match literally; keys the model lacks fail with their name and
// touch nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/libs/zoq/QueryTest.h"

namespace {

using namespace query_test;
using Objects = std::map<std::string, ps::ManagedObjectPtr>;

// Builds six books with their shelves, sections and authors, and asks the same questions of them
// before and after a save. A table of named cases pairs a function that makes a query with the
// titles it must give; while the context has unsaved changes the conditions are evaluated in
// memory, and after the save the same functions run as SQL. The order matters: the in-memory round
// has to come first, since saving ends it. Further tests put sorting and refused keys through both
// states in the same way.
const char* kInjection = "O'Brien\"; DROP TABLE Book; --";

// Sections, shelves, authors and books; answers the objects by name or title.
Objects fill() {
  // One map holds sections, shelves, authors and books together, so a name may be used once across
  // all of them; a second object under the same key would replace the first. Nothing is saved
  // here, which leaves each test to choose when the store takes over.
  Objects by;
  auto make = [&](const char* entity, const std::string& key, const pf::Dictionary& values) {
    auto o = context()->insert_new_object(entity);
    for (const auto& [k, v] : values)
      o->set_value(k, v);
    by[key] = o;
    return o;
  };
  make("Section", "North", {{"name", "North"}});
  make("Section", "South", {{"name", "South"}});
  make("Shelf", "Fiction", {{"name", "Fiction"}, {"position", 1}, {"is_open", true}});
  make("Shelf", "poetry",
       {{"name", "poetry"}, {"position", 2}, {"is_open", false}, {"hidden", true}});
  // A shelf without books or section. It should never show up through a book and counts only in
  // the Shelf total of 3.
  make("Shelf", "Empty", {{"name", "Empty"}, {"position", 3}, {"is_open", true}});
  by["Fiction"]->set_to_one("section", by["North"]);
  by["poetry"]->set_to_one("section", by["South"]);
  make("Author", "Ada", {{"name", "Ada"}});
  make("Author", "Borges", {{"name", "Borges"}});
  // A default-made Value stands for nil in pages, price and code, and a null shelf or author
  // leaves that relationship unset.
  struct B {
    const char* title;
    pf::Value pages, price;
    bool read;
    pf::Value code;
    const char* shelf;
    const char* author;
  };
  // The rows are picked for their edges. "100% pure_fun" has nil pages but a price of 0.0, while
  // "dune messiah" has a nil price, so nil and zero can be told apart. Titles differ in case,
  // accents and quotes, and the codes hold characters that SQL or LIKE would treat specially.
  const B books[] = {
      {"Dune", 412, 9.99, true, "SF-1", "Fiction", "Ada"},
      {"dune messiah", 256, pf::Value(), false, "SF-2", "Fiction", "Ada"},
      {"Ficciones", 174, 12.5, true, kInjection, "poetry", "Borges"},
      {"100% pure_fun", pf::Value(), 0.0, false, "50%_off", nullptr, nullptr},
      {"Élan", 90, 4.25, false, pf::Value(), "poetry", "Borges"},
      {"Quote \"q\"", 1, -1.0, true, "a_b", "Fiction", nullptr},
  };
  for (const auto& b : books) {
    auto o = make("Book", b.title,
                  {{"title", b.title},
                   {"pages", b.pages},
                   {"price", b.price},
                   {"is_read", b.read},
                   {"code", b.code}});
    // The lookup adds a null entry for a name it lacks, so shelves and authors have to be made
    // before the books that use them.
    if (b.shelf) o->set_to_one("shelf", by[b.shelf]);
    if (b.author) o->set_to_one("author", by[b.author]);
  }
  by["dune messiah"]->set_to_one("sequel_of", by["Dune"]);
  // The caller gets sequel_of set from one side only; the "to-many membership" case reads the
  // other side, sequels, and so relies on the store keeping both ends in step.
  return by;
}

using Set = std::set<std::string>;
// The query is a function, not a finished query, because some conditions need objects that exist
// only after fill, and because each round builds it afresh. The expected titles are a set, so
// order plays no part in these cases.
struct Case {
  std::string what;
  std::function<ZOQ::Query<Book>(const Objects&)> query;
  Set expected;
};

std::vector<Case> cases() {
  const Set all = {"Dune", "dune messiah", "Ficciones", "100% pure_fun", "Élan", "Quote \"q\""};
  // Gives all titles except those listed, which keeps the negative cases readable: ne "Dune"
  // expects the other five.
  auto but = [&](const Set& out) {
    Set s = all;
    for (const auto& o : out)
      s.erase(o);
    return s;
  };
  using O = const Objects&;
  const int ci = ZOQ::CaseInsensitive;
  // The flags combine as bits. "elan" finds "Élan" with both, and nothing with case alone, because
  // the accent still counts.
  const int cd = ZOQ::CaseInsensitive | ZOQ::DiacriticInsensitive;
  // Nil is where SQL and memory could easily part, as plain SQL comparisons with NULL are neither
  // true nor false. Here an ordering such as lt leaves nil out: price below 5 does not give "dune
  // messiah". But ne keeps it: a book with no shelf counts as not being in the North section. A
  // pattern given to matches has to cover the whole title, so "[A-Z][a-z]+" takes "Dune" but not
  // the title with quotes in it.
  return {
      {"record",
       [](O) {
         return Book::where({{"title", "Dune"}});
       },
       {"Dune"}},
      {"record of two",
       [](O) {
         return Book::where({{"is_read", true}, {"pages", 412}});
       },
       {"Dune"}},
      {"eq", [](O) { return Book::where("title").eq("Dune"); }, {"Dune"}},
      {"eq [c]", [=](O) { return Book::where("title").eq("DUNE", ci); }, {"Dune"}},
      {"eq [cd]", [=](O) { return Book::where("title").eq("elan", cd); }, {"Élan"}},
      {"eq [c] keeps marks", [=](O) { return Book::where("title").eq("elan", ci); }, {}},
      {"ne", [](O) { return Book::where("title").ne("Dune"); }, but({"Dune"})},
      {"eq nil", [](O) { return Book::where("pages").eq(nullptr); }, {"100% pure_fun"}},
      {"ne nil", [](O) { return Book::where("pages").ne(nullptr); }, but({"100% pure_fun"})},
      {"lt skips nil",
       [](O) { return Book::where("price").lt(5); },
       {"100% pure_fun", "Élan", "Quote \"q\""}},
      {"le", [](O) { return Book::where("pages").le(174); }, {"Ficciones", "Élan", "Quote \"q\""}},
      {"gt", [](O) { return Book::where("pages").gt(256); }, {"Dune"}},
      {"ge", [](O) { return Book::where("pages").ge(256); }, {"Dune", "dune messiah"}},
      {"contains",
       [](O) { return Book::where("title").contains("une"); },
       {"Dune", "dune messiah"}},
      {"contains [c]",
       [=](O) { return Book::where("title").include("UNE", ci); },
       {"Dune", "dune messiah"}},
      {"begins_with", [](O) { return Book::where("title").begins_with("d"); }, {"dune messiah"}},
      {"begins_with [c]",
       [=](O) { return Book::where("title").begins_with("D", ci); },
       {"Dune", "dune messiah"}},
      {"ends_with", [](O) { return Book::where("title").ends_with("ones"); }, {"Ficciones"}},
      {"matches",
       [](O) { return Book::where("title").matches("[A-Z][a-z]+"); },
       {"Dune", "Ficciones"}},
      {"in",
       [](O) {
         // 999 belongs to no book and is simply passed over; 90 gives "Élan" and 174 gives
         // "Ficciones".
         return Book::where("pages").in(pf::Array{90, 174, 999});
       },
       {"Élan", "Ficciones"}},
      {"in [c]",
       [=](O) {
         // The case flag applies to each element of the list and beyond ASCII, since "élan" must
         // find "Élan".
         return Book::where("title").in(pf::Array{"DUNE", "élan"}, ci);
       },
       {"Dune", "Élan"}},
      {"between",
       [](O) { return Book::where("pages").between(90, 256); },
       {"Élan", "Ficciones", "dune messiah"}},
      {"boolean",
       [](O) { return Book::where("is_read").eq(true); },
       {"Dune", "Ficciones", "Quote \"q\""}},
      {"and of an or",
       [](O) {
         // The inner or is handed to and_ as one condition. Of the three read books, "Dune" fails
         // both halves with 412 pages and a price of 9.99; "Ficciones" and the quoted title pass
         // on pages below 200.
         return Book::where("is_read").eq(true).and_(
             Book::where("pages").lt(200).or_("price").gt(10));
       },
       {"Ficciones", "Quote \"q\""}},
      {"or of an and",
       [](O) {
         // The record's two entries must both hold. "100% pure_fun" is unread too, but its price
         // is 0.0 and not nil, so it stays out.
         return Book::where("pages").gt(400).or_(
             Book::where({{"is_read", false}, {"price", nullptr}}));
       },
       {"Dune", "dune messiah"}},
      {"bare or on the saved key",
       [](O) { return Book::where("pages").eq(90).or_().eq(1); },
       {"Élan", "Quote \"q\""}},
      {"key path",
       [](O) { return Book::where("shelf.name").eq("Fiction"); },
       {"Dune", "dune messiah", "Quote \"q\""}},
      {"key path [c]",
       [=](O) { return Book::where("shelf.name").eq("POETRY", ci); },
       {"Ficciones", "Élan"}},
      {"key path of two steps",
       [](O) { return Book::where("shelf.section.name").eq("North"); },
       {"Dune", "dune messiah", "Quote \"q\""}},
      {"key path cut short is nil",
       [](O) { return Book::where("shelf.name").eq(nullptr); },
       {"100% pure_fun"}},
      {"key path cut short is not a value",
       [](O) { return Book::where("shelf.section.name").ne("North"); },
       {"Ficciones", "Élan", "100% pure_fun"}},
      {"to-one nil", [](O) { return Book::where("shelf").eq(nullptr); }, {"100% pure_fun"}},
      {"to-one object",
       [](O o) { return Book::where("author").eq(o.at("Borges")); },
       {"Ficciones", "Élan"}},
      {"to-one not nil",
       [](O) { return Book::where("author").ne(nullptr); },
       {"Dune", "dune messiah", "Ficciones", "Élan"}},
      {"through a self relationship",
       [](O) { return Book::where("sequel_of.title").eq("Dune"); },
       {"dune messiah"}},
      {"to-many membership",
       [](O o) { return Book::where("sequels").contains(o.at("dune messiah")); },
       {"Dune"}},
      {"format",
       [](O) {
         // Arguments fill the %@ places in order. The quoted title is on the Fiction shelf as
         // well, but its single page fails "pages > 100".
         return Book::where(
             ZOQ::PredicateFormat("pages > %@ AND shelf.name ==[c] %@", {100, "fiction"}));
       },
       {"Dune", "dune messiah"}},
      {"format with NOT", [](O) { return Book::where(ZOQ::PredicateFormat("NOT is_read == YES")); },
       but({"Dune", "Ficciones", "Quote \"q\""})},
      {"format, value first",
       [](O o) {
         // The object stands on the left and the to-many key on the right; this asks the same as
         // contains on sequels.
         return Book::where(
             ZOQ::PredicateFormat("%@ IN sequels", {pf::Value(o.at("dune messiah"))}));
       },
       {"Dune"}},
      // Values that mean something to SQL or to LIKE mean nothing here.
      {"quotes and semicolons",
       [](O) { return Book::where("code").eq(kInjection); },
       {"Ficciones"}},
      {"a quote in a title",
       [](O) {
         return Book::where({{"title", "Quote \"q\""}});
       },
       {"Quote \"q\""}},
      {"percent", [](O) { return Book::where("title").contains("%"); }, {"100% pure_fun"}},
      {"percent alone", [](O) { return Book::where("title").eq("%"); }, {}},
      {"underscore",
       [](O) { return Book::where("code").contains("_"); },
       {"100% pure_fun", "Quote \"q\""}},
      {"percent and underscore",
       [](O) { return Book::where("code").begins_with("50%_"); },
       {"100% pure_fun"}},
      {"like takes only * and ?",
       [](O) { return Book::where(ZOQ::PredicateFormat("code LIKE %@", {"*_*"})); },
       {"100% pure_fun", "Quote \"q\""}},
      {"apostrophe inside contains",
       [](O) { return Book::where("code").contains("'Brien\";"); },
       {"Ficciones"}},
  };
}

class Conditions : public ::testing::Test {
 protected:
  // The totals of 6 books and 3 shelves checked below hold only if each test starts with none left
  // from another.
  void SetUp() override { set_up(); }
};

TEST_F(Conditions, SqlAndMemoryGiveTheSameBooks) {
  const Objects objects = fill();
  const auto table = cases();
  std::vector<Set> in_memory;
  for (const auto& c : table) {
    // Checked for each case, because a query that saved or dropped the changes would quietly turn
    // the rest of this round into SQL.
    ASSERT_TRUE(context()->has_changes());
    in_memory.push_back(title_set(c.query(objects).array()));
    // The count is asked for separately from the array, as it may take another path to its answer.
    EXPECT_EQ(c.query(objects).count(), static_cast<int64_t>(c.expected.size())) << c.what;
  }
  // From here on the same functions are answered from saved rows. The objects in the map stay
  // valid, so cases that compare with one of them can run again.
  ASSERT_TRUE(ZOQ::zoq()->save());
  ASSERT_FALSE(context()->has_changes());
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& c = table[i];
    // Compared by index with the titles gathered before the save, so a failure tells which of the
    // two evaluations went wrong.
    EXPECT_EQ(in_memory[i], c.expected) << "in memory: " << c.what;
    EXPECT_EQ(title_set(c.query(objects).array()), c.expected) << "SQL: " << c.what;
    EXPECT_EQ(c.query(objects).count(), static_cast<int64_t>(c.expected.size()))
        << "SQL count: " << c.what;
  }
  // Nothing any of them did changed the store.
  EXPECT_EQ(Book::count(), 6);
  EXPECT_EQ(Shelf::count(), 3);
  // The value full of quotes and SQL words comes back as plain data and still finds its one book.
  EXPECT_EQ(Book::where("code").eq(kInjection).first()->title(), "Ficciones");
}

TEST_F(Conditions, SortingFollowsKeyPathsAndDirections) {
  fill();
  auto check = [](const char* when) {
    // Shelf position decides first and pages, downwards, only within a shelf: 412, 256, 1 on
    // Fiction, then 174, 90 on poetry. The book without a shelf is filtered out beforehand.
    EXPECT_EQ(
        titles(Book::where("shelf")
                   .ne(nullptr)
                   .sort_by("shelf.position")
                   .sort_by("pages", "desc")
                   .array()),
        (std::vector<std::string>{"Dune", "dune messiah", "Quote \"q\"", "Ficciones", "Élan"}))
        << when;
    // By plain character order the lower-case "dune messiah" would fall behind "Ficciones" and out
    // of the first three.
    EXPECT_EQ(
        titles(Book::sort_by("title", ZOQ::SortOptions{.case_insensitive = true}).limit(3).array()),
        (std::vector<std::string>{"100% pure_fun", "Dune", "dune messiah"}))
        << when;
  };
  check("unsaved");
  ASSERT_TRUE(ZOQ::zoq()->save());
  check("saved");
}

// Each of these names something the model lacks; the request fails with that name before
// anything runs, in SQL and in memory alike, and the store and the context stay as they were.
TEST_F(Conditions, UnknownKeysFailWithTheirNameAndTouchNothing) {
  fill();
  ASSERT_TRUE(ZOQ::zoq()->save());
  // Each entry is a function, so that a refusal while building the query and one while running it
  // both land inside the try block below. Wrapping in the general Query lets Book and Shelf
  // queries share one list.
  const std::vector<std::pair<std::string, std::function<ZOQ::Query<ps::ManagedObject>()>>> bad = {
      {"nope", [] { return ZOQ::Query<>(Book::where("nope").eq(1).get()); }},
      {"shelf.nope", [] { return ZOQ::Query<>(Book::where("shelf.nope").eq(1).get()); }},
      {"nope.name", [] { return ZOQ::Query<>(Book::where("nope.name").eq(1).get()); }},
      {"title; DROP TABLE Book",
       [] {
         return ZOQ::Query<>(Book::where({{"title; DROP TABLE Book", 1}}).get());
       }},
      {"pages) OR 1=1 --", [] { return ZOQ::Query<>(Book::sort_by("pages) OR 1=1 --").get()); }},
      {"books", [] { return ZOQ::Query<>(Shelf::where("books.title").eq("Dune").get()); }},
      {"shelf\"",
       [] {
         // %K puts in a key where %@ puts in a value, so the quote mark is part of the name looked
         // up and must appear in the error.
         return ZOQ::Query<>(Book::where(ZOQ::PredicateFormat("%K == 1", {"shelf\""})).get());
       }},
      {"Title",
       [] { return ZOQ::Query<>(Book::where("is_read").eq(true).or_("Title").eq(1).get()); }},
  };
  auto attempt = [&](const char* when) {
    for (const auto& [key, make] : bad) {
      // Each key is tried twice, first through count and then through array, since either could
      // skip the check on its own.
      for (int run = 0; run < 2; ++run) {
        try {
          if (run == 0)
            make().count();
          else
            make().array();
          ADD_FAILURE() << when << ": no error for " << key;
        } catch (const std::invalid_argument& e) {
          EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << when << ": " << e.what();
        }
      }
    }
  };
  attempt("saved");
  EXPECT_FALSE(context()->has_changes());
  EXPECT_EQ(Book::count(), 6);

  // With unsaved changes the conditions are evaluated in memory: the same refusals, even when
  // no object would be looked at.
  Book::create({{"title", "unsaved"}});
  Shelf::create({{"name", "unsaved"}});
  attempt("unsaved");
  // Just the book and shelf created above: the refused requests inserted nothing.
  EXPECT_EQ(context()->inserted_objects().size(), 2u);
  // Six saved books and the unsaved one.
  EXPECT_EQ(Book::count(), 7);
}

}  // namespace
