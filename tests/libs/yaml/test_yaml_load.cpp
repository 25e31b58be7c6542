/*
 * Checks YAML from text to pf::Value and back. YAML::load types plain scalars, resolves aliases
 * and answers nil, without throwing, for malformed text or text beyond its limits; the limit tests
 * also read the log to see which cap was hit. YAML::dump is held to one rule: what it writes must
 * load as an equal value.
 */
#include <gtest/gtest.h>

#include <string>

#include "libs/yaml/Yaml.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

namespace {
pf::Value map(std::initializer_list<pf::Dictionary::Entry> entries) {
  return pf::Value(pf::Dictionary(entries));
}
}  // namespace

TEST(YamlLoad, DocumentsAndEmptyTexts) {
  // One document gives its own value, several give an array, and a text with no document gives an
  // empty array. A missing value is the empty text, while ~ is nil. Quotes decide the type and the
  // !!str tag does not: !!str 123 is still a number.
  const struct {
    const char* text;
    pf::Value expected;
  } cases[] = {
      {"", pf::Value(pf::Array{})},
      {"# only a comment", pf::Value(pf::Array{})},
      {"---", pf::Value("")},
      {"1\n---\n2\n", pf::Value(pf::Array{1, 2})},
      {"a\n---\nb", pf::Value(pf::Array{"a", "b"})},
      {"a: 1", map({{"a", 1}})},
      {"a:", map({{"a", ""}})},
      {"a: ~", map({{"a", pf::Value()}})},
      {"a: null", map({{"a", "null"}})},
      {"'123'", pf::Value("123")},
      {"123", pf::Value(123)},
      {"!!str 123", pf::Value(123)},
      {"!!str '123'", pf::Value("123")},
      {"a: 1\nb: 2\na: 3\n", map({{"a", 3}, {"b", 2}})},
      {"<<: x", map({{"<<", "x"}})},
      {"- \"yes\"\n- yes\n- |\n  yes\n", pf::Value(pf::Array{"yes", true, "yes\n"})},
      {"title: Été\n", map({{"title", "Été"}})},
  };
  for (const auto& c : cases) {
    const pf::Value v = YAML::load(c.text);
    EXPECT_EQ(v, c.expected) << "'" << c.text << "' gave " << v.inspect();
    EXPECT_EQ(v.kind(), c.expected.kind()) << "'" << c.text << "'";
  }
}

TEST(YamlLoad, RepeatedKeyKeepsItsFirstPlace) {
  const pf::Value v = YAML::load("a: 1\nb: 2\na: 3\n");
  ASSERT_TRUE(v.is_dictionary());
  EXPECT_EQ(v.as_dictionary().keys(), (std::vector<std::string>{"a", "b"}));
}

TEST(YamlLoad, KeysAreTypedAndStoredUnderTheirTextForm) {
  // Plain keys go through the same typing as values: yes becomes true and is stored as "true", so
  // a lookup of "yes" would miss it.
  const pf::Value v = YAML::load("1: one\nyes: two\n:sym: three\n'quoted': four\n");
  ASSERT_TRUE(v.is_dictionary());
  EXPECT_EQ(v.as_dictionary().keys(), (std::vector<std::string>{"1", "true", "sym", "quoted"}));
}

TEST(YamlLoad, AliasesGiveTheAnchoredValue) {
  // x is used twice, so an alias does not use up its anchor, and z is anchored and used inside y,
  // before y itself is complete.
  const pf::Value v = YAML::load("a: &x [1, 2]\nb: *x\nc: &y {k: &z v, l: *z}\nd: *y\ne: *x\n");
  ASSERT_TRUE(v.is_dictionary());
  EXPECT_EQ(v["a"], pf::Value(pf::Array{1, 2}));
  EXPECT_EQ(v["b"], v["a"]);
  EXPECT_EQ(v["e"], v["a"]);
  EXPECT_EQ(v["d"], map({{"k", "v"}, {"l", "v"}}));
  // Anchors are known across documents.
  EXPECT_EQ(YAML::load("--- &a x\n--- *a\n"), pf::Value(pf::Array{"x", "x"}));
}

TEST(YamlLoad, MalformedTextsGiveNil) {
  for (const char* text : {"[1, 2", "a: [b", "key: \"unterminated", "*unknown", "a: *nowhere",
                           "\t- tab indent: [", "a: b: c"}) {
    EXPECT_TRUE(YAML::load(text).is_nil()) << "'" << text << "'";
  }
  // Bytes that are not UTF-8 are not YAML text.
  EXPECT_TRUE(YAML::load(std::string("a: \xff\xfe\n")).is_nil());
}

// An alias bomb: nine levels of ten aliases each would stand for a thousand million values.
TEST(YamlLoad, AnAliasBombStopsAtTheCapWithNil) {
  std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  // Each level multiplies the x's by ten while adding one short line: a0 holds 10, a1 100, and a5
  // already 1,000,000.
  for (int level = 1; level <= 9; ++level) {
    const std::string prev = "*a" + std::to_string(level - 1);
    text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i)
      text += (i ? ", " : "") + prev;
    text += "]\n";
  }
  // The capture has to exist before the load whose message it is to catch.
  radodora::testing::LogCapture logs;
  EXPECT_TRUE(YAML::load(text).is_nil());
  EXPECT_TRUE(logs.contains("expands to more than 1000000 values"));

  // The same shape under the cap loads, and the cap is what decides.
  YAML::LoadLimits small;
  small.max_values = 50;
  // Expanded, this holds 3 + 9 = 12 x's, already over a cap of 10. With the lists, the outer map
  // and its two keys it comes to 20, still under 50.
  const std::string modest = "a: &a [x, x, x]\nb: [*a, *a, *a]\n";
  EXPECT_TRUE(YAML::load(modest).is_dictionary());
  EXPECT_TRUE(YAML::load(modest, YAML::LoadLimits{.max_values = 10}).is_nil());
  EXPECT_TRUE(YAML::load(modest, small).is_dictionary());
}

TEST(YamlLoad, DeepNestingStopsAtTheCapWithNil) {
  // The brackets balance, so the text is well formed and depth is the only ground for refusing it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  radodora::testing::LogCapture logs;
  EXPECT_TRUE(YAML::load(deep).is_nil());
  EXPECT_TRUE(logs.contains("nests collections more than 512 deep"));
  const std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(YAML::load(fine).is_array());
}

TEST(YamlDump, QuotesTextsThatWouldLoadAsSomethingElse) {
  EXPECT_EQ(YAML::dump(map({{"a", "123"}})), "a: '123'\n");
  EXPECT_EQ(YAML::dump(pf::Value("hello")), "hello\n");
  // Written plain, the first four texts would come back as true, nil, 5400 and a date; "plain"
  // needs no such care.
  const pf::Value original =
      map({{"texts", pf::Value(pf::Array{"yes", "~", "1:30", "2001-12-14 21:59:43", "plain"})},
           {"n", 7},
           {"f", 2.5},
           {"sym", pf::Value::symbol("s")},
           {"nested", map({{"k", pf::Value(pf::Array{})}})}});
  EXPECT_EQ(YAML::load(YAML::dump(original)), original) << YAML::dump(original);
}
