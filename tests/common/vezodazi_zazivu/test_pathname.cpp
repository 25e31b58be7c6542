// Path values: lexical directory parts, cleaning and relative paths, with the argument errors for
// paths that cannot be related.
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/categories/Pathname.h"

namespace {

TEST(Pathname, DirnameAndCleanpath) {
  const std::vector<std::pair<std::string, std::string>> dirnames = {
      {"/a/b/c.md", "/a/b"}, {"/a", "/"},   {"/", "/"},
      {"c.md", "."},         {"a/b/", "a"}, {"/a//b", "/a"}};
  for (const auto& [path, dir] : dirnames)
    EXPECT_EQ(Pathname(path).dirname().to_s(), dir) << path;
  const std::vector<std::pair<std::string, std::string>> cleaned = {{"/a/./b//c/", "/a/b/c"},
                                                                    {"a/../b", "b"},
                                                                    {"/../a", "/a"},
                                                                    {"../a/..", ".."},
                                                                    {".", "."},
                                                                    {"a/..", "."},
                                                                    {"", "."}};
  for (const auto& [path, clean] : cleaned)
    EXPECT_EQ(Pathname(path).cleanpath().to_s(), clean) << path;
}

TEST(Pathname, RelativePathFrom) {
  struct Case {
    std::string path, base, relative;
  };
  const std::vector<Case> cases = {
      {"/u/Notes/A/B", "/u/Notes/C", "../A/B"},
      {"/u/Notes", "/u/Notes", "."},
      {"/u/Notes/A", "/u/Notes", "A"},
      {"/u/Notes", "/u/Notes/A/B", "../.."},
      {"/u/notes/A", "/u/Notes", "../notes/A"},  // names compare exactly
      {"a/b", "a/c/../d", "../b"},
      {"/", "/x", ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pathname(c.path).relative_path_from(Pathname(c.base)).to_s(), c.relative)
        << c.path << " from " << c.base;

  try {
    Pathname("/a").relative_path_from(Pathname("a"));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "different prefix: \"/a\" and \"a\"");
  }
  try {
    Pathname("a").relative_path_from(Pathname("../b"));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "base_directory has ..: \"../b\"");
  }
  try {
    Pathname(std::string("a\0b", 3));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "pathname contains \\0: \"a\\u0000b\"");
  }
}

}  // namespace
