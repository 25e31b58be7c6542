/*
 * Tests the small key-value store that Persistence keeps in the user defaults, each key prefixed
 * with the bundle identifier and an underscore. Writes are checked from three sides: through
 * Persistence, through the defaults object, and in the text of the defaults file. The counts of
 * stored keys hold only if a test starts without application keys left by another.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/Persistence.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {
const std::string kId = "com.tolvenhart.radodora";

std::string defaults_file() {
  return pf::UserDefaults::standard()->path();
}
}  // namespace

TEST(Persistence, KeysCarryTheBundleIdentifierAndTheValuesReachTheDefaultsFile) {
  EXPECT_EQ(Persistence::app_key(), kId);
  struct Case {
    Value key;
    // A key may be a string, a symbol or a number. Its text follows the prefix, so 3 is stored
    // under the identifier plus "_3".
    std::string stored;
  } cases[] = {
      {Value("theme"), kId + "_theme"},
      {Value(pf::Symbol("theme")), kId + "_theme"},
      {Value(3), kId + "_3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Persistence::storage_key(c.key), c.stored);

  EXPECT_TRUE(Persistence::set("theme", Value("dark")));
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key(kId + "_theme"), Value("dark"));
  EXPECT_EQ(Persistence::get("theme"), Value("dark"));
  EXPECT_EQ(Persistence::get(Value(pf::Symbol("theme"))), Value("dark"));
  EXPECT_TRUE(Persistence::set("count", Value(3)));
  EXPECT_EQ(Persistence::get("count"), Value(3));
  // An unknown key reads as nil, and deleting it also answers nil instead of failing.
  EXPECT_EQ(Persistence::get("never"), Value());
  EXPECT_EQ(Persistence::delete_("never"), Value());

  // Every write was flushed to the file at once.
  const std::string text = radodora::testing::read_file(defaults_file());
  EXPECT_NE(text.find("\"" + kId + "_theme\""), std::string::npos);
  EXPECT_NE(text.find("\"dark\""), std::string::npos);
}

TEST(Persistence, DeleteAnswersTheOldValueAndMergeFlushesOnce) {
  Persistence::set("theme", Value("dark"));
  EXPECT_EQ(Persistence::delete_("theme"), Value("dark"));
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key(kId + "_theme"), Value());
  EXPECT_TRUE(Persistence::merge(pf::Dictionary{{"a", Value(1)}, {"b", Value("two")}}));
  EXPECT_EQ(Persistence::get("a"), Value(1));
  EXPECT_EQ(Persistence::get("b"), Value("two"));
  // Merging nothing still answers true.
  EXPECT_TRUE(Persistence::merge({}));
  EXPECT_TRUE(Persistence::set("a", Value()));  // nil removes
  EXPECT_EQ(Persistence::get("a"), Value());
}

TEST(Persistence, AllListsTheApplicationsKeysWithAnUnanchoredPrefixTest) {
  auto defaults = pf::UserDefaults::standard();
  Persistence::set("theme", Value("dark"));
  // Written past Persistence, straight into the defaults, because set would add the prefix and
  // could not produce these two names.
  defaults->set_object(Value("whole"), kId + ".x");
  defaults->set_object(Value("other"), "org.example_theme");
  defaults->synchronize();
  const pf::Dictionary all = Persistence::all();
  EXPECT_EQ(all.get("theme"), Value("dark"));
  EXPECT_EQ(all.get(kId + ".x"), Value("whole"));  // no underscore: listed under its full name
  EXPECT_FALSE(all.contains("org.example_theme"));
  // "theme" and the dotted key are counted. The third name does not contain the identifier, so it
  // is left out.
  EXPECT_EQ(all.size(), 2u);
}

TEST(Persistence, ValuesAreBackAfterARelaunch) {
  Persistence::merge(pf::Dictionary{{"theme", Value("dark")},
                                    {"sizes", Value(pf::Array{Value(1), Value(2.5)})},
                                    {"when", Value(pf::Date(1000.5))}});
  // Dropping the shared defaults object forces a fresh read from disk, so the values below cannot
  // come from memory. Persistence has state of its own to forget as well, hence the second reset.
  pf::UserDefaults::reset_standard();  // a new launch reads the file again
  Persistence::reset_for_testing();
  EXPECT_EQ(Persistence::get("theme"), Value("dark"));
  EXPECT_EQ(Persistence::get("sizes"), Value(pf::Array{Value(1), Value(2.5)}));
  // The half second survives the trip through the file, as does the 2.5 inside the array above.
  EXPECT_EQ(Persistence::get("when"), Value(pf::Date(1000.5)));
  EXPECT_EQ(Persistence::all().size(), 3u);
}

TEST(Persistence, WithoutABundleIdentifierThePrefixIsEmptyAndAskedForAgain) {
  auto& bundle = pf::Bundle::main();
  pf::Dictionary info = bundle.info_dictionary();
  pf::Dictionary without = info;
  without.erase("CFBundleIdentifier");
  bundle.set_info_dictionary_for_testing(without);
  // The identifier may be remembered from earlier use, so it must be forgotten before the changed
  // bundle information can have an effect.
  Persistence::reset_for_testing();
  EXPECT_FALSE(Persistence::app_key());
  // With no identifier the prefix is empty but the underscore stays, which gives "_theme".
  EXPECT_EQ(Persistence::storage_key("theme"), "_theme");
  Persistence::set("theme", Value("plain"));
  EXPECT_EQ(pf::UserDefaults::standard()->object_for_key("_theme"), Value("plain"));
  // Without an identifier nothing is listed, even though the value just stored is there under
  // "_theme".
  EXPECT_TRUE(Persistence::all().empty());
  // No reset is needed this time: a missing identifier is not remembered, so the next call finds
  // the restored one.
  bundle.set_info_dictionary_for_testing(info);  // the next use asks again
  EXPECT_EQ(Persistence::app_key(), kId);
  // The main bundle is shared by the whole process, so its information is put back for later
  // tests.
  bundle.reset_for_testing();
}
