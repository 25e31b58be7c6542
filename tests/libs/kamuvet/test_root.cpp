/*
 * Checks that the library's settings start as nil and give back the stored value unconverted, and
 * that its version texts are the expected ones.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/Kamuvet.h"

using platform::foundation::Value;

TEST(KamuvetRoot, SettingsReadNilUntilSetAndKeepWhatWasStored) {
  EXPECT_TRUE(Kamuvet::is_debug().is_nil());
  EXPECT_TRUE(Kamuvet::is_use_weak_callbacks().is_nil());
  EXPECT_EQ(Kamuvet::set_debug(Value(false)), Value(false));
  // A stored false must stay distinct from the nil of a setting never set.
  EXPECT_TRUE(Kamuvet::is_debug().is_bool());
  EXPECT_FALSE(Kamuvet::is_debug().truthy());
  Kamuvet::set_debug(Value("loud"));
  EXPECT_EQ(Kamuvet::is_debug(), Value("loud"));
  // The short name is the same library.
  KV::set_use_weak_callbacks(Value(1));
  EXPECT_EQ(Kamuvet::is_use_weak_callbacks(), Value(1));
  EXPECT_EQ(Kamuvet::SETTINGS().size(), 2u);
  // Both settings outlive this test, so they go back to nil, which the first checks expect.
  Kamuvet::set_debug(Value());
  Kamuvet::set_use_weak_callbacks(Value());
}

TEST(KamuvetRoot, Version) {
  EXPECT_EQ(Kamuvet::version(), "1.9.7");
  EXPECT_EQ(KV::version(), "1.9.7");
  EXPECT_STREQ(Kamuvet::MINIMUM_TOOLCHAIN_VERSION, "3.12");
}
