/*
 * Checks the text helpers with tables of inputs and expected outputs: camelize and underscore for
 * names, then URL escapes and encoded bytes. The conversions that can fail answer an optional,
 * which is empty when the text does not fit the encoding or the escapes are broken.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/String.h"

namespace pf = platform::foundation;
using pf::Value;
namespace S = Kamuvet::String;

// The first piece keeps its case apart from its first letter, while a piece after an underscore is
// capitalised: "FOO_BAR" gives "FOO" and "Bar". Symbol lower, false and nil all ask for a small
// first letter.
TEST(Camelize, Cases) {
  struct Case {
    const char* in;
    Value first_letter;
    const char* out;
  } cases[] = {
      {"syntax_highlight", Value(true), "SyntaxHighlight"},
      {"syntax_highlight", Value::symbol("lower"), "syntaxHighlight"},
      {"syntax_highlight", Value(false), "syntaxHighlight"},
      {"syntax_highlight", Value(), "syntaxHighlight"},
      {"foo/bar_baz", Value(true), "Foo::BarBaz"},
      {"FOO_BAR", Value(true), "FOOBar"},
      {"foo_", Value(true), "Foo"},
      {"x__y", Value(true), "XY"},
      {"", Value(true), ""},
      {"html_filter", Value(true), "HtmlFilter"},
      {"a_B9c", Value(true), "AB9c"},
      {"élan_vital", Value(true), "ÉlanVital"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(S::camelize(c.in, c.first_letter), c.out) << c.in;
  std::string original = "keep_me";
  S::camelize(original);
  EXPECT_EQ(original, "keep_me");
}

// A run of capitals splits before its last one when a small letter follows, so "HTMLFilter"
// becomes "html_filter", while "ABC" stays one word.
TEST(Underscore, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"HTMLFilter", "html_filter"},
      {"Foo::BarBaz", "foo/bar_baz"},
      {"version2Beta", "version2_beta"},
      {"foo-bar", "foo_bar"},
      {"ABC", "abc"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(S::underscore(c.in), c.out) << c.in;
}

TEST(UrlEscapes, EncodeAndDecode) {
  EXPECT_EQ(S::to_url_encoded("a b/c&d"), std::optional<std::string>("a%20b%2Fc%26d"));
  // With true as third argument the slash and the ampersand stay as they are, but the blank is
  // still escaped.
  EXPECT_EQ(S::to_url_encoded("a b/c&d", Value(), Value(true)),
            std::optional<std::string>("a%20b/c&d"));
  EXPECT_EQ(S::to_url_encoded("é~._-"), std::optional<std::string>("%C3%A9~._-"));
  EXPECT_EQ(S::to_url_encoded("é", Value(5)),
            std::optional<std::string>("%E9"));               // Latin-1 by its Foundation number
  EXPECT_EQ(S::to_url_encoded("€", Value(5)), std::nullopt);  // not representable
  EXPECT_EQ(S::to_url_decoded("a%20b%2Fc%26d"), std::optional<std::string>("a b/c&d"));
  EXPECT_EQ(S::to_url_decoded("%E9", Value(), Value(true)), std::nullopt);  // not UTF-8
  EXPECT_EQ(S::to_url_decoded("%E9", Value(5), Value(true)), std::optional<std::string>("é"));
  // A percent sign without two hex digits behind it makes the whole decoding fail.
  EXPECT_EQ(S::to_url_decoded("100%"), std::nullopt);
  const std::string awkward = "x!*'();:@&=+$,/?%#[] y";
  EXPECT_EQ(S::to_url_decoded(*S::to_url_encoded(awkward)), std::optional(awkward));
}

TEST(EncodedData, BytesInAnEncoding) {
  EXPECT_EQ(S::to_encoded_data("é")->bytes(), "\xc3\xa9");
  EXPECT_EQ(S::to_encoded_data("é", Value(5))->bytes(), "\xe9");
  EXPECT_EQ(S::to_encoded_data("é", Value(1)), std::nullopt);  // not ASCII
  // A nil encoding gives no data here, whereas the URL functions accept nil and work in UTF-8.
  EXPECT_EQ(S::to_encoded_data("a", Value()), std::nullopt);
}
