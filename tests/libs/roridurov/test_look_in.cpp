/*
 * Exercises the lookup of symbols in a table, with a second table of deprecated names, and the
 * warning log the lookup writes to. With is_suppress on, warnings are recorded until flush_log
 * prints them as one summary; with is_log on, they are printed at once. Log and switches outlive a
 * test, so the fixture resets them before and after. LogCapture sees what is printed, while log()
 * without an argument answers what is recorded.
 */
#include <gtest/gtest.h>

#include "libs/roridurov/all/RoridUrov.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;
using RoridUrov::DeprecatedNames;
using RoridUrov::Table;

namespace {

// The key "empty" holds nil on purpose: a present nil must be answered and not treated as a
// missing key.
const Table<Value> kTable{{"a", Value(1)}, {"b", Value(2)}, {"empty", Value()}};

}  // namespace

class LookInRecorder : public ::testing::Test {
 protected:
  void SetUp() override { RoridUrov::reset_log_for_testing(); }
  void TearDown() override { RoridUrov::reset_log_for_testing(); }
};

TEST_F(LookInRecorder, LookupFindsPresentKeysFollowsDeprecatedOnesAndRaisesForTheRest) {
  // A symbol names the replacement key, while nil or false marks a name without one, which raises
  // like an unknown key. The entry for "a" must have no effect, because the table itself has that
  // key: the answer is 1, not the 2 under "b".
  const DeprecatedNames deprecated{{"old", Value::symbol("b")},
                                   {"gone", Value()},
                                   {"off", Value(false)},
                                   {"dangling", Value::symbol("nowhere")},
                                   {"a", Value::symbol("b")}};
  // Recording is switched on so that the test can read the warnings back instead of having them
  // printed.
  RoridUrov::is_suppress(Value(true));
  EXPECT_EQ(RoridUrov::look_in(pf::Symbol("a"), kTable, deprecated), Value(1));  // table first
  EXPECT_TRUE(RoridUrov::look_in(pf::Symbol("empty"), kTable).is_nil());         // present as nil
  EXPECT_TRUE(RoridUrov::log().empty());

  EXPECT_EQ(RoridUrov::look_in(pf::Symbol("old"), kTable, deprecated), Value(2));
  EXPECT_EQ(RoridUrov::log(),
            std::vector<std::string>{"The symbol :old has been deprecated in favor of :b"});
  // A replacement the table lacks is not followed further: the table's empty answer.
  EXPECT_TRUE(RoridUrov::look_in(pf::Symbol("dangling"), kTable, deprecated).is_nil());

  for (const char* name : {"missing", "gone", "off"}) {
    // Caught by hand because the message is checked too: it is the symbol alone, such as ":gone".
    try {
      RoridUrov::look_in(pf::Symbol(name), kTable, deprecated);
      ADD_FAILURE() << name << " was found";
    } catch (const RoridUrovNotFoundException& e) {
      EXPECT_EQ(std::string(e.what()), std::string(":") + name);
    }
  }
  // Not an ordinary runtime error: only a handler of every exception sees it.
  static_assert(!std::is_base_of_v<std::runtime_error, RoridUrovNotFoundException>);
  // A name that can't be written as a plain symbol is quoted after the colon.
  EXPECT_EQ(RoridUrov::inspect_name(pf::Symbol("two words")), ":\"two words\"");
}

TEST_F(LookInRecorder, RecordedWarningsAreSummarisedOnceEachInFirstRecordedOrder) {
  radodora::testing::LogCapture logs;
  RoridUrov::is_suppress(Value(true));
  for (const char* m : {"x", "y", "x"})
    RoridUrov::log(m);
  // Duplicates are still kept at this stage; they are removed only when the summary is made, which
  // turns x, y, x into x and y.
  EXPECT_EQ(RoridUrov::log().size(), 3u);
  RoridUrov::flush_log();
  EXPECT_EQ(logs.messages(),
            std::vector<std::string>{"RoridUrov recorded the following warnings:\nx\ny"});
  RoridUrov::flush_log();  // nothing left
  EXPECT_EQ(logs.messages().size(), 1u);
}

TEST_F(LookInRecorder, SwitchesOffDiscardWithoutPrinting) {
  radodora::testing::LogCapture logs;
  RoridUrov::is_suppress(Value(true));
  RoridUrov::log("kept for later");
  // Turning recording off empties the record, so the flush that follows has nothing to print.
  RoridUrov::is_suppress(Value(false));
  RoridUrov::flush_log();
  RoridUrov::is_suppress(Value(true));
  RoridUrov::log("again");
  // Switching printing off discards recorded warnings as well, but leaves is_suppress on, as the
  // last check shows.
  RoridUrov::is_log(Value(false));
  EXPECT_TRUE(RoridUrov::log().empty());
  RoridUrov::flush_log();
  EXPECT_TRUE(logs.messages().empty());
  EXPECT_EQ(RoridUrov::is_suppress(), Value(true));
}

TEST_F(LookInRecorder, OutsideDevelopmentNothingPrintsUntilPrintingIsSwitchedOn) {
  radodora::testing::LogCapture logs;
  // Nil means that the switch was never set, which differs from an explicit false.
  EXPECT_TRUE(RoridUrov::is_suppress().is_nil());
  RoridUrov::log("dropped");  // the test build is not "development"
  EXPECT_EQ(RoridUrov::is_log(), Value(false));
  EXPECT_TRUE(RoridUrov::log().empty());
  EXPECT_TRUE(logs.messages().empty());

  RoridUrov::is_log(Value(true));
  // Printed straight away, without a flush, because recording is off. The percent signs must come
  // out untouched, so the message can't be used as a format string.
  RoridUrov::log("100% done %s %@");
  EXPECT_EQ(logs.messages(), std::vector<std::string>{"100% done %s %@"});
  EXPECT_EQ(std::string(RoridUrov::Version), "3.5.0");
}
