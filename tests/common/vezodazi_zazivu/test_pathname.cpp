// Path values on their text alone: construction, equality and order, substitutions, the text rules
// and clean-up, queries, joining, relative paths and the name operations.
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/categories/Pathname.h"

namespace {

using T = Pathname::Text;

// Runs `f` and gives the text of the std::invalid_argument it throws. Other exception types pass
// through and fail the test. The fixed text at the end makes a missing throw readable in the
// failed comparison.
std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// Lets whole lists be compared in order, and printed as plain texts when they differ.
std::vector<std::string> texts(const std::vector<Pathname>& values) {
  std::vector<std::string> out;
  for (const auto& v : values)
    out.push_back(v.to_s());
  return out;
}

// ---- Value, order, text forms ----

TEST(Pathname, NulIsRefusedWithTheDisplayForm) {
  // The length 3 is needed: built from the literal alone, the string would end at the NUL and hold
  // just "a".
  EXPECT_EQ(message_of([] { Pathname(std::string("a\0b", 3)); }),
            "pathname contains \\0: \"a\\x00b\"");
  // The same check guards every way a text becomes a path.
  EXPECT_EQ(message_of([] { Pathname("a") + std::string("\0", 1); }),
            "pathname contains \\0: \"\\x00\"");
  // The result of the substitution is checked, not just the replacement: the message shows
  // "a\x00", the whole new text.
  EXPECT_EQ(message_of([] { Pathname("ab").sub("b", std::string("\0", 1)); }),
            "pathname contains \\0: \"a\\x00\"");
}

TEST(Pathname, DisplayFormEscapes) {
  // Valid UTF-8 such as "é" stays as it is, while bytes that form no character are shown one by
  // one in hexadecimal. "#" is escaped only before "{", "$" or "@", so "#w" is unchanged. The last
  // case is a valid two-byte control character, and both its bytes are still escaped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain/été", "\"plain/été\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"\a\b\t\n\v\f\r\x1b", "\"\\a\\b\\t\\n\\v\\f\\r\\e\""},
      {"#{x}#$y#@z#w", "\"\\#{x}\\#$y\\#@z#w\""},
      {"\x01\x7f", "\"\\x01\\x7F\""},
      {"bad\xff\xc3", "\"bad\\xFF\\xC3\""},
      {"c1\xc2\x85", "\"c1\\xC2\\x85\""},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(Pathname::quoted(text), shown) << text;
}

TEST(Pathname, TextFormsAndConstruction) {
  EXPECT_EQ(Pathname("/usr/bin").inspect(), "#<Pathname:/usr/bin>");
  EXPECT_EQ(Pathname("").inspect(), "#<Pathname:>");
  const Pathname p("a/b");
  const Pathname copy(p);
  EXPECT_EQ(copy, p);
  EXPECT_EQ(p.to_path(), p.to_s());
  auto file = platform::foundation::Url::from_string("file:///tmp/a%20b.md");
  // The URL's escapes are decoded, so the path holds a real space.
  EXPECT_EQ(Pathname(*file).to_s(), "/tmp/a b.md");
  auto web = platform::foundation::Url::from_string("https://example.org/a.md");
  // The braces matter: with parentheses, the statement in the lambda would declare a pointer named
  // `web` and build no path.
  EXPECT_EQ(message_of([&] { Pathname{*web}; }), "not a file URL: https://example.org/a.md");
}

// Nothing is cleaned up before comparing: a doubled or trailing separator makes a different value,
// even where the system would reach the same file.
TEST(Pathname, EqualityComparesTextsUnchanged) {
  EXPECT_EQ(Pathname("a/b"), Pathname("a/b"));
  EXPECT_NE(Pathname("a/b"), Pathname("a//b"));
  EXPECT_NE(Pathname("a"), Pathname("a/"));
  EXPECT_NE(Pathname("A"), Pathname("a"));
  // Equal values must hash alike, or unordered containers would hold them twice.
  EXPECT_EQ(std::hash<Pathname>{}(Pathname("x/y")), std::hash<Pathname>{}(Pathname("x/y")));
}

TEST(Pathname, SeparatorSortsBeforeEveryOtherCharacter) {
  // By plain byte values "-" (45) and "." (46) come before "/" (47), which would put "a/b" third.
  // Ranking the separator lowest keeps what a folder holds ahead of names that merely begin with
  // the folder's name.
  std::vector<Pathname> values{Pathname("ab"), Pathname("a.b"), Pathname("a-b"), Pathname("a/b")};
  std::sort(values.begin(), values.end());
  EXPECT_EQ(texts(values), (std::vector<std::string>{"a/b", "a-b", "a.b", "ab"}));
  EXPECT_TRUE(Pathname("a") < Pathname("a/b"));  // a prefix sorts first
  EXPECT_TRUE((Pathname("a/b") <=> Pathname("a/b")) == 0);
  // The byte 0xC3 is 195 and "z" is 122. Read as a signed char, 0xC3 would be -61 and the order
  // would turn round.
  EXPECT_TRUE(Pathname("a\xc3\xa9") > Pathname("az"));  // bytes compare unsigned
}

TEST(Pathname, SubReplacementEscapes) {
  struct Case {
    std::string path, pattern, replacement, result;
  };
  // Each backslash is doubled for C++, so "\\2\\1" is the replacement \2\1. In "a-1-2" the match
  // is "1-2", which becomes "21" and gives "a-21". In "abc" the match "b" becomes "a|c", the text
  // before and after it, and the outer "a" and "c" stay in place: "aa|cc".
  const std::vector<Case> cases = {
      {"notes/a.md", "\\.md$", ".txt", "notes/a.txt"},
      {"a/b/c", "b", "[\\&|\\0]", "a/[b|b]/c"},
      {"a-1-2", "(\\d)-(\\d)", "\\2\\1", "a-21"},
      {"ab", "(a)(x)?", "<\\2>", "<>b"},  // a group that took no part is empty
      {"ab", "(a)", "<\\7>", "<>b"},      // so is one that does not exist
      {"abc", "b", "\\`|\\'", "aa|cc"},   // text before and after the match
      {"ab", "(a)(x)?", "\\+", "ab"},     // highest group that took part
      {"ab", "a", "\\\\", "\\b"},         // two backslashes give one
      {"ab", "a", "\\q", "\\qb"},         // any other escape stays as written
      {"ab", "z", "y", "ab"},             // no match: unchanged
      {"aaa", "a", "b", "baa"},           // the first match only
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pathname(c.path).sub(std::regex(c.pattern), c.replacement).to_s(), c.result)
        << c.path << " " << c.pattern << " " << c.replacement;
  // A text pattern matches literally.
  EXPECT_EQ(Pathname("a.b.c").sub(".", "/").to_s(), "a/b.c");
}

TEST(Pathname, SubWithMapAndFunction) {
  const std::map<std::string, std::string> map{{"md", "txt"}};
  EXPECT_EQ(Pathname("a.md").sub(std::regex("md|x"), map).to_s(), "a.txt");
  // A match the map does not hold is replaced with nothing: "x" is found but has no entry, so "a."
  // is left.
  EXPECT_EQ(Pathname("a.x").sub(std::regex("md|x"), map).to_s(), "a.");
  // The function reads the groups of the match it replaces, also when nested in another.
  const Pathname p("v12/n3");
  // The match is "v12": group 1 is "12", the nested call gives "9", and the first character of the
  // suffix "/n3" is "/". The function returns "w129/", and the untouched "/n3" follows it, hence
  // the double separator in the result. Reading `m` after the nested call shows that the inner
  // match does not disturb the outer one.
  const Pathname out = p.sub(std::regex("v(\\d+)"), [](const std::smatch& m) {
    const std::string inner =
        Pathname("x9")
            .sub(std::regex("x(\\d)"), [](const std::smatch& n) { return n.str(1); })
            .to_s();
    return "w" + m.str(1) + inner + m.suffix().str().substr(0, 1);
  });
  EXPECT_EQ(out.to_s(), "w129//n3");
}

TEST(Pathname, SubExt) {
  // Where the last name has no extension, the new one is appended: ".profile" is all name, and the
  // lone final dot of "note." does not count as an extension. With a trailing separator the text
  // is appended after it, so "dir/note.txt/" becomes "dir/note.txt/.md", although extname() finds
  // ".txt" in such a path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dir/note.txt", "dir/note.md"},
      {"dir/a.tar.gz", "dir/a.tar.md"},
      {"dir/.x.y", "dir/.x.md"},
      {"dir/.profile", "dir/.profile.md"},
      {"dir/note.", "dir/note..md"},
      {"dir/noext", "dir/noext.md"},
      {"dir/note.txt/", "dir/note.txt/.md"},
  };
  for (const auto& [path, result] : cases)
    EXPECT_EQ(Pathname(path).sub_ext(".md").to_s(), result) << path;
}

// ---- Text rules and clean-up ----

TEST(Pathname, BaseNameAndParentText) {
  struct Case {
    std::string text, base, parent;
  };
  // Trailing separators never make an empty base name: "a/b/" splits as "a" and "b". The root is
  // both its own name and its own parent. An empty text has an empty name but the parent ".". A
  // leading run of separators shrinks to one, as "//a//b/" with the parent "/a" shows.
  const std::vector<Case> cases = {
      {"", "", "."},          {"a", "a", "."},    {"a/", "a", "."},  {"a/b/", "b", "a"},
      {"a//b", "b", "a"},     {"/", "/", "/"},    {"///", "/", "/"}, {"//a", "a", "/"},
      {"//a//b/", "b", "/a"}, {"/..", "..", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::base_name(c.text), c.base) << c.text;
    EXPECT_EQ(T::parent(c.text), c.parent) << c.text;
  }
}

TEST(Pathname, ChopBasenameAndSplitNames) {
  using Names = std::vector<std::string>;
  // `chop` is what chop_basename returns, the text before the last name and that name; `prefix`
  // and `names` are the pair from split_names.
  struct Case {
    std::string text;
    std::optional<std::pair<std::string, std::string>> chop;
    std::string prefix;
    Names names;
  };
  // Chopping keeps the separators on the left part as written, so "a//b" gives "a//" and "b". It
  // gives nullopt once no name is left, for an empty text or separators alone. split_names keeps
  // just the leading separators as the prefix, and leaves "." and ".." in the list as names.
  const std::vector<Case> cases = {
      {"", std::nullopt, "", {}},
      {"a", std::make_pair("", "a"), "", {"a"}},
      {"a/b/", std::make_pair("a/", "b"), "", {"a", "b"}},
      {"a//b", std::make_pair("a//", "b"), "", {"a", "b"}},
      {"a/./..", std::make_pair("a/./", ".."), "", {"a", ".", ".."}},
      {"/a//b/", std::make_pair("/a//", "b"), "/", {"a", "b"}},
      {"//a", std::make_pair("//", "a"), "//", {"a"}},
      {"//", std::nullopt, "//", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::chop_basename(c.text), c.chop) << c.text;
    EXPECT_EQ(T::split_names(c.text), std::make_pair(c.prefix, c.names)) << c.text;
  }
}

TEST(Pathname, PrependPrefixAndJoinedText) {
  // The prefix is reduced to one separator. With neither prefix nor names the result is ".", never
  // an empty text.
  EXPECT_EQ(T::prepend_prefix("//", "a"), "/a");
  EXPECT_EQ(T::prepend_prefix("", ""), ".");
  EXPECT_EQ(T::prepend_prefix("/", ""), "/");
  EXPECT_EQ(T::prepend_prefix("", "a/b"), "a/b");
  EXPECT_EQ(T::joined({"a", "b"}), "a/b");
  // Separators that meet at a joint become one, and an empty part still brings its separator: last
  // it gives "a/", first it gives "/a".
  EXPECT_EQ(T::joined({"a/", "/b"}), "a/b");
  EXPECT_EQ(T::joined({"a", ""}), "a/");
  EXPECT_EQ(T::joined({"", "a"}), "/a");
}

TEST(Pathname, CleanpathBothForms) {
  // `aggressive` is the default form, which takes "name/.." out by text alone. `conservative`
  // keeps it, because when the name is a link to a folder, ".." leads to the parent of the link's
  // target and not back to where the link stands.
  struct Case {
    std::string text, aggressive, conservative;
  };
  // Take "a/./b/../c/": both forms drop ".", then the aggressive one removes "b/.." and the final
  // separator to give "a/c", while the conservative one gives "a/b/../c/". A ".." directly under
  // the root vanishes in both, as the root is its own parent. Leading ".." in a relative path
  // stays in both.
  const std::vector<Case> cases = {
      {"", ".", "."},
      {".", ".", "."},
      {"./", ".", "."},
      {"./a", "a", "a"},
      {"..", "..", ".."},
      {"../..", "../..", "../.."},
      {"../a/../../b", "../../b", "../a/../../b"},
      {"/", "/", "/"},
      {"/.", "/", "/"},
      {"/..", "/", "/"},
      {"/../a/", "/a", "/a/"},
      {"//a//b/", "/a/b", "/a/b/"},
      {"a/", "a", "a/"},
      {"a/.", "a", "a/."},
      {"a/./", "a", "a/."},
      {"a/..", ".", "a/.."},
      {"a/../", ".", "a/.."},
      {"a//b", "a/b", "a/b"},
      {"a/b/../..", ".", "a/b/../.."},
      {"a/b/../../c", "c", "a/b/../../c"},
      {"a/./b/../c/", "a/c", "a/b/../c/"},
  };
  for (const auto& c : cases) {
    // Leaving the argument out must mean the same as passing false.
    EXPECT_EQ(Pathname(c.text).cleanpath().to_s(), c.aggressive) << c.text;
    EXPECT_EQ(Pathname(c.text).cleanpath(false).to_s(), c.aggressive) << c.text;
    EXPECT_EQ(Pathname(c.text).cleanpath(true).to_s(), c.conservative) << c.text;
  }
}

TEST(Pathname, TrailingSeparators) {
  struct Case {
    std::string text;
    bool has;
    std::string added, deleted;
  };
  // The separators of a root are not trailing ones: has_trailing_separator is false for "/" and
  // "///", and adding leaves them alone. An empty text gets no separator, since "" would otherwise
  // turn into the root. Deleting removes the whole run, so "a//" gives "a".
  const std::vector<Case> cases = {
      {"", false, "", ""},       {"a", false, "a/", "a"},    {"a/", true, "a/", "a"},
      {"a//", true, "a//", "a"}, {"./", true, "./", "."},    {"a/b//", true, "a/b//", "a/b"},
      {"/", false, "/", "/"},    {"///", false, "///", "/"}, {"/..", false, "/../", "/.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(T::has_trailing_separator(c.text), c.has) << c.text;
    EXPECT_EQ(T::add_trailing_separator(c.text), c.added) << c.text;
    EXPECT_EQ(T::del_trailing_separator(c.text), c.deleted) << c.text;
  }
}

// ---- Queries and traversal ----

TEST(Pathname, RelativeAbsoluteAndRoot) {
  for (const char* p : {"", ".", "a/b"}) {
    EXPECT_TRUE(Pathname(p).is_relative()) << p;
    EXPECT_FALSE(Pathname(p).is_absolute()) << p;
  }
  for (const char* p : {"/", "/a", "//a"}) {
    EXPECT_FALSE(Pathname(p).is_relative()) << p;
    EXPECT_TRUE(Pathname(p).is_absolute()) << p;
  }
  // More than one separator is still the root. This asks about the text, so "." is not the root
  // whatever the current folder is.
  for (const char* p : {"/", "//"})
    EXPECT_TRUE(Pathname(p).is_root()) << p;
  for (const char* p : {"", ".", "/a"})
    EXPECT_FALSE(Pathname(p).is_root()) << p;
}

TEST(Pathname, EachFilename) {
  using Names = std::vector<std::string>;
  // Without a function the names come back as a list. The root and an empty path have none,
  // because leading separators are not names.
  EXPECT_EQ(Pathname("/").each_filename(), Names{});
  EXPECT_EQ(Pathname("").each_filename(), Names{});
  EXPECT_EQ(Pathname("a//b/").each_filename(), (Names{"a", "b"}));
  EXPECT_EQ(Pathname("./a").each_filename(), (Names{".", "a"}));
  Names called;
  // The form with a function hands over the same kind of names, in path order and with ".."
  // unresolved.
  Pathname("/x/../y").each_filename([&](const std::string& n) { called.push_back(n); });
  EXPECT_EQ(called, (Names{"x", "..", "y"}));
}

TEST(Pathname, AscendAndDescend) {
  using Names = std::vector<std::string>;
  // These two collect what each walk yields, so that order and number of steps are compared
  // together.
  auto ascend = [](const char* p) {
    Names out;
    Pathname(p).ascend([&](const Pathname& v) { out.push_back(v.to_s()); });
    return out;
  };
  auto descend = [](const char* p) {
    Names out;
    Pathname(p).descend([&](const Pathname& v) { out.push_back(v.to_s()); });
    return out;
  };
  EXPECT_EQ(ascend("/a/b"), (Names{"/a/b", "/a", "/"}));
  EXPECT_EQ(ascend("a/b/c"), (Names{"a/b/c", "a/b", "a"}));
  // The walk cuts names off the text and resolves nothing, so "a/.." is a step of its own.
  EXPECT_EQ(ascend("a/../b"), (Names{"a/../b", "a/..", "a"}));
  EXPECT_EQ(ascend("/"), (Names{"/"}));
  // The path itself is always the first step, even when it is empty and has no name to cut.
  EXPECT_EQ(ascend(""), (Names{""}));
  EXPECT_EQ(ascend("."), (Names{"."}));
  EXPECT_EQ(ascend("/a/"), (Names{"/a/", "/"}));
  // The first step is the path as written; later steps lose the separators at the cut, so "a"
  // follows and not "a//".
  EXPECT_EQ(ascend("a//b//"), (Names{"a//b//", "a"}));
  EXPECT_EQ(ascend("//a"), (Names{"//a", "/"}));
  EXPECT_EQ(descend("/a/b"), (Names{"/", "/a", "/a/b"}));
  EXPECT_EQ(descend("a/b/c"), (Names{"a", "a/b", "a/b/c"}));
  // A null function is refused with an exception, not taken as a walk that does nothing.
  EXPECT_EQ(message_of([] { Pathname("a").ascend(nullptr); }), "no block given");
  EXPECT_EQ(message_of([] { Pathname("a").descend(nullptr); }), "no block given");
}

TEST(Pathname, Parent) {
  // A last name of "." or ".." cannot simply be cut off: the parent of "." is "..", and that of
  // "a/.." is one level further up, "a/../..". The root stays where it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/b", "/a"}, {"/a", "/"},     {"/", "/"}, {"a", "."},          {"a/", "."},
      {".", ".."},    {"..", "../.."}, {"", ".."}, {"a/..", "a/../.."},
  };
  for (const auto& [path, parent] : cases)
    EXPECT_EQ(Pathname(path).parent().to_s(), parent) << path;
}

// ---- Joining and relative paths ----

TEST(Pathname, Plus) {
  struct Case {
    std::string left, right, result;
  };
  // Each ".." at the front of the right side takes one name off the left: for "a" and "../../b"
  // the first removes "a" and the second has nothing to remove, so "../b" is left. Under an
  // absolute left side the surplus is dropped, giving "/b". A ".." after a name on the right
  // stays, as in "a/b/..". An absolute right side replaces the left altogether.
  const std::vector<Case> cases = {
      {"a", "b", "a/b"},
      {"/usr", "bin/tool", "/usr/bin/tool"},
      {"a/b", "../c", "a/c"},
      {"a", "..", "."},
      {"/", "..", "/"},
      {"..", "..", "../.."},
      {"a", "../../b", "../b"},
      {"/a", "../../b", "/b"},
      {"/a", "/b", "/b"},
      {"a/", "b", "a/b"},
      {"a", "b/", "a/b/"},
      {"a", "b/..", "a/b/.."},
      {"a/b", "../.", "a"},
      {"a", "", "a"},
      {"", "", "."},
      {"", "../a", "../a"},
      {"//", "a", "//a"},
      {"a/.", "./b", "a/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((Pathname(c.left) + c.right).to_s(), c.result) << c.left << " + " << c.right;
    EXPECT_EQ((Pathname(c.left) + Pathname(c.right)).to_s(), c.result);
  }
}

TEST(Pathname, Join) {
  // The last absolute argument discards everything before it: "a" and "b" are lost, and "d" is
  // joined to "/c".
  EXPECT_EQ(Pathname("a").join("b", "/c", "d").to_s(), "/c/d");
  EXPECT_EQ(Pathname("a").join("b", Pathname("c")).to_s(), "a/b/c");
  EXPECT_EQ(Pathname("/x").join().to_s(), "/x");
  EXPECT_EQ(Pathname("a").join("/b").to_s(), "/b");
  // The library's use: a relative folder and a file name.
  EXPECT_EQ(Pathname("../..").join("note.md").to_s(), "../../note.md");
  EXPECT_EQ(Pathname(".").join("note.md").to_s(), "note.md");
}

TEST(Pathname, RelativePathFrom) {
  struct Case {
    std::string path, base, relative;
  };
  // Shared leading names are dropped, each name left in the base becomes "..", and the rest of the
  // path follows. From "/a/x" to "/a/b/c", "a" is shared, "x" gives ".." and the result is
  // "../b/c". Both sides are cleaned up first, so the base "a/c/../d" counts as "a/d".
  const std::vector<Case> cases = {
      {"/a/b/c", "/a/x", "../b/c"},
      {"/a/b", "/a/b", "."},
      {"/a/b", "/", "a/b"},
      {".", "a", ".."},
      {"a/../b", "c", "../b"},
      {"A", "a", "../A"},  // names compare exactly
      {"/u/Notes", "/u/Notes/A/B", "../.."},
      {"a/b", "a/c/../d", "../b"},
      {"/", "/x", ".."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pathname(c.path).relative_path_from(Pathname(c.base)).to_s(), c.relative)
        << c.path << " from " << c.base;
  // An absolute and a relative path have no common start. The message gives the prefix of the
  // receiver, but the cleaned-up text of the base.
  EXPECT_EQ(message_of([] { Pathname("a").relative_path_from(Pathname("/b")); }),
            "different prefix: \"\" and \"/b\"");
  EXPECT_EQ(message_of([] { Pathname("/a").relative_path_from(Pathname("b/./")); }),
            "different prefix: \"/\" and \"b\"");
  // The way back down from ".." would need the name of a folder that the text does not hold.
  EXPECT_EQ(message_of([] { Pathname("a").relative_path_from(Pathname("../b")); }),
            "base_directory has ..: \"../b\"");
}

// ---- Names ----

TEST(Pathname, DirnameBasenameExtnameSplit) {
  // Only the separators at the cut and a leading run are reduced; those further inside stay, as in
  // "/a//b".
  const std::vector<std::pair<std::string, std::string>> dirnames = {
      {"notes/a.md", "notes"}, {"a.md", "."}, {"", "."},     {"/a.md", "/"},
      {"//a.md", "/"},         {"a/b/", "a"}, {"a//b", "a"}, {"/a//b//c", "/a//b"},
  };
  for (const auto& [path, dir] : dirnames)
    EXPECT_EQ(Pathname(path).dirname().to_s(), dir) << path;

  struct Base {
    std::string path;
    std::optional<std::string> suffix;
    std::string base;
  };
  // A suffix is taken off only when the name ends in it and something remains, so ".md" without
  // ".md" is still ".md". The suffix ".*" stands for any one extension: "x.tar.gz" loses just
  // ".gz", and ".profile" has none to lose.
  const std::vector<Base> basenames = {
      {"/a/b/", std::nullopt, "b"}, {"/", std::nullopt, "/"}, {"///", std::nullopt, "/"},
      {"", std::nullopt, ""},       {"a.md", ".md", "a"},     {".md", ".md", ".md"},
      {"x.tar.gz", ".*", "x.tar"},  {"..x.y", ".*", "..x"},   {".profile", ".*", ".profile"},
      {"a/b.md/", ".md", "b"},      {"a.md", ".txt", "a.md"},
  };
  for (const auto& b : basenames) {
    // The view points into the text held by the table, which outlives the call.
    const auto suffix = b.suffix ? std::optional<std::string_view>(*b.suffix) : std::nullopt;
    EXPECT_EQ(Pathname(b.path).basename(suffix).to_s(), b.base) << b.path;
  }

  // The extension includes its dot, unlike the result of path_extension. Leading dots and a final
  // dot do not start one.
  const std::vector<std::pair<std::string, std::string>> extnames = {
      {"a.tar.gz", ".gz"}, {"a.txt/", ".txt"}, {".profile", ""}, {"a.", ""},
      {"...", ""},         {"dir.d/file", ""}, {"/", ""},
  };
  for (const auto& [path, ext] : extnames)
    EXPECT_EQ(Pathname(path).extname(), ext) << path;

  // The two halves agree with dirname() and basename(), so the root appears in both.
  const std::vector<std::tuple<std::string, std::string, std::string>> splits = {
      {"a", ".", "a"}, {"/", "/", "/"}, {"/a/b", "/a", "b"}};
  for (const auto& [path, dir, base] : splits) {
    const auto [d, b] = Pathname(path).split();
    EXPECT_EQ(d.to_s(), dir) << path;
    EXPECT_EQ(b.to_s(), base) << path;
  }
}

TEST(Pathname, Fnmatch) {
  struct Case {
    std::string pattern, path;
    int flags;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*.md", "notes/a.md", 0, true},
      {"*.md", "notes/a.md", 2, false},
      {"*", ".hidden", 0, false},
      {"*", ".hidden", 4, true},
      {"**/*.md", "a/b/c.md", 2, true},
      {"**/*.md", "c.md", 2, true},
      {"**/*.md", "a/.b/c.md", 2, false},
      {"**/*.md", "a/.b/c.md", 2 | 4, true},
      {"\\*", "*", 0, true},
      {"\\*", "\\*", 1, true},
      {"A.MD", "a.md", 0, false},
      {"A.MD", "a.md", 8, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pathname(c.path).fnmatch(c.pattern, c.flags), c.matches)
        << c.pattern << " on " << c.path << " flags " << c.flags;
    // Both names of the operation must give the same answer.
    EXPECT_EQ(Pathname(c.path).is_fnmatch(c.pattern, c.flags), c.matches);
  }
}

}  // namespace
