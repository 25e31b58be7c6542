/*
 * Checks that marking an operation as deprecated replaces it in its class with one that logs a
 * warning and goes on, or raises once the stated removal version is reached. Each test defines
 * operations in the class registry, passes the class to deprecated, then sends the operation and
 * looks at the result and the captured log. Marking alters the class itself, so tests and table
 * rows use classes with names of their own.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/util/Deprecated.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {
pf::ClassInfo& fresh_class(const std::string& name) {
  auto& cls = pf::ClassRegistry::define(name);
  cls.define_singleton_method("old_op",
                              [](pf::ClassInfo&, const pf::Args& args, const pf::Block& block) {
                                // The body answers its first argument, or nil without one, and
                                // passes it through the block if there is one. This lets the tests
                                // see whether arguments and block survive the wrapping: 7 comes
                                // back as 7, or as 14 through the doubling block.
                                Value first = args.empty() ? Value() : args[0];
                                return block ? block({first}) : first;
                              });
  return cls;
}
}  // namespace

TEST(Deprecated, WarnsOnEveryCallAndStillRuns) {
  auto& cls = fresh_class("DeprecatedWarns");
  Kamuvet::Deprecated::deprecated(cls, Value::symbol("old_op"), Value("2.0.0"));
  radodora::testing::LogCapture logs;
  EXPECT_EQ(cls.send("old_op", {Value(7)}), Value(7));
  // The block reaches the former body.
  EXPECT_EQ(cls.send("old_op", {Value(7)},
                     [](const pf::Args& a) { return Value(a[0].as_integer() * 2); }),
            Value(14));
  EXPECT_EQ(logs.count("old_op is deprecated -- it will be removed in Kamuvet 2.0.0"), 2u);
  // Both forms stay callable: the warning one and the former body each get a name of their own.
  EXPECT_TRUE(cls.responds_to("old_op_with_deprecation"));
  EXPECT_TRUE(cls.responds_to("old_op_without_deprecation"));
}

// The operation counts as removed when its version text sorts at or before the library's own.
// Comparison goes character by character, so 1.10 is already past at "1.1" against "1.9", though
// as a number of releases it would come later.
TEST(Deprecated, RemovalVersionsCompareAsText) {
  struct Case {
    Value version;
    bool removed;
  } cases[] = {
      {Value("1.9.7"), true},  // equal: removed
      {Value("1.10"), true},   // "1.1" sorts before "1.9"
      {Value("1.9.8"), false}, {Value("2.0.0"), false},
      {Value(1.5), true},  // a number compares through its text
      {Value(2), false},
  };
  // The counter gives each row a new class; marking the same operation twice would wrap the first
  // row's wrapper.
  int n = 0;
  for (const auto& c : cases) {
    auto& cls = fresh_class("DeprecatedVersions" + std::to_string(n++));
    Kamuvet::Deprecated::deprecated(cls, Value::symbol("old_op"), c.version);
    radodora::testing::LogCapture logs;
    if (c.removed) {
      // A plain try is used because the message is compared too. ADD_FAILURE records a missing
      // exception and lets the remaining rows run.
      try {
        cls.send("old_op");
        ADD_FAILURE() << c.version.inspect();
      } catch (const Kamuvet::DeprecatedError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "old_op was deprecated and removed in Kamuvet " + Kamuvet::to_s(c.version));
      }
      // A removed operation raises without logging a warning first.
      EXPECT_TRUE(logs.records().empty());
    } else {
      EXPECT_NO_THROW(cls.send("old_op"));
      EXPECT_EQ(logs.records().size(), 1u);
    }
  }
}

TEST(Deprecated, InstanceOperationsToo) {
  auto& cls = pf::ClassRegistry::define("DeprecatedInstance");
  cls.define_method("act",
                    [](pf::Object&, const pf::Args&, const pf::Block&) { return Value("acted"); });
  Kamuvet::Deprecated::deprecated(cls, Value::symbol("act"), Value("9"));
  class Thing : public pf::Object {
    pf::ClassInfo& object_class() const override {
      // The class is found by name, so the object uses the registered class that deprecated has
      // just changed.
      return *pf::ClassRegistry::find("DeprecatedInstance");
    }
  } thing;
  radodora::testing::LogCapture logs;
  EXPECT_EQ(thing.send("act"), Value("acted"));
  EXPECT_TRUE(logs.contains("act is deprecated"));
}

TEST(Deprecated, DeclarationErrorsChangeNothing) {
  auto& cls = fresh_class("DeprecatedErrors");
  try {
    Kamuvet::Deprecated::deprecated(cls, Value("old_op"), Value("2"));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "deprecated() requires symbols for its first argument.");
  }
  try {
    Kamuvet::Deprecated::deprecated(cls, Value::symbol("missing"), Value("2"));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Method not found for deprecated() - missing");
  }
  // Neither refused call may leave a trace: no extra name exists and the operation still answers
  // its argument. The checks must come before any change to the class.
  EXPECT_FALSE(cls.responds_to("old_op_without_deprecation"));
  EXPECT_EQ(cls.send("old_op", {Value(1)}), Value(1));
}
