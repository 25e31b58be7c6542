// Aggregates: SQLite computes them over exactly the rows a fetch of the same request reads, and
// a context with unsaved changes computes the same figures over the objects; the result has the
// attribute's type; what the store cannot compute is refused before any statement runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/store/Context.h"
#include "platform/store/Statistics.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;
using Op = ps::Predicate::Op;
using P = ps::Predicate;
using F = ps::AggregateFunction;

// One aggregate to compute and the figure it must give. The table below fills the fields by
// position, so their order matters.
struct Case {
  F function;
  const char* attribute;
  P condition;
  std::vector<ps::SortDescriptor> order;
  // A limit of 0 means no limit: the cases with 0, 0 run over all the rows that match.
  int64_t limit, offset;
  pf::Value expected;
};

ps::FetchRequest request_of(const Case& c) {
  ps::FetchRequest request;
  request.entity_name = "Folder";
  request.predicate = c.condition;
  request.sort_descriptors = c.order;
  request.fetch_limit = c.limit;
  request.fetch_offset = c.offset;
  return request;
}

// Throws when the aggregate fails, so that an error cannot pass for a null result, which is a
// proper answer for an average over no rows.
pf::Value aggregate(const ps::ManagedObjectContextPtr& ctx, const Case& c) {
  ps::StoreError error;
  auto value = ctx->aggregate_for_fetch_request(request_of(c), c.function, c.attribute, &error);
  if (!value) throw std::runtime_error(error.debug_description());
  return *value;
}

TEST(StoreAggregates, SqlAndMemoryGiveTheSameFiguresInTheAttributesType) {
  const P open_ones = P::comparison("open", Op::Equal, pf::Value(true));
  const P none = P::comparison("name", Op::Equal, pf::Value("nobody"));
  const std::vector<ps::SortDescriptor> by_position_down = {{"position", false}};
  // Null values are left out of both the sum and the count: the scores average 16.75 / 5 = 3.35,
  // not 16.75 / 7. Sorted by position downwards the folders read 5, 4, 3, 2, and so on, so limit 2
  // gives 5 + 4 = 9 and offset 2 then gives 3 + 2 = 5. "Épée" is the greatest name because its
  // first byte in UTF-8 lies above all of ASCII. Over no rows a sum is a zero of the attribute's
  // type, while the other functions give null.
  const Case cases[] = {
      {F::Sum, "position", {}, {}, 0, 0, pf::Value(14)},
      {F::Average, "position", {}, {}, 0, 0, pf::Value(2)},  // 14 / 6, cut
      {F::Min, "position", {}, {}, 0, 0, pf::Value(-1)},
      {F::Max, "position", {}, {}, 0, 0, pf::Value(5)},
      {F::Sum, "score", {}, {}, 0, 0, pf::Value(16.75)},
      {F::Average, "score", {}, {}, 0, 0, pf::Value(3.35)},
      {F::Min, "name", {}, {}, 0, 0, pf::Value("100%_sure?")},
      {F::Max, "name", {}, {}, 0, 0, pf::Value("Épée")},
      {F::Max, "open", {}, {}, 0, 0, pf::Value(true)},
      {F::Average, "stamp", {}, {}, 0, 0, pf::Value(pf::Date(300))},
      {F::Min, "stamp", {}, {}, 0, 0, pf::Value(pf::Date(100))},
      // With a condition, and over exactly the rows a limit and an offset leave.
      {F::Sum, "position", open_ones, {}, 0, 0, pf::Value(9)},
      {F::Sum, "position", {}, by_position_down, 2, 0, pf::Value(9)},
      {F::Sum, "position", {}, by_position_down, 2, 2, pf::Value(5)},
      {F::Max, "score", open_ones, by_position_down, 1, 1, pf::Value(1.5)},
      {F::Sum, "position", {}, {}, 0, 6, pf::Value(-1)},
      // Nothing to compute over.
      {F::Sum, "position", none, {}, 0, 0, pf::Value(0)},
      {F::Sum, "score", none, {}, 0, 0, pf::Value(0.0)},
      {F::Average, "position", none, {}, 0, 0, pf::Value()},
      {F::Max, "name", none, {}, 0, 0, pf::Value()},
      {F::Min, "stamp", open_ones, {}, 0, 0, pf::Value(pf::Date(100))},
  };
  auto store = open(temp_dir() + "/index.sqlite");
  auto saved = root(store);
  fill_folders(saved);
  ASSERT_TRUE(saved->save());
  // A change that alters no figure puts `pending` on the in-memory road.
  auto pending = root(store);
  // The score of "beta" is null in the table, so setting 1.0 and then null brings back the stored
  // value. `pending` must not be saved before the loop, or it would no longer hold a change.
  auto touched = fetch(pending, "Folder", P::comparison("name", Op::Equal, pf::Value("beta")))[0];
  touched->set_value("score", pf::Value(1.0));
  touched->set_value("score", pf::Value());
  for (const auto& c : cases) {
    const std::string what = std::string(ps::aggregate_function_name(c.function)) + " of " +
                             c.attribute + " where " + c.condition.format() + " limit " +
                             std::to_string(c.limit) + " offset " + std::to_string(c.offset);
    // `saved` has nothing unsaved, so its figure comes from SQL, while `pending` computes over
    // objects.
    const pf::Value sql = aggregate(saved, c);
    const pf::Value memory = aggregate(pending, c);
    EXPECT_EQ(sql, c.expected) << what;
    // The kind is compared as well as the value, so that an integer figure such as 14 must come
    // back as an integer and 16.75 as a double.
    EXPECT_EQ(sql.kind(), c.expected.kind()) << what;
    EXPECT_EQ(memory, sql) << "in memory: " << what;
    EXPECT_EQ(memory.kind(), sql.kind()) << "in memory: " << what;
  }
}

TEST(StoreAggregates, OneStatementAndNoObjectRead) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto writer = root(store);
  fill_folders(writer);
  ASSERT_TRUE(writer->save());
  // A new context is needed because `writer` has already registered the folders it inserted; this
  // one starts with no objects, which gives the last check its meaning.
  auto ctx = root(store);
  ASSERT_TRUE(ctx->count_for_fetch_request({"Folder"}));  // opens the connection
  // The counter runs on across statements, so only the difference counts. It is read after the
  // connection is open, to keep the cost of opening out of the figure.
  const uint64_t before = ps::statements_run();
  EXPECT_EQ(*ctx->aggregate_for_fetch_request({"Folder"}, F::Sum, "position"), pf::Value(14));
  EXPECT_EQ(ps::statements_run() - before, 1u);
  EXPECT_TRUE(ctx->registered_objects().empty());
}

TEST(StoreAggregates, WhatCannotBeComputedIsRefusedBeforeAnyStatement) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  fill_folders(ctx);
  ASSERT_TRUE(ctx->save());
  // Each pair fails for its own reason: "size" is not in the model, "name" is text, "open" is a
  // boolean, "blob" is binary and "parent" is a relationship. Dates can be averaged but not
  // summed, as the sum of "stamp" shows.
  const std::pair<F, const char*> refused[] = {
      {F::Sum, "size"},  {F::Sum, "name"}, {F::Average, "open"},
      {F::Sum, "stamp"}, {F::Max, "blob"}, {F::Min, "parent"},
  };
  // Taken after the save, whose own statements would otherwise be counted.
  const uint64_t before = ps::statements_run();
  for (const auto& [function, attribute] : refused)
    EXPECT_THROW(ctx->aggregate_for_fetch_request({"Folder"}, function, attribute),
                 std::invalid_argument)
        << ps::aggregate_function_name(function) << " of " << attribute;
  EXPECT_EQ(ps::statements_run(), before);
}

// Each position is one below the largest 64-bit integer, so two of them overflow a sum, while
// their average is that same value and still fits.
TEST(StoreAggregates, ASumBeyondSixtyFourBitsIsAnError) {
  auto store = open(temp_dir() + "/index.sqlite");
  auto ctx = root(store);
  for (int i = 0; i < 2; ++i) {
    auto f = ctx->insert_new_object("Folder");
    f->set_value("name", pf::Value("big"));
    f->set_value("position", pf::Value(std::numeric_limits<int64_t>::max() - 1));
  }
  // The first pass runs with the inserts unsaved and so in memory; the save at its end puts the
  // second pass on SQL. Both must report the same code and wording.
  for (bool saved : {false, true}) {
    ps::StoreError error;
    EXPECT_FALSE(ctx->aggregate_for_fetch_request({"Folder"}, F::Sum, "position", &error));
    EXPECT_EQ(error.code, ps::StoreErrorCode::FetchFailed) << (saved ? "saved" : "unsaved");
    EXPECT_NE(error.reason.find("integer overflow"), std::string::npos) << error.reason;
    ASSERT_TRUE(ctx->save());
  }
  // The average of the same values is still computed.
  EXPECT_TRUE(ctx->aggregate_for_fetch_request({"Folder"}, F::Average, "position"));
}

}  // namespace
