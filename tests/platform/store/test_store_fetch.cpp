// Fetches: every condition gives the same objects whether SQL answers it over saved rows or it is
// evaluated in memory over unsaved objects, and sort orders, limits and offsets agree likewise.
#include <gtest/gtest.h>

#include <set>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;
using Op = ps::Predicate::Op;
using P = ps::Predicate;

// Takes the Alpha folder as an argument because some comparisons hold an object, and that object
// has to come from the context the conditions are used in. The list is therefore built once per
// context, always in the same order, so that index k means the same condition in both lists.
std::vector<P> conditions(const ps::ManagedObjectPtr& alpha) {
  // The patterns with % and _ check that both characters stand for themselves: only ? and * are
  // wildcards in Like, while in SQL's LIKE an unescaped % matches any run of characters. The odd
  // entries (an unclosed regular expression, an empty In list, an empty any_of) have no answer
  // written down here. The test asks only that the ways of answering agree and that none of them
  // throws.
  return {
      P::comparison("name", Op::Equal, pf::Value("gamma")),
      P::comparison("name", Op::Equal, pf::Value("GAMMA"), P::kCaseInsensitive),
      P::comparison("name", Op::Equal, pf::Value("EPEE"),
                    P::kCaseInsensitive | P::kDiacriticInsensitive),
      P::comparison("name", Op::NotEqual, pf::Value("beta")),
      P::comparison("position", Op::Equal, pf::Value()),
      P::comparison("position", Op::NotEqual, pf::Value()),
      P::comparison("position", Op::NotEqual, pf::Value(3)),
      P::comparison("position", Op::Less, pf::Value(3)),
      P::comparison("position", Op::GreaterEqual, pf::Value(2.5)),
      P::comparison("score", Op::Greater, pf::Value(0)),
      P::comparison("score", Op::LessEqual, pf::Value()),
      P::comparison("open", Op::Equal, pf::Value(true)),
      P::comparison("name", Op::Contains, pf::Value("amm")),
      P::comparison("name", Op::Contains, pf::Value("AMM"), P::kCaseInsensitive),
      P::comparison("name", Op::BeginsWith, pf::Value("g")),
      P::comparison("name", Op::BeginsWith, pf::Value("g"), P::kCaseInsensitive),
      P::comparison("name", Op::EndsWith, pf::Value("ée")),
      P::comparison("name", Op::Like, pf::Value("?amma*")),
      P::comparison("name", Op::Like, pf::Value("100%_*")),
      P::comparison("name", Op::Like, pf::Value("*%*")),
      P::comparison("name", Op::Matches, pf::Value("[a-z]+")),
      P::comparison("name", Op::Matches, pf::Value("(unclosed")),
      P::comparison("name", Op::Contains, pf::Value("' OR 1=1 --")),
      P::comparison("position", Op::In,
                    pf::Value(pf::Array{pf::Value(1), pf::Value(5), pf::Value()})),
      P::comparison("name", Op::In, pf::Value(pf::Array{pf::Value("ALPHA"), pf::Value("Beta")}),
                    P::kCaseInsensitive),
      P::comparison("position", Op::In, pf::Value(pf::Array{})),
      P::comparison("score", Op::Between, pf::Value(pf::Array{pf::Value(0), pf::Value(7.25)})),
      P::comparison("parent", Op::Equal, pf::Value()),
      P::comparison("parent", Op::Equal, pf::Value(alpha)),
      P::comparison("parent", Op::NotEqual, pf::Value(alpha)),
      P::comparison("parent.name", Op::Equal, pf::Value("Alpha")),
      P::comparison("parent.name", Op::NotEqual, pf::Value("Alpha")),
      P::comparison("parent.name", Op::Equal, pf::Value()),
      P::comparison("parent.parent.name", Op::BeginsWith, pf::Value("A")),
      P::comparison("self", Op::In, pf::Value(pf::Array{pf::Value(alpha)})),
      P::all_of({P::comparison("open", Op::Equal, pf::Value(false)),
                 P::negation(P::comparison("position", Op::Greater, pf::Value(4)))}),
      P::any_of({P::comparison("score", Op::Less, pf::Value(0)),
                 P::comparison("name", Op::EndsWith, pf::Value("?"))}),
      P::any_of({}),
      P::constant(false),
  };
}

// Each condition, answered by SQL over saved rows, names exactly the objects that the same
// condition accepts when evaluated in memory; and a context whose objects are all unsaved gives
// the same answer again.
TEST(StoreFetch, SqlAndMemoryAgreeOnEveryCondition) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto saved = root(store);
  fill_folders(saved);
  ASSERT_TRUE(saved->save());
  auto all = fetch(saved, "Folder");
  // Checked before anything is compared, because the expected answers are worked out from this
  // list. A folder missing here would be missing from every expectation as well.
  ASSERT_EQ(all.size(), folder_rows().size());
  ps::ManagedObjectPtr alpha;
  for (const auto& o : all)
    if (o->value("name") == pf::Value("Alpha")) alpha = o;

  auto pending_store = open(temp_dir() + "/other.sqlite");
  auto pending = root(pending_store);
  fill_folders(pending);
  // Taking element 0 relies on the unsaved Alpha being found by a fetch in its own context, as an
  // empty result has no such element.
  ps::ManagedObjectPtr pending_alpha =
      fetch(pending, "Folder", P::comparison("name", Op::Equal, pf::Value("Alpha")))[0];
  const auto saved_conditions = conditions(alpha);
  const auto pending_conditions = conditions(pending_alpha);
  for (size_t k = 0; k < saved_conditions.size(); ++k) {
    const P& condition = saved_conditions[k];
    // The reference answer comes from evaluating the condition on each saved object. Names stand
    // in for the objects because the two contexts hold different objects for the same folder, and
    // a set leaves order out of the comparison; order has its own test below.
    std::set<std::string> expected;
    for (const auto& o : all)
      if (condition.evaluate(*o)) expected.insert(o->value("name").as_string());
    EXPECT_EQ(names(fetch(saved, "Folder", condition)), expected) << condition.format();
    // The expectation worked out over the saved objects is reused here, but the condition must be
    // the one built with the pending Alpha. With the saved one, a comparison such as parent equal
    // to Alpha would name an object of the other context.
    EXPECT_EQ(names(fetch(pending, "Folder", pending_conditions[k])), expected)
        << "unsaved: " << condition.format();
  }
}

// Two contexts share one store: `ctx` has nothing unsaved, so its fetches go to SQL, while `other`
// carries pending changes and has to sort and cut the list itself. Results are compared as lists,
// so rows that tie under an order must also come out in the same sequence.
TEST(StoreFetch, SortLimitAndOffsetAgreeWithUnsavedChanges) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  fill_folders(ctx);
  ASSERT_TRUE(ctx->save());
  // In a descriptor the second value is true for ascending, and the third makes the comparison
  // ignore case. The last order follows a relationship: gamma and Gamma ray both have Alpha as
  // parent, so they tie on the first key and the second one decides.
  const std::vector<std::vector<ps::SortDescriptor>> orders = {
      {{"position"}},
      {{"position", false}},
      {{"name"}},
      {{"name", true, true}},
      {{"open", false}, {"score", true}},
      {{"parent.name"}, {"name", false}},
  };
  auto other = root(store);
  // A change that does not alter the result puts `other` on the in-memory road.
  auto touched = fetch(other, "Folder", P::comparison("name", Op::Equal, pf::Value("beta")))[0];
  touched->set_value("score", pf::Value(99.0));
  // One of the orders reads score, so the value left here has to be the one beta's row holds.
  // Leaving 99.0 could move beta in this context alone.
  touched->set_value("score", pf::Value());
  other->insert_new_object("Badge");  // pending, of another entity
  for (const auto& order : orders) {
    // A limit of 0 means no limit. Of the seven folders, {2, 2} keeps the third and fourth in
    // sorted order, and {0, 5} skips five and keeps the last two.
    for (const auto& [limit, offset] :
         std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {2, 2}, {0, 5}}) {
      ps::FetchRequest request;
      request.entity_name = "Folder";
      request.sort_descriptors = order;
      request.fetch_limit = limit;
      request.fetch_offset = offset;
      auto sql = *ctx->execute_fetch_request(request);
      auto mem = *other->execute_fetch_request(request);
      EXPECT_EQ(texts(sql, "name"), texts(mem, "name"))
          << order.front().key << " limit " << limit << " offset " << offset;
    }
  }
  // The loop shows only that the two ways agree, so a mistake they share would pass it. This list
  // pins the order itself: case is ignored, which puts gamma before Gamma ray, but accents are
  // not, so Épée comes after the plain letters instead of next to epee.
  EXPECT_EQ(texts(fetch(ctx, "Folder", {}, {{"name", true, true}}), "name"),
            (std::vector<std::string>{"100%_sure?", "Alpha", "beta", "epee", "gamma", "Gamma ray",
                                      "Épée"}));
}

TEST(StoreFetch, UnsavedInsertionsChangesAndDeletionsAreIncluded) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  fill_folders(ctx);
  ASSERT_TRUE(ctx->save());
  const P open_ones = P::comparison("open", Op::Equal, pf::Value(true));
  // The answer from saved rows alone, as the starting point for the changes below.
  ASSERT_EQ(names(fetch(ctx, "Folder", open_ones)),
            (std::set<std::string>{"Alpha", "Gamma ray", "epee"}));
  auto n = ctx->insert_new_object("Folder");
  n->set_value("name", pf::Value("new"));
  n->set_value("open", pf::Value(true));
  auto beta = fetch(ctx, "Folder", P::comparison("name", Op::Equal, pf::Value("beta")))[0];
  beta->set_value("open", pf::Value(true));
  auto alpha = fetch(ctx, "Folder", P::comparison("name", Op::Equal, pf::Value("Alpha")))[0];
  alpha->set_value("open", pf::Value(false));
  auto epee = fetch(ctx, "Folder", P::comparison("name", Op::Equal, pf::Value("epee")))[0];
  // The row of epee is still in the file and still says open, so the fetch has to leave it out on
  // account of the pending deletion.
  ctx->delete_object(epee);
  // From Alpha, Gamma ray and epee, the insertion adds new, the change to beta adds beta, the
  // change to Alpha removes it and the deletion removes epee.
  EXPECT_EQ(names(fetch(ctx, "Folder", open_ones)),
            (std::set<std::string>{"Gamma ray", "beta", "new"}));
  EXPECT_EQ(*ctx->count_for_fetch_request({"Folder", open_ones}), 3);
  // Through a relationship whose destination changed: Gamma ray's parent is now called "A".
  alpha->set_value("name", pf::Value("A"));
  // Neither child was changed, and in the file their parent's row still reads Alpha. They are
  // found only if the key path is followed to the parent as it now stands in the context.
  EXPECT_EQ(names(fetch(ctx, "Folder", P::comparison("parent.name", Op::Equal, pf::Value("A")))),
            (std::set<std::string>{"Gamma ray", "gamma"}));
}

// The store holds no rows here, so each exception has to come from checking the request against
// the model and not from meeting an unsuitable value in some object.
TEST(StoreFetch, RequestsNamingWhatTheModelLacksAreRefused) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  EXPECT_THROW(fetch(ctx, "Nothing"), std::invalid_argument);
  EXPECT_THROW(fetch(ctx, "Folder", P::comparison("nope", Op::Equal, pf::Value(1))),
               std::invalid_argument);
  // The key exists, but it passes through a to-many relationship to reach an attribute, and a
  // comparison cannot do that.
  EXPECT_THROW(fetch(ctx, "Folder", P::comparison("items.title", Op::Equal, pf::Value("x"))),
               std::invalid_argument);
  // A string is not converted to suit a numeric attribute, even when it reads as a number. The
  // next case refuses a text operator on the same attribute.
  EXPECT_THROW(fetch(ctx, "Folder", P::comparison("position", Op::Equal, pf::Value("1"))),
               std::invalid_argument);
  EXPECT_THROW(fetch(ctx, "Folder", P::comparison("position", Op::Contains, pf::Value("1"))),
               std::invalid_argument);
  // A sort key is matched as a whole against the entity's keys, so text that merely begins with a
  // valid key is refused.
  EXPECT_THROW(fetch(ctx, "Folder", {}, {{"name; DROP TABLE Folder"}}), std::invalid_argument);
}

}  // namespace

namespace {

// Finds the first object with exactly this name, case included, or returns null when there is
// none.
ps::ManagedObjectPtr named(const std::vector<ps::ManagedObjectPtr>& all, const std::string& name) {
  for (const auto& o : all)
    if (o->value("name") == pf::Value(name)) return o;
  return nullptr;
}

// Membership of a to-many relationship, at the end of a key path or alone, negated, and tested
// against nothing: SQL over saved rows, evaluation in memory and a store whose objects are all
// unsaved agree.
TEST(StoreFetch, ToManyMembershipAgreesInSqlAndMemory) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto saved = root(store);
  fill_folders(saved);
  ASSERT_TRUE(saved->save());
  auto pending = root(open(temp_dir() + "/other.sqlite"));
  fill_folders(pending);
  // Builds the cases from the objects of one context, since each membership test holds an object
  // of that context. The expected names are written out by hand and serve both contexts.
  auto make = [](const std::vector<ps::ManagedObjectPtr>& all) {
    const auto gamma = named(all, "Gamma ray");
    // Gamma ray is a child of Alpha, so Alpha is the one folder whose children contain it. The
    // folders whose parent has it among its children are then Alpha's own children, Gamma ray and
    // gamma. The negation gives the other six of the seven folders, including those with no
    // children at all, and nil is a member of nothing.
    return std::vector<std::pair<P, std::set<std::string>>>{
        {P::comparison("children", Op::Contains, pf::Value(gamma)), {"Alpha"}},
        {P::comparison("parent.children", Op::Contains, pf::Value(gamma)), {"Gamma ray", "gamma"}},
        {P::negation(P::comparison("children", Op::Contains, pf::Value(gamma))),
         {"beta", "Gamma ray", "gamma", "Épée", "epee", "100%_sure?"}},
        {P::comparison("children", Op::Contains, pf::Value()), {}},
        {P::any_of({P::comparison("children", Op::Contains, pf::Value(named(all, "epee"))),
                    P::comparison("children", Op::Contains, pf::Value(named(all, "Épée")))}),
         {"Gamma ray", "beta"}},
    };
  };
  const auto saved_all = fetch(saved, "Folder");
  const auto pending_all = fetch(pending, "Folder");
  const auto saved_cases = make(saved_all);
  const auto pending_cases = make(pending_all);
  for (size_t k = 0; k < saved_cases.size(); ++k) {
    const auto& [condition, expected] = saved_cases[k];
    std::set<std::string> evaluated;
    for (const auto& o : saved_all)
      if (condition.evaluate(*o)) evaluated.insert(o->value("name").as_string());
    EXPECT_EQ(evaluated, expected) << condition.format();
    EXPECT_EQ(names(fetch(saved, "Folder", condition)), expected) << condition.format();
    // The count is checked as well because a set of names would hide a folder that was matched
    // twice, for instance once for each child.
    EXPECT_EQ(*saved->count_for_fetch_request({"Folder", condition}),
              static_cast<int64_t>(expected.size()))
        << condition.format();
    EXPECT_EQ(names(fetch(pending, "Folder", pending_cases[k].first)), expected)
        << "unsaved: " << condition.format();
  }
  // A to-many relationship answers membership only, and orders nothing.
  const auto alpha = named(saved_all, "Alpha");
  EXPECT_THROW(fetch(saved, "Folder", P::comparison("children", Op::Equal, pf::Value(alpha))),
               std::invalid_argument);
  EXPECT_THROW(fetch(saved, "Folder", P::comparison("children", Op::Contains, pf::Value("x"))),
               std::invalid_argument);
  // Sorting by a to-many key is tried in both contexts, so that the refusal holds with saved rows
  // and with unsaved objects alike.
  EXPECT_THROW(fetch(saved, "Folder", {}, {{"children"}}), std::invalid_argument);
  EXPECT_THROW(fetch(pending, "Folder", {}, {{"items"}}), std::invalid_argument);
}

// Counts agree with the fetched lists, with and without a window, whether the store counts rows
// or unsaved changes make the context count objects.
TEST(StoreFetch, CountsAgreeWithFetches) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  fill_folders(ctx);
  ASSERT_TRUE(ctx->save());
  const std::vector<P> conditions = {P(), P::comparison("open", Op::Equal, pf::Value(true)),
                                     P::comparison("parent.name", Op::Equal, pf::Value("Alpha"))};
  // The pass without changes has to come first: the folder inserted in the second pass stays
  // pending, and from then on the context counts objects itself.
  for (bool with_changes : {false, true}) {
    if (with_changes) ctx->insert_new_object("Folder")->set_value("name", pf::Value("new"));
    for (const auto& condition : conditions)
      for (const auto& [limit, offset] :
           std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {2, 1}, {0, 6}, {0, 20}}) {
        ps::FetchRequest request{"Folder", condition};
        request.fetch_limit = limit;
        request.fetch_offset = offset;
        EXPECT_EQ(*ctx->count_for_fetch_request(request),
                  static_cast<int64_t>(ctx->execute_fetch_request(request)->size()))
            << condition.format() << " limit " << limit << " offset " << offset << " changes "
            << with_changes;
      }
  }
}

// Adds nothing to its base. A cast to this type shows which factory made an object.
class Special : public ps::ManagedObject {};

TEST(StoreFetch, TheDefaultClassMakesObjectsOfUnregisteredClasses) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  // The default factory is shared by all contexts, not kept by this one, so it is reset below
  // before the test ends. The check in between is an EXPECT, which lets the test run on to that
  // reset even when it fails.
  ps::ManagedObject::set_default_factory([] { return std::make_shared<Special>(); });
  EXPECT_TRUE(std::dynamic_pointer_cast<Special>(ctx->insert_new_object("Badge")));
  ps::ManagedObject::set_default_factory(nullptr);
  auto plain = ctx->insert_new_object("Badge");
  EXPECT_FALSE(std::dynamic_pointer_cast<Special>(plain));
  // A null pointer would also fail the cast above, so the object's existence is checked
  // separately.
  EXPECT_TRUE(plain);
}

}  // namespace
