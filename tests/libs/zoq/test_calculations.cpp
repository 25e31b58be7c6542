// Calculations over queries (one statement, no object read; the operation named from a fixed
// table) and the query log.
#include <gtest/gtest.h>

#include "platform/store/Statistics.h"
#include "tests/libs/zoq/LibraryFixture.h"
#include "tests/support/Support.h"

namespace {

using namespace library_fixture;
using Calculations = LibraryTest;
using QueryLog = LibraryTest;

// Runs sum, average, min and max over notes whose totals are known in advance, then checks the
// text a query writes about its entity and its objects. The calculation tests pass operation names
// as strings, through the typed methods and through send, and read the store's statement counter
// before and after each request to see how much work reached the store. The log tests cut the
// returned text at its line ends and compare the pieces character by character. Both groups rest
// on the four notes of LibraryTest, of which alpha and beta are the two in inbox, so a change to
// those notes changes the expected numbers here.
TEST_F(Calculations, SumsAveragesLeastAndGreatestOverExactlyTheFetchedNotes) {
  const auto all = Note::zoq();
  const auto inbox_notes = Note::where("note_collection").eq(inbox);
  // Sorting downwards and keeping two leaves row orders 4 and 3, which sum to 7. The calculation
  // has to respect order, limit and offset, not just the condition.
  const auto top_two = Note::sort_by("row_order", pf::Value::symbol("desc")).limit(2);
  // Skipping one and keeping two leaves row orders 2 and 3. Their average is 5 / 2, which an
  // integer attribute gives as 2.
  const auto second_page = Note::sort_by("row_order").offset(1).limit(2);
  const auto nobody = Note::where("name").eq("Nobody");
  // An average, least or greatest over no notes is an empty array, not nil or zero; a sum over no
  // notes is 0.
  const pf::Value empty{pf::Array{}};
  struct Case {
    const char* what;
    ZOQ::Query<Note> query;
    const char* operation;
    const char* attribute;
    pf::Value expected;
  };
  // Notes without a value stay out of an average: cursor_location and rating are divided by 3
  // though there are four notes. The kind of the result follows the attribute, so 55 / 3 is cut to
  // 18 while 7.75 / 3 keeps its fraction.
  const Case cases[] = {
      {"all", all, "sum", "row_order", pf::Value(10)},
      {"all", all, "sum", "cursor_location", pf::Value(55)},
      {"all", all, "average", "cursor_location", pf::Value(18)},  // 55 / 3, a whole number
      {"all", all, "min", "cursor_location", pf::Value(10)},
      {"all", all, "max", "cursor_location", pf::Value(25)},
      {"all", all, "sum", "rating", pf::Value(7.75)},
      {"all", all, "average", "rating", pf::Value(7.75 / 3)},
      {"all", all, "max", "name", pf::Value("Gamma")},
      {"inbox", inbox_notes, "sum", "row_order", pf::Value(3)},
      {"inbox", inbox_notes, "max", "cursor_location", pf::Value(20)},
      {"top two", top_two, "sum", "row_order", pf::Value(7)},
      {"top two", top_two, "min", "rating", pf::Value(4.0)},
      {"second page", second_page, "sum", "cursor_location", pf::Value(45)},
      {"second page", second_page, "average", "row_order", pf::Value(2)},
      {"nobody", nobody, "sum", "row_order", pf::Value(0)},
      {"nobody", nobody, "average", "rating", empty},
      {"nobody", nobody, "min", "row_order", empty},
      {"nobody", nobody, "max", "name", empty},
  };
  for (const auto& c : cases) {
    // Taken anew for each case, after the queries were built, so the difference below counts the
    // calculation alone.
    const uint64_t before = ps::statements_run();
    const pf::Value value = c.query.calculate(c.operation, c.attribute);
    EXPECT_EQ(value, c.expected) << c.what << ": " << c.operation << " of " << c.attribute;
    // The kind is checked apart from the value, so that a float in place of an integer fails even
    // where the two compare equal.
    EXPECT_EQ(value.kind(), c.expected.kind()) << c.what << ": " << c.operation;
    EXPECT_EQ(ps::statements_run() - before, 1u) << c.what << ": " << c.operation;
  }
  // The named operations are the same calculations.
  EXPECT_EQ(all.sum("row_order"), pf::Value(10));
  // The row orders sum to 10 over four notes, and 2.5 is cut to 2.
  EXPECT_EQ(all.average("row_order"), pf::Value(2));
  EXPECT_EQ(all.minimum("rating"), pf::Value(1.5));
  EXPECT_EQ(all.maximum("rating"), pf::Value(4.0));
  EXPECT_EQ(Note::min("row_order"), pf::Value(1));
  // Through send the operation is a method name and the attribute may be a symbol as well as a
  // string.
  EXPECT_EQ(Note::class_info().send("max", {pf::Value::symbol("row_order")}), pf::Value(4));
  EXPECT_EQ(all->send("calculate", {pf::Value("sum"), pf::Value("row_order")}), pf::Value(10));
  // Unsaved changes are part of what the query fetches.
  beta->update(pf::Dictionary{{"row_order", 12}});
  // Beta goes from 2 to 12 without a save, so the total rises from 10 to 20.
  EXPECT_EQ(Note::sum("row_order"), pf::Value(20));
}

TEST_F(Calculations, AnAttributeTheEntityLacksFailsBeforeAnyStatement) {
  const uint64_t before = ps::statements_run();
  try {
    Note::sum("size");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Cannot find attribute size while calculating sum");
  }
  EXPECT_THROW(Note::zoq().calculate("max", "notes"), std::invalid_argument);
  // An attribute of a type the calculation cannot take.
  EXPECT_THROW(Note::sum("name"), std::invalid_argument);
  // Covers the three refusals above together: each must fail while the request is still being
  // checked.
  EXPECT_EQ(ps::statements_run(), before);
}

TEST_F(Calculations, OnlyTheFourCalculationsAreNamedAndNothingElseReachesTheStore) {
  // Names must match exactly: "SUM" fails on case, "sum:" on its last character, and "count" is a
  // query method but not a calculation.
  const char* refused[] = {
      "median",
      "sum:",
      "count",
      "SUM",
      "sum(row_order) FROM Note; DROP TABLE Note; --",
      "max\"; DELETE FROM Note; '",
  };
  const uint64_t before = ps::statements_run();
  for (const char* operation : refused) {
    try {
      Note::zoq().calculate(operation, "row_order");
      ADD_FAILURE() << operation;
    } catch (const std::invalid_argument& e) {
      // The message has to repeat the refused operation, so a caller can see which name was wrong.
      EXPECT_NE(std::string(e.what()).find(operation), std::string::npos) << e.what();
    }
    EXPECT_THROW(
        Note::class_info().send("calculate", {pf::Value(operation), pf::Value("row_order")}),
        std::invalid_argument);
  }
  // Compared before the sum below, which runs a statement of its own and would spoil the count.
  EXPECT_EQ(ps::statements_run(), before);
  EXPECT_EQ(saved_count("Note"), 4);
  EXPECT_EQ(Note::sum("row_order"), pf::Value(10));
}

TEST_F(QueryLog, TheAttributeTableThenTheDumpsOfTheFetchedObjects) {
  const auto query = Note::where("note_collection").eq(inbox).sort_by("row_order");
  const std::string text = *query.log(true);
  const std::string rule =
      " \n- - - - - - - - - - - |"
      " - - - - - - - - - - |"
      " - - - - - - - - - - - - - - - |";
  // Two characters of line end, then columns of 23, 22 and 32 characters with their bars. The
  // width check on the rows further down uses the same 79.
  ASSERT_EQ(rule.size(), 79u);
  const std::string head = "\n\n" + std::string(30, ' ') + "ATTRIBUTES";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // The table: each piece begins with the blank that ends the line before it.
  std::vector<std::string> pieces;
  size_t at = head.size();
  // The search starts behind the first rule, the one under the header, and the two line breaks
  // mark the rule that closes the table.
  const size_t table_end = text.find(rule + "\n\n", text.find(rule) + rule.size());
  ASSERT_NE(table_end, std::string::npos);
  while (at < table_end + rule.size()) {
    // Starting two characters on skips the blank and line break that open this piece. For the
    // closing rule the next match lies in the dumps or is npos, so the length is clamped to the
    // table's end and the loop stops.
    const size_t next = text.find(" \n", at + 2);
    pieces.push_back(text.substr(at, std::min(next, table_end + rule.size()) - at));
    at = next;
  }
  ASSERT_EQ(pieces.size(), 15u);  // header, rule, 12 attributes, rule
  EXPECT_EQ(pieces[0],
            " \n Name                 | type                | default                       |");
  EXPECT_EQ(pieces[1], rule);
  EXPECT_EQ(pieces[2],
            " \n name                 | string              |                               |");
  EXPECT_EQ(pieces[3],
            " \n file_ext             | string              | .md                           |");
  EXPECT_EQ(pieces[4],
            " \n special_type         | string              |                               |");
  EXPECT_EQ(pieces[5],
            " \n is_alias             | boolean             | false                         |");
  EXPECT_EQ(pieces[7],
            " \n row_order            | integer             | 0                             |");
  // The long default widens its row, never cut.
  EXPECT_EQ(
      pieces[11],
      " \n template             | string              | Untitled note, written from the template|");
  EXPECT_EQ(pieces.back(), rule);
  for (const auto& piece : pieces) {
    // The template default has 40 characters in a column padded to 30, so its row is the one
    // allowed to be wider.
    if (piece.find("template") != std::string::npos) continue;
    EXPECT_EQ(piece.size(), 79u) << piece;
  }
  // Then the dumps of the fetched notes, in the query's order.
  EXPECT_EQ(text.substr(table_end + rule.size()), "\n\n" + *alpha->log(true) + *beta->log(true));
}

TEST_F(QueryLog, WithoutTheStringModeTheTextGoesToTheLog) {
  radodora::testing::LogCapture capture;
  const auto nobody = Note::where("name").eq("Nobody");
  EXPECT_FALSE(nobody.log());
  // Taken before the send below, which logs the same text again.
  const auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], *nobody.log(true));
  EXPECT_TRUE(nobody->send("log").is_nil());
  EXPECT_TRUE(nobody->send("log", {pf::Value::symbol("string")}).is_string());
  // An entity without a class of its own logs through any query of it.
  const auto info =
      std::dynamic_pointer_cast<ZOQ::ZOQTargetedQuery>(ZOQ::zoq(pf::Value("AppInfo")));
  ASSERT_TRUE(info);
  // No dump follows the closing rule, so the text ends with the two line breaks.
  EXPECT_EQ(*info->log(true),
            "\n\n" + std::string(30, ' ') + "ATTRIBUTES" +
                " \n Name                 | type                | default                       |" +
                " \n- - - - - - - - - - - | - - - - - - - - - - | - - - - - - - - - - - - - - - |" +
                " \n data_version         | string              |                               |" +
                " \n- - - - - - - - - - - | - - - - - - - - - - | - - - - - - - - - - - - - - - |" +
                "\n\n");
}

}  // namespace
