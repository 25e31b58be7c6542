// Query values and partial predicates: how conditions grow, what copies keep and lose, sorting,
// the result window, the fetch request, and predicate format texts. No store is needed.
#include <gtest/gtest.h>

#include "tests/libs/zoq/QueryTest.h"

namespace {

using namespace query_test;
using Op = ps::Predicate::Op;
using ZOQ::ZOQQuery;

// Each call gives a separate query with no condition, limit, offset or sort order, so whatever a
// test reads back was set by its own chain.
ZOQQuery::Ptr fresh() {
  return std::make_shared<ZOQQuery>();
}

// Passes only if `f` throws a `std::runtime_error` whose whole text equals `message`.
// `std::invalid_argument` is a logic error and would not be caught here.
void expect_runtime_error(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), message);
  }
}

// The one message expected when a bare `and_()`, `or_()` or `where()` finds no saved key to
// compare.
const char* kZeroArgument =
    "Zero-argument 'and' and 'or' can only be used if there is a key in the preceding predicate";

TEST(QueryValue, ConditionsGrowAsTwoMemberCompoundsInOrder) {
  const auto q = fresh();
  // Every case starts from the same `q`, so a call that changed its receiver would leak its
  // condition into the cases after it. Each new condition wraps all that came before: a, b, c in
  // turn give ((a AND b) AND c), not one flat list of three. A query still without a condition
  // formats as "nil".
  const std::vector<std::pair<ZOQQuery::Ptr, std::string>> cases = {
      {q->where({{"name", "x"}, {"row_order", 2}}), "(name == \"x\" AND row_order == 2)"},
      {q->where("a")->eq(1)->where("b")->eq(2)->where("c")->eq(3),
       "((a == 1 AND b == 2) AND c == 3)"},
      {q->where("a")->eq(1)->or_("b")->eq(2)->and_("c")->eq(3), "((a == 1 OR b == 2) AND c == 3)"},
      // A record's entries are joined by AND whatever the operation; `or_` joins the record.
      {q->where("p")->eq(0)->or_({{"a", 1}, {"b", 2}}), "(p == 0 OR (a == 1 AND b == 2))"},
      // Without a condition, the new one stands alone, for `or_` too.
      {q->or_({{"a", 1}}), "a == 1"},
      {q->or_("a")->eq(1), "a == 1"},
      // A bare `and_`/`or_` compares the key compared last.
      {q->where("a")->eq(1)->and_()->lt(5), "(a == 1 AND a < 5)"},
      {q->where("a")->eq(1)->or_()->eq(2), "(a == 1 OR a == 2)"},
      {q->where(ps::Predicate::comparison("name", Op::Equal, "x"), "name")->or_()->eq("y"),
       "(name == \"x\" OR name == \"y\")"},
      {q->where(ZOQ::PredicateFormat("name == %@", {"x"})), "name == \"x\""},
      // Merging nothing keeps what there was.
      {q->where("a")->eq(1)->where(pf::Dictionary{}), "a == 1"},
      {q->where(pf::Dictionary{}), "nil"},
      {q->where("a")->eq(1)->or_(*fresh()), "a == 1"},
  };
  for (const auto& [query, expected] : cases)
    EXPECT_EQ(format_of(*query), expected);
  EXPECT_FALSE(q->predicate()) << "the receiver never changes";
}

TEST(QueryValue, CopiesKeepTheWindowAndSortButNotTheSavedKey) {
  const auto base = fresh()->limit(5)->offset(2)->sort_by("name");
  const auto with_record = base->where({{"a", 1}});
  EXPECT_EQ(with_record->limit(), 5);
  EXPECT_EQ(with_record->offset(), 2);
  ASSERT_EQ(with_record->sort_descriptors().size(), 1u);

  // A merged query brings its limit and offset when it has them, and its sort order after ours.
  const auto other = fresh()->limit(10)->sort_by("b", "desc");
  // `other` has a limit but no offset, so the merged query takes 10 from it and keeps 2 from
  // `base`. The sort orders are joined, with "name" deciding first and "b" only breaking ties.
  const auto merged = base->where(*other);
  EXPECT_EQ(merged->limit(), 10);
  EXPECT_EQ(merged->offset(), 2);
  ASSERT_EQ(merged->sort_descriptors().size(), 2u);
  EXPECT_EQ(merged->sort_descriptors()[0].key, "name");
  EXPECT_EQ(merged->sort_descriptors()[1].key, "b");
  // A merged query without a limit does not clear the one already there.
  EXPECT_EQ(base->where(*fresh())->limit(), 5);

  // `sort_by`, `limit` and `offset` drop the saved key; so does a record, a query or a format.
  const auto compared = fresh()->where("a")->eq(1);
  // `compared` has the saved key "a" from its last comparison. Each copy below still carries the
  // condition on "a" but not the key, so a bare `and_()` or `or_()` has nothing to compare and
  // throws.
  for (const auto& q : {compared->sort_by("b"), compared->limit(3), compared->offset(1),
                        compared->where({{"b", 2}}), compared->where(*fresh()),
                        compared->where(ZOQ::PredicateFormat("b == 2")),
                        compared->where(ps::Predicate::comparison("b", Op::Equal, 2))}) {
    expect_runtime_error([&] { q->and_(); }, kZeroArgument);
    expect_runtime_error([&] { q->or_(); }, kZeroArgument);
  }
  expect_runtime_error([] { fresh()->where(); }, kZeroArgument);
  // Only the copies lost the key; `compared` itself can still be continued.
  EXPECT_NO_THROW(compared->and_());

  // Reading and replacing the window.
  EXPECT_EQ(fresh()->limit(), std::nullopt);
  EXPECT_EQ(fresh()->limit(3)->limit(), 3);
  // Without an argument `limit()` reads; with one it answers a new query. Passing `nullopt` is
  // therefore a write that removes the limit, not a read.
  EXPECT_EQ(fresh()->limit(3)->limit(std::nullopt)->limit(), std::nullopt);
  EXPECT_EQ(fresh()->offset(4)->offset(), 4);
  EXPECT_EQ(base->limit(), 5) << "the receiver never changes";
}

TEST(QueryValue, SortDirectionsAndOptions) {
  struct Case {
    ZOQQuery::Ptr query;
    bool ascending;
    bool case_insensitive;
  };
  // Only "desc" and "descending" turn the order round, as symbol or string and also when
  // capitalised. A misspelling such as `:dsc`, or an empty value, quietly sorts ascending instead
  // of throwing. Ignoring case is asked for through `SortOptions`, which leaves the direction
  // ascending unless it is given too.
  const Case cases[] = {
      {fresh()->sort_by("name"), true, false},
      {fresh()->sort_by("name", pf::Value::symbol("descending")), false, false},
      {fresh()->sort_by("name", pf::Value::symbol("desc")), false, false},
      {fresh()->sort_by("name", "DESC"), false, false},
      {fresh()->sort_by("name", "Descending"), false, false},
      {fresh()->sort_by("name", pf::Value::symbol("dsc")), true, false},
      {fresh()->sort_by("name", pf::Value::symbol("asc")), true, false},
      {fresh()->sort_by("name", pf::Value()), true, false},
      {fresh()->sort_by("name", ZOQ::SortOptions{pf::Value::symbol("desc"), true}), false, true},
      {fresh()->sort_by("name", ZOQ::SortOptions{.case_insensitive = true}), true, true},
  };
  for (const auto& c : cases) {
    // Must be an ASSERT: reading element 0 of an empty vector below would be undefined behaviour.
    ASSERT_EQ(c.query->sort_descriptors().size(), 1u);
    EXPECT_EQ(c.query->sort_descriptors()[0].ascending, c.ascending);
    EXPECT_EQ(c.query->sort_descriptors()[0].case_insensitive, c.case_insensitive);
  }
  // A second `sort_by` adds a key after the first rather than replacing it, and a dotted path is
  // kept whole as one key.
  const auto two = fresh()->sort_by("a")->sort_by(pf::Symbol("shelf.name"));
  ASSERT_EQ(two->sort_descriptors().size(), 2u);
  EXPECT_EQ(two->sort_descriptors()[0].key, "a");
  EXPECT_EQ(two->sort_descriptors()[1].key, "shelf.name");
}

TEST(QueryValue, FetchRequestCarriesOnlyWhatIsSet) {
  const auto empty = fresh()->fetch_request();
  // A query without conditions sends an always-true predicate, so whoever takes the request need
  // not handle a missing one. Unset limit and offset go out as 0, and the entity name is empty
  // because a plain query belongs to no entity.
  EXPECT_TRUE(empty.predicate.is_true_constant());
  EXPECT_EQ(empty.fetch_limit, 0);
  EXPECT_EQ(empty.fetch_offset, 0);
  EXPECT_TRUE(empty.sort_descriptors.empty());
  EXPECT_TRUE(empty.entity_name.empty());
  const auto full =
      fresh()->where("a")->eq(1)->limit(0)->offset(7)->sort_by("a", "desc")->fetch_request();
  EXPECT_EQ(full.predicate.format(), "a == 1");
  EXPECT_EQ(full.fetch_offset, 7);
  ASSERT_EQ(full.sort_descriptors.size(), 1u);
  EXPECT_FALSE(full.sort_descriptors[0].ascending);
}

TEST(PartialPredicate, EachComparisonAndItsSecondName) {
  // One partial predicate serves all the cases: a comparison builds a new query from the scope and
  // leaves `p` as it was, so their order does not matter.
  const auto p = fresh()->where(pf::Symbol("k"));
  EXPECT_EQ(p->key(), "k");
  // Both names of a comparison must give the same text. `nullptr` and an empty `Value` both become
  // nil, a symbol keeps its colon where a string gets quotes, and the option flags combine with
  // `|` into one suffix such as [cd].
  const std::vector<std::pair<ZOQQuery::Ptr, std::string>> cases = {
      {p->eq(1), "k == 1"},
      {p->equal(1), "k == 1"},
      {p->ne(1), "k != 1"},
      {p->not_equal(1), "k != 1"},
      {p->lt(1), "k < 1"},
      {p->less_than(1), "k < 1"},
      {p->le(1), "k <= 1"},
      {p->less_than_or_equal(1), "k <= 1"},
      {p->gt(1), "k > 1"},
      {p->greater_than(1), "k > 1"},
      {p->ge(1), "k >= 1"},
      {p->greater_than_or_equal(1), "k >= 1"},
      {p->contains("x"), "k CONTAINS \"x\""},
      {p->include("x"), "k CONTAINS \"x\""},
      {p->matches("x.*"), "k MATCHES \"x.*\""},
      {p->begins_with("x"), "k BEGINSWITH \"x\""},
      {p->ends_with("x"), "k ENDSWITH \"x\""},
      {p->in(pf::Array{1, 2}), "k IN {1, 2}"},
      {p->between(1, 5), "k BETWEEN {1, 5}"},
      {p->eq(nullptr), "k == nil"},
      {p->ne(pf::Value()), "k != nil"},
      {p->eq(pf::Value::symbol("inbox")), "k == :inbox"},
      {p->eq("X", ZOQ::CaseInsensitive), "k ==[c] \"X\""},
      {p->contains("X", ZOQ::CaseInsensitive | ZOQ::DiacriticInsensitive), "k CONTAINS[cd] \"X\""},
  };
  for (const auto& [query, expected] : cases)
    EXPECT_EQ(format_of(*query), expected);
  // Two comparisons on one partial predicate share nothing but the unchanged scope.
  EXPECT_FALSE(p->scope()->predicate());
}

TEST(PredicateFormat, ReadsComparisonsCompoundsAndPlaceholders) {
  // The apostrophe shows that an argument goes in as a finished value and is not read as format
  // text, where it would open a string literal.
  const pf::Array args = {"it's", 3};
  // The expected texts are the normal form, not an echo of the input. AND binds tighter than OR,
  // so "a == 1 OR b == 2 AND c == 3" groups the last two. A constant on the left is swapped over
  // with its operator turned, "3 < pages" becoming "pages > 3", and a list that CONTAINS SELF
  // becomes "self IN" that list. The signs =, &&, || and ! read like ==, AND, OR and NOT, YES
  // becomes true and NULL becomes nil.
  const std::vector<std::tuple<std::string, pf::Array, std::string>> cases = {
      {"name == %@", {"x"}, "name == \"x\""},
      {"name = 'x' AND pages > 3", {}, "(name == \"x\" AND pages > 3)"},
      {"a == 1 OR b == 2 AND c == 3", {}, "(a == 1 OR (b == 2 AND c == 3))"},
      {"(a == 1 OR b == 2) AND NOT c == 3", {}, "((a == 1 OR b == 2) AND NOT c == 3)"},
      {"%K BEGINSWITH[cd] %@", {"title", "é"}, "title BEGINSWITH[cd] \"é\""},
      {"pages BETWEEN {1, 5}", {}, "pages BETWEEN {1, 5}"},
      {"pages IN %@", {pf::Value(pf::Array{1, 2})}, "pages IN {1, 2}"},
      {"%@ CONTAINS SELF", {pf::Value(pf::Array{1})}, "self IN {1}"},
      {"3 < pages", {}, "pages > 3"},
      {"shelf == nil && price <= -1.5", {}, "(shelf == nil AND price <= -1.5)"},
      {"is_read == YES || !(code != NULL)", {}, "(is_read == true OR NOT code != nil)"},
      {"title LIKE \"a*\\\"b\"", {}, "title LIKE \"a*\"b\""},
      {"TRUEPREDICATE", {}, "TRUEPREDICATE"},
      {"title == %@ AND pages == %@", args, "(title == \"it's\" AND pages == 3)"},
  };
  for (const auto& [text, arguments, expected] : cases)
    EXPECT_EQ(ZOQ::predicate_with_format(text, arguments).format(), expected) << text;

  // Parsed without arguments, so "name == %@" and "%K == 1" fail for want of one. "a == b" and "1
  // == 2" fail because a comparison needs a key on one side and a constant on the other. Text left
  // over after a complete condition, as in "a == 1 junk", is refused too and not ignored.
  for (const char* bad : {"", "name ==", "name == %@", "== 1", "a == 1 junk", "a ~ 1", "a == b",
                          "1 == 2", "(a == 1", "a ==[x] 1", "name == 'open", "%K == 1"}) {
    try {
      ZOQ::predicate_with_format(bad);
      ADD_FAILURE() << "parsed: " << bad;
    } catch (const std::invalid_argument& e) {
      // The message quotes the whole format string, not the spot where reading stopped, and is the
      // same for every kind of mistake.
      EXPECT_EQ(e.what(), "Unable to parse the format string \"" + std::string(bad) + "\"");
    }
  }
  // An argument left over is as wrong as one missing.
  EXPECT_THROW(ZOQ::predicate_with_format("a == %@", {1, 2}), std::invalid_argument);
}

}  // namespace
