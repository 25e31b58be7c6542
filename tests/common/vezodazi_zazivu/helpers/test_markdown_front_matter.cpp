/*
 * Checks how FrontMatter takes a leading block off a text and returns the metadata in it and the
 * content after it. One table states the expected split for named texts. A second route, the
 * block's own regular expression followed by YAML::load, then serves as the reference for texts
 * without a stated result: a fixed list and up to 20000 random texts go through both, and the two
 * splits must be equal. Long runs of white space are checked against written results instead, as
 * the pattern is slow on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "libs/yaml/Yaml.h"

namespace pf = platform::foundation;
using MarkdownTransforms::FrontMatter;

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace front_matter_tests {

namespace {

struct Case {
  const char* what;
  std::string text;
  std::string content;
  // Empty both when there is no block and when a block gives no usable record; the content tells
  // the two apart, as it equals the text only where nothing was cut off.
  pf::Dictionary metadata;
};

pf::Dictionary title(const char* t) {
  return pf::Dictionary{{"title", pf::Value(t)}};
}

}  // namespace

TEST(FrontMatter, SplitsContentAndMetadata) {
  // A block is cut off even when its metadata cannot be used, as with the malformed YAML and the
  // list. The closing marker must be of the opening kind or three dots: +++ does not close ---, so
  // that block runs on to the next --- and only "end" is left. Three hyphens are enough to close,
  // so of four the last one stays in the content. Keys are matched with their case, which drops
  // Title but keeps title.
  const Case cases[] = {
      {"yaml block", "---\ntitle: A\n---\n# Body\n", "# Body\n", title("A")},
      {"closed by dots", "---\ntitle: A\n...\n# Body\n", "# Body\n", title("A")},
      {"json block", ";;;\n{\"title\": \"J\"}\n;;;\nbody", "body", title("J")},
      {"toml is read as yaml", "+++\ntitle = \"T\"\n+++\nbody", "body", {}},
      {"blank lines first", "\n\n---\ntitle: A\n---\nbody", "body", title("A")},
      {"text first: no block",
       "text\n---\ntitle: A\n---\nbody",
       "text\n---\ntitle: A\n---\nbody",
       {}},
      {"indented marker: no block", " ---\ntitle: A\n---\nbody", " ---\ntitle: A\n---\nbody", {}},
      {"language word", "--- yaml\ntitle: A\n---\nbody", "body", title("A")},
      {"two words: no block",
       "--- yaml extra\ntitle: A\n---\nbody",
       "--- yaml extra\ntitle: A\n---\nbody",
       {}},
      {"coding line removed too", "<!-- -*- coding: utf-8 -*- -->\n---\ntitle: A\n---\nbody",
       "body", title("A")},
      {"coding in capitals", "# CODING: latin-1\n---\ntitle: A\n---\nbody", "body", title("A")},
      {"four hyphens close after three", "---\ntitle: A\n----\nbody", "-\nbody", title("A")},
      {"thematic break pair", "---\n\nParagraph\n\n---\nMore", "More", {}},
      {"empty block", "---\n---\nbody", "body", {}},
      {"indentation after the block goes", "---\ntitle: A\n---\n\n    code\n", "code\n",
       title("A")},
      {"no closing marker: no block", "---\ntitle: A\nbody", "---\ntitle: A\nbody", {}},
      {"malformed yaml", "---\ntitle: [unclosed\n---\nbody", "body", {}},
      {"list is no record", "---\n- a\n- b\n---\nbody", "body", {}},
      {"crlf lines", "---\r\ntitle: A\r\n---\r\nbody\r\n", "body\r\n", title("A")},
      {"other closing marker stays", "---\ntitle: A\n+++\nbody\n---\nend", "end", pf::Dictionary{}},
      {"only known keys, in order",
       "---\nTitle: x\nfullwidth: true\nauthor: y\ndescription: d\ntitle: 42\n---\nbody", "body",
       pf::Dictionary{{"fullwidth", pf::Value(true)},
                      {"description", pf::Value("d")},
                      {"title", pf::Value(42)}}},
      {"empty text", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = FrontMatter::content_with_metadata(c.text);
    EXPECT_EQ(result.content, c.content);
    EXPECT_EQ(pf::Value(result.metadata), pf::Value(c.metadata));
  }
}

TEST(FrontMatter, NilTextIsEmpty) {
  const auto result = FrontMatter::content_with_metadata(std::nullopt);
  EXPECT_EQ(result.content, "");
  EXPECT_TRUE(result.metadata.empty());
}

TEST(FrontMatter, MarkersAndKeys) {
  EXPECT_EQ(FrontMatter::VALID_KEYS(),
            (std::vector<std::string>{"title", "description", "fullwidth"}));
  EXPECT_EQ(FrontMatter::DELIM_LANG().keys(), (std::vector<std::string>{"---", "+++", ";;;"}));
  // The plus signs are escaped because this text is used as part of a pattern, where a bare +
  // means repetition.
  EXPECT_EQ(FrontMatter::DELIM(), "---|\\+\\+\\+|;;;");
}

namespace {

// The split as the block's pattern gives it: the content after the whole match, the metadata
// from group 3. The scan must give the same on every text.
FrontMatter::Result split_by_pattern(std::string_view source) {
  FrontMatter::Result result;
  const auto match = FrontMatter::FRONT_MATTER_REGEXP().first_match(source);
  if (!match) {
    result.content = std::string(source);
    return result;
  }
  // The cut counts from the start of the source, so it is right only for a match that begins
  // there. A coding line or blank lines before the marker belong to the match and go with it.
  result.content = std::string(source.substr(match->text.size()));
  // Groups are counted from 0 here, so group 3 of the pattern has index 2. A group that took no
  // part in the match is loaded as empty text.
  const pf::Value loaded = YAML::load(match->groups[2].value_or(""));
  // The content has been cut by now, so a block holding a list or a plain scalar is still removed
  // and just gives no metadata.
  if (!loaded.is_dictionary()) return result;
  for (const auto& [key, value] : loaded.as_dictionary())
    if (std::count(FrontMatter::VALID_KEYS().begin(), FrontMatter::VALID_KEYS().end(), key))
      result.metadata.set(key, value);
  return result;
}

void expect_same_split(const std::string& text) {
  const auto scanned = FrontMatter::content_with_metadata(text);
  const auto matched = split_by_pattern(text);
  // The text is printed through PrintToString because many of these texts differ only in control
  // characters, which it shows as escapes.
  EXPECT_EQ(scanned.content, matched.content) << testing::PrintToString(text);
  EXPECT_EQ(pf::Value(scanned.metadata), pf::Value(matched.metadata))
      << testing::PrintToString(text);
}

}  // namespace

// The places where a backtracking match and a scan could part: every kind of white space and
// line end (CR LF, vertical tab, form feed, NEL, the Unicode separators), the encoding line and
// characters that only look like its letters, markers inside the first line, words after the
// opening marker, closing markers of the other kinds, and the very end of the text.
TEST(FrontMatter, ScanAgreesWithThePattern) {
  // These texts carry no expected result: one passes when both routes agree, even if neither finds
  // a block. The last one has a UTF-8 byte order mark, three bytes, ahead of its opening marker.
  const std::vector<std::string> fixed{
      "---\n---",
      "---\n---\n",
      "---\ntitle: A\n---",
      "---\n  title: A\n---\nx",
      "---\n\n\n  title: A\n\n  \n---\n\n  x",
      "---\r\ntitle: A\r\n---\r\n",
      "---\rtitle: A\r---\rbody",
      "---\vtitle: A\f---\u0085body",
      "---\u2028title: A\u2029---\u2028body",
      "---\u00a0\ntitle: A\n---",
      "---\u3000yaml\ntitle: A\n---",
      "--- \t yaml \t \ntitle: A\n---",
      "---yaml\ntitle: A\n---",
      "coding: x\n---\ntitle: A\n---\nbody",
      "coding:\u2028---\ntitle: A\n---\nbody",
      "a coding: b\u2028---\u2028title: A\u2028---\u2028c\n---\nd\n---\ne",
      "x coding:---\ntitle: A\n---",
      "coding\x1a\n---\ntitle: A\n---",
      "cod\u0130ng:\n---\ntitle: A\n---",
      "\n \n\t---\ntitle: A\n---",
      "---\n...",
      "---\n\n...\n",
      "+++\ntitle: A\n---\n+++\n",
      ";;;\n...\n;;;",
      "---\ntitle: A\n--- trailing\nbody",
      "---\ntitle: A\n ---\n---\nbody",
      "---\n---\n---\n---",
      "\xef\xbb\xbf---\ntitle: A\n---",
  };
  for (const auto& text : fixed)
    expect_same_split(text);

  // Some tokens are parts of others, so that neighbours can join up: "codin" and "g:" make
  // "coding:", and three single hyphens make a marker.
  const std::vector<std::string> tokens{"---",        "+++",     ";;;",    "...",    "-",
                                        "+",          ".",       " ",      "\t",     "\n",
                                        "\r",         "\r\n",    "\v",     "\f",     "\u0085",
                                        "\u00a0",     "\u2028",  "\u2029", "\u3000", "\u1680",
                                        "coding:",    "CoDiNg:", "codin",  "g:",     "title: A",
                                        "x",          "yaml",    "\u00e9", "\u0130", "\u212a",
                                        "\U0001f600", ":",       "#"};
  const std::vector<std::string> breaks{"\n", "\r\n", "\r", "\v", "\u2028", "\u0085", ""};
  const std::vector<std::string> markers{"---", "+++", ";;;", "...", "----"};
  // The fixed seed repeats the same texts with the same build, so a failure can be reproduced.
  // Another standard library may draw other texts from it.
  std::mt19937 random(27);
  const auto any = [&](const std::vector<std::string>& list) {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(random)];
  };
  const auto some = [&](int most) {
    std::string out;
    for (int k = std::uniform_int_distribution<int>(0, most)(random); k > 0; --k)
      out += any(tokens);
    return out;
  };
  int with_block = 0;
  for (int n = 0; n < 20000; ++n) {
    // Half the texts are shaped like a block (each part roughened by random tokens), half are
    // random throughout.
    std::string text;
    if (n % 2 == 0) {
      text = some(14);
    } else {
      text = (random() % 3 == 0 ? some(3) + "coding:" + some(2) + any(breaks) : "") + some(2) +
             any(markers) + some(2) + any(breaks) + some(5) + any(breaks) + some(2) + any(markers) +
             some(4);
    }
    expect_same_split(text);
    // One mismatch is enough to report. A failure among the fixed texts also ends the loop in its
    // first round, before anything is counted, so the count check below then fails as well.
    if (HasFailure()) break;
    // Content that differs from the text means that a block was cut off; the comparison adds 1 or
    // 0.
    with_block += FrontMatter::content_with_metadata(text).content != text;
  }
  EXPECT_GT(with_block, 1000) << "the random texts must hold blocks often enough to compare";
}

// Long runs of white space (slow for the pattern) split as they should.
TEST(FrontMatter, LongRunsOfWhiteSpace) {
  const std::string blank_lines = "---\n\nText\n" + std::string(20000, '\n');
  EXPECT_EQ(FrontMatter::content_with_metadata(blank_lines).content, blank_lines);
  // Each long run sits where white space has to be skipped: after the opening marker, before the
  // closing one and ahead of the content. All 40000 blanks before x are dropped, which leaves a
  // content of one character.
  const std::string closed = "---\n" + std::string(40000, ' ') + "\ntitle: A\n" +
                             std::string(40000, '\n') + "---\n" + std::string(40000, ' ') + "x";
  const auto result = FrontMatter::content_with_metadata(closed);
  EXPECT_EQ(result.content, "x");
  EXPECT_EQ(pf::Value(result.metadata), pf::Value(title("A")));
}

}  // namespace front_matter_tests
