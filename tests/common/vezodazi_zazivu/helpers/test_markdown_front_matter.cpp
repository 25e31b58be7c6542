#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"

namespace pf = platform::foundation;
using MarkdownTransforms::FrontMatter;

namespace {

struct Case {
  const char* what;
  std::string text;
  std::string content;
  pf::Dictionary metadata;
};

pf::Dictionary title(const char* t) {
  return pf::Dictionary{{"title", pf::Value(t)}};
}

}  // namespace

TEST(FrontMatter, SplitsContentAndMetadata) {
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
  EXPECT_EQ(FrontMatter::DELIM(), "---|\\+\\+\\+|;;;");
}
