// Our own shell-pattern matchers: one path against a pattern, brace expansion, and the expansion of
// patterns against a folder tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/foundation/PathMatching.h"
#include "tests/support/Support.h"

namespace pm = platform::foundation::path_matching;

namespace {

// Each row runs as its own EXPECT, so one wrong row does not hide those after it. The flags are
// bits and may be joined, as in PathName | DotMatch.
TEST(PathMatching, Fnmatch) {
  struct Case {
    const char* pattern;
    const char* path;
    int flags;
    bool matches;
  };
  // The patterns are C++ literals, so "\\?" reaches the matcher as a backslash and a question
  // mark. With escapes on it matches only "?"; under NoEscape the backslash is an ordinary
  // character and "?" the wildcard, so it matches "\x". In a set, "]" placed first and "-" placed
  // last stand for themselves.
  const std::vector<Case> cases = {
      {"*", "", 0, true},
      {"?", "", 0, false},
      {"a?c", "abc", 0, true},
      {"a?c", "a/c", 0, true},  // without by-components, "?" and "*" match "/"
      {"a?c", "a/c", pm::PathName, false},
      {"a*", "a/b/c", 0, true},
      {"a*", "a/b/c", pm::PathName, false},
      {"*/*", "a/b", pm::PathName, true},
      {"*c", "abcbc", 0, true},  // backtracking over a star
      {"a*b*c", "axxbyybzc", 0, true},
      {"a*b*c", "axxbyybz", 0, false},
      {"[abc]", "b", 0, true},
      {"[a-c]x", "cx", 0, true},
      {"[!a-c]", "d", 0, true},
      {"[^a-c]", "a", 0, false},
      {"[]]", "]", 0, true},
      {"[a-]", "-", 0, true},
      {"[\\]]", "]", 0, true},
      {"[", "[", 0, true},  // an unclosed set is a character
      {"[/]", "/", 0, true},
      {"a[/]b", "a/b", pm::PathName, false},
      {"\\?", "?", 0, true},
      {"\\?", "x", 0, false},
      {"\\?", "\\x", pm::NoEscape, true},
      {"a\\", "a\\", 0, true},
      {"[A-Z]", "q", pm::CaseFold, true},
      {"[a-z]", "Q", pm::CaseFold, true},
      {"é?", "éü", 0, true},  // characters, not bytes
      {"[é]", "é", 0, true},
      {"??", "é", 0, false},
      // Leading periods.
      {"*", ".a", 0, false},
      {"?a", ".a", 0, false},
      {"[.]a", ".a", 0, false},
      {".*", ".a", 0, true},
      {"\\.*", ".a", 0, true},
      {"*", ".a", pm::DotMatch, true},
      {"a/*", "a/.b", 0, true},  // only at the very start without by-components
      {"a/*", "a/.b", pm::PathName, false},
      {"a/*", "a/.b", pm::PathName | pm::DotMatch, true},
      // "**/" by components.
      {"**/c", "c", pm::PathName, true},
      {"**/c", "a/b/c", pm::PathName, true},
      {"a/**/c", "a/c", pm::PathName, true},
      {"a/**/c", "a/x/y/c", pm::PathName, true},
      {"a/**/c", "b/x/c", pm::PathName, false},
      {"**/c", ".a/c", pm::PathName, false},
      {"**/c", ".a/c", pm::PathName | pm::DotMatch, true},
      {"**/*/c", "a/b/c", pm::PathName, true},
      {"**", "a/b", pm::PathName, false},  // a last "**" is a "*"
      {"**", "ab", pm::PathName, true},
      {"**/", "a/b/", pm::PathName, true},
      {"**/**/**/x", "a/b/c/d/x", pm::PathName, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pm::fnmatch(c.pattern, c.path, c.flags), c.matches)
        << c.pattern << " on " << c.path << " flags " << c.flags;
}

TEST(PathMatching, ManyStarsStayQuick) {
  // A pattern that a naive matcher would take exponential time over.
  const std::string path(200, 'a');
  // The path holds no "b", so the match must fail, and a matcher that retried every earlier star
  // would try a huge number of splits first. There is no timer here: a slow matcher shows up as a
  // test that hangs.
  EXPECT_FALSE(pm::fnmatch("*a*a*a*a*a*a*a*a*b", path));
  std::string deep;
  for (int i = 0; i < 100; ++i)
    deep += "d/";
  EXPECT_FALSE(pm::fnmatch("**/**/**/**/**/**/x", deep + "y", pm::PathName));
}

TEST(PathMatching, Braces) {
  using L = std::vector<std::string>;
  EXPECT_EQ(pm::expand_braces("a{b,c}d"), (L{"abd", "acd"}));
  // An inner group is opened in place, so its results take the position of the alternative that
  // held it.
  EXPECT_EQ(pm::expand_braces("a{b,c{d,e}}"), (L{"ab", "acd", "ace"}));
  // The groups multiply, and the leftmost one changes slowest.
  EXPECT_EQ(pm::expand_braces("{a,b}{1,2}"), (L{"a1", "a2", "b1", "b2"}));
  EXPECT_EQ(pm::expand_braces("{,x}y"), (L{"y", "xy"}));
  EXPECT_EQ(pm::expand_braces("a{b"), (L{"a{b"}));
  // Expansion leaves the backslash in its result, so a later match can still read the brace as
  // escaped. Under NoEscape, the next case, the backslash is plain text in front of a real group.
  EXPECT_EQ(pm::expand_braces("\\{a,b}"), (L{"\\{a,b}"}));
  EXPECT_EQ(pm::expand_braces("\\{a,b}", pm::NoEscape), (L{"\\a", "\\b"}));
}

class PathMatchingTree : public ::testing::Test {
 protected:
  // The chdir must come first, because the names below are relative and so are most of the
  // patterns under test.
  void SetUp() override {
    root_ = radodora::testing::fixture_folder("glob");
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    // Parents are listed before their children, since mkdir makes one level only.
    for (const char* d : {"n", "n/sub", "n/.hid", "n/sub/deep"})
      ASSERT_EQ(::mkdir(d, 0777), 0);
    for (const char* f : {"a.md", "B.md", ".dot.md", "n/x.md", "n/y.txt", "n/sub/z.md",
                          "n/.hid/h.md", "n/sub/deep/w.md", "n/[lit].md"})
      radodora::testing::write_file(f, "");
    ASSERT_EQ(::symlink("..", "n/sub/up"), 0);
    ASSERT_EQ(::symlink("missing", "n/dangling.md"), 0);
  }
  // Comparing as sets leaves out the order of results and also hides repeats; the list case at the
  // end of Expansion compares vectors to pin both.
  static std::set<std::string> set(const std::vector<std::string>& v) {
    return {v.begin(), v.end()};
  }
  std::string root_;
};

TEST_F(PathMatchingTree, Expansion) {
  using S = std::set<std::string>;
  EXPECT_EQ(set(pm::glob("*.md")), (S{"a.md", "B.md"}));
  EXPECT_EQ(set(pm::glob("*.md", pm::DotMatch)), (S{"a.md", "B.md", ".dot.md"}));
  EXPECT_EQ(set(pm::glob(".*")), (S{".dot.md"}));
  // The result carries the name as it is on disk, not as the pattern spells it.
  EXPECT_EQ(set(pm::glob("b.MD", pm::CaseFold)), (S{"B.md"}));
  EXPECT_EQ(set(pm::glob("b.md")), S{});
  // The dangling link is listed, so a match needs only the name, not a target that exists.
  EXPECT_EQ(set(pm::glob("n/*.md")), (S{"n/x.md", "n/[lit].md", "n/dangling.md"}));
  EXPECT_EQ(set(pm::glob("n/\\[lit\\].md")), (S{"n/[lit].md"}));
  EXPECT_EQ(set(pm::glob("./n/x.*")), (S{"./n/x.md"}));
  EXPECT_EQ(set(pm::glob("n/*/")), (S{"n/sub/"}));
  EXPECT_EQ(set(pm::glob("n/**/")), (S{"n/", "n/sub/", "n/sub/deep/"}));
  EXPECT_EQ(set(pm::glob("n/**/*.md")),
            (S{"n/x.md", "n/[lit].md", "n/dangling.md", "n/sub/z.md", "n/sub/deep/w.md"}));
  EXPECT_EQ(set(pm::glob("**/w.md")), (S{"n/sub/deep/w.md"}));
  EXPECT_EQ(set(pm::glob("n/**/h.md", pm::DotMatch)), (S{"n/.hid/h.md"}));
  EXPECT_EQ(set(pm::glob("n/sub/up/*.txt")), (S{"n/sub/up/y.txt"}));  // a named link is followed
  EXPECT_EQ(set(pm::glob("{a,B}.md")), (S{"a.md", "B.md"}));
  EXPECT_EQ(set(pm::glob(root_ + "/n/s*/z.md")), (S{root_ + "/n/sub/z.md"}));
  EXPECT_EQ(set(pm::glob("nothing/*")), S{});
  EXPECT_EQ(pm::glob(""), std::vector<std::string>{});
  EXPECT_EQ(pm::glob("/"), std::vector<std::string>{"/"});
  // A list: each pattern's matches, in the list's order.
  EXPECT_EQ(pm::glob(std::vector<std::string>{"n/y.*", "a.*", "n/y.*"}),
            (std::vector<std::string>{"n/y.txt", "a.md", "n/y.txt"}));
}

TEST_F(PathMatchingTree, UnreadableFolderAddsNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  // With no permission bits the folder can be neither listed nor entered, except by the superuser,
  // hence the skip above.
  ASSERT_EQ(::chmod("n/sub", 0), 0);
  // The result is kept so that the mode can be put back before any check runs.
  const auto found = set(pm::glob("n/**/*.md"));
  ::chmod("n/sub", 0755);
  EXPECT_EQ(found.count("n/sub/z.md"), 0u);
  // A sibling is still found, so an unreadable folder costs its own matches and not the whole
  // expansion.
  EXPECT_EQ(found.count("n/x.md"), 1u);
}

}  // namespace
