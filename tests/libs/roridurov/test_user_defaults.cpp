/*
 * Exercises writing, reading and removing settings through the access functions, including what
 * survives a new launch. Resetting the standard defaults object stands for that launch: the next
 * access has to load what earlier writes put in the file. Since the tests share that standard
 * object, each one writes the keys it relies on. Nil has two meanings here: as a whole value it
 * removes the key, while inside a collection it is stored as false.
 */
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Array;
using pf::Dictionary;
using pf::Value;
namespace UD = RoridUrov::NSUserDefaults;

namespace {

// One row of the storage table; written and read_back differ just where nils inside a collection
// turn into false.
struct StorageCase {
  const char* what;
  Value key;
  Value written;
  Value read_back;
};

// The rows pick values that a careless store would lose or change: false, zero, empty texts and
// collections, a date with a fraction. The data row passes its length of 2 explicitly, because a
// plain C string would end at the leading zero byte.
std::vector<StorageCase> storage_cases() {
  return {
      {"false stays false, not nil", Value("flag"), Value(false), Value(false)},
      {"zero is stored", Value("zero"), Value(0), Value(0)},
      {"an empty text is stored", Value("empty"), Value(""), Value("")},
      {"a float keeps its kind", Value("ratio"), Value(2.0), Value(2.0)},
      {"a date", Value("when"), Value(pf::Date(1348745352.5)), Value(pf::Date(1348745352.5))},
      {"data", Value("bytes"), Value(pf::Data(std::string("\0\xff", 2))),
       Value(pf::Data(std::string("\0\xff", 2)))},
      {"nil inside an array is false", Value("list"),
       Value(Array{Value(1), Value(), Value("text")}),
       Value(Array{Value(1), Value(false), Value("text")})},
      {"nil at every depth of a dictionary is false; keys stay", Value("nested"),
       Value(Dictionary{{"gone", Value()},
                        {"deep", Value(Array{Value(), Value(Dictionary{{"only", Value()}})})}}),
       Value(Dictionary{
           {"gone", Value(false)},
           {"deep", Value(Array{Value(false), Value(Dictionary{{"only", Value(false)}})})}})},
      {"an empty array", Value("none_yet"), Value(Array{}), Value(Array{})},
      {"an empty dictionary", Value("no_map"), Value(Dictionary{}), Value(Dictionary{})},
      {"a symbol key is its name", Value::symbol("sym_key"), Value("by symbol"),
       Value("by symbol")},
      {"an integer key is its digits", Value(42), Value("answer"), Value("answer")},
  };
}

}  // namespace

TEST(UserDefaultsAccess, StorageRulesTableReadsBackTheKindsBeforeAndAfterANewLaunch) {
  const auto cases = storage_cases();
  for (const auto& c : cases) {
    EXPECT_TRUE(UD::set(c.key, c.written)) << c.what;
    const Value back = UD::get(c.key);
    EXPECT_EQ(back, c.read_back) << c.what;
    // Kind is checked besides equality, so that 2.0 returning as an integer, or false as 0, cannot
    // slip through.
    EXPECT_EQ(back.kind(), c.read_back.kind()) << c.what;
  }
  pf::UserDefaults::reset_standard();  // the next launch reads the file
  // Every row was written before this pass, so it also shows that no key overwrote another.
  for (const auto& c : cases) {
    const Value back = UD::get(c.key);
    EXPECT_EQ(back, c.read_back) << c.what;
    EXPECT_EQ(back.kind(), c.read_back.kind()) << c.what;
  }
  // The key's text form addresses the same entries.
  EXPECT_EQ(UD::get(Value("42")), Value("answer"));
  // Written under a symbol and read with a text: both forms lead to one entry.
  EXPECT_EQ(UD::get(Value("sym_key")), Value("by symbol"));
}

TEST(UserDefaultsAccess, NilRemovesTheKeyAndEveryWriteIsFlushed) {
  // Registered defaults live in the current defaults object and are not written to the file, so
  // the reset below drops this one.
  pf::UserDefaults::standard()->register_defaults({{"theme", Value("registered")}});
  ASSERT_TRUE(UD::set("theme", "dark"));
  ASSERT_TRUE(UD::set("other", 1));
  // Written through at once: a new launch sees both without anyone calling synchronize.
  pf::UserDefaults::reset_standard();
  EXPECT_EQ(UD::get("theme"), Value("dark"));

  // Writing nil acts as a removal and reports success like any other write.
  EXPECT_TRUE(UD::set("theme", Value()));
  EXPECT_TRUE(UD::get("theme").is_nil());  // the new launch has not registered the default
  EXPECT_TRUE(UD::remove(Value::symbol("other")));
  EXPECT_TRUE(UD::get("other").is_nil());
  EXPECT_TRUE(UD::remove("never_written"));  // nothing to remove: still flushed, still true
  pf::UserDefaults::reset_standard();
  EXPECT_TRUE(UD::get("theme").is_nil());
  EXPECT_TRUE(UD::get("other").is_nil());
}

TEST(UserDefaultsAccess, TheCallersCollectionsKeepTheirNils) {
  const Value list(Array{Value(1), Value(), Value("x")});
  ASSERT_TRUE(UD::set("list", list));
  // The conversion to false must work on a copy; changing the caller's array in place would make
  // this element false.
  EXPECT_TRUE(list.at(1).is_nil());
  EXPECT_EQ(RoridUrov::to_nsuserdefaults(Value()), Value(false));
  // Values other than nil and collections pass through the conversion unchanged, symbols included.
  EXPECT_EQ(RoridUrov::to_nsuserdefaults(Value::symbol("s")), Value::symbol("s"));
}

TEST(UserDefaultsAccess, AValueThatIsNoSettingIsRefusedAndChangesNothing) {
  radodora::testing::LogCapture logs;
  ASSERT_TRUE(UD::set("kept", "before"));
  // An object of an arbitrary class serves as a value that cannot be stored.
  auto object = std::make_shared<pf::UserDefaults>(radodora::testing::fixture_home() + "/x.json");
  EXPECT_FALSE(UD::set("kept", Value(object)));
  // The refusal has to come before the old entry is touched, or the earlier value would be lost.
  EXPECT_EQ(UD::get("kept"), Value("before"));
  EXPECT_TRUE(logs.contains("Refused"));
}
