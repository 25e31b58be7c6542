// Path values against the disk, in a temporary folder: resolving links, file tests, folders, tree
// walks, links and renames, reading and opening files, and the system errors they raise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "common/vezodazi_zazivu/categories/Pathname.h"
#include "tests/support/Support.h"

namespace posix = platform::foundation::posix;

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace pathname_files_tests {

namespace {

// Gives each test a current folder that is the fixture folder, so tests can use relative names and
// compare with absolute ones from at(). The current folder belongs to the whole process and is not
// put back afterwards, so a test that moves elsewhere must return or use absolute names.
class PathnameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder itself resolved, so that results of realpath compare as texts.
    root_ = Pathname(radodora::testing::fixture_folder("paths")).realpath().to_s();
    // A fatal failure in SetUp keeps the test body from running, so no test creates or removes
    // relative names in some other folder.
    ASSERT_EQ(::chdir(root_.c_str()), 0);
  }
  std::string at(const std::string& name) const { return root_ + "/" + name; }
  static void write(const std::string& path, const std::string& bytes) {
    radodora::testing::write_file(path, bytes);
  }
  // The target is stored as plain text and need not exist, which lets tests build dangling links
  // and loops. ASSERT needs a void function and ends only this helper, not the test that calls it.
  static void link(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  }
  // Creates one level, so parents must be made first.
  static void folder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path; }

  std::string root_;
};

// The errno of what `f` raised, or 0.
int errno_of(const std::function<void()>& f) {
  // Zero is a usable "nothing raised" because real error numbers are positive. Exceptions other
  // than std::system_error pass through and fail the test.
  try {
    f();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  return 0;
}

// A set, because the system lists a folder in no fixed order. Duplicates disappear in it, so tests
// that care about the number of entries count them separately.
std::set<std::string> texts(const std::vector<Pathname>& values) {
  std::set<std::string> out;
  for (const auto& v : values)
    out.insert(v.to_s());
  return out;
}

// ---- Resolving ----

TEST_F(PathnameFiles, RealpathThroughRelativeAndAbsoluteLinks) {
  folder(at("real"));
  folder(at("real/sub"));
  write(at("real/sub/n.md"), "x");
  link("real/sub", at("rel"));         // relative, from the folder holding the link
  link(at("real"), at("abs"));         // absolute
  link("../rel/n.md", at("real/up"));  // ".." applies to the target's folder
  // The link "rel" is replaced by "real/sub", and the remaining "n.md" is then looked up there.
  EXPECT_EQ(Pathname("rel/n.md").realpath().to_s(), at("real/sub/n.md"));
  EXPECT_EQ(Pathname(at("abs/sub/../sub/./n.md")).realpath().to_s(), at("real/sub/n.md"));
  // Two links in a row: "../rel/n.md" is read from the folder "real" and leads to "rel/n.md",
  // whose first name is a link again.
  EXPECT_EQ(Pathname("real/up").realpath().to_s(), at("real/sub/n.md"));
  // An empty path stands for the current folder.
  EXPECT_EQ(Pathname("").realpath().to_s(), root_);
  EXPECT_EQ(Pathname(".").realpath().to_s(), root_);
  // A relative path from a base folder never looks at the current folder.
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(Pathname("sub/n.md").realpath(at("abs")).to_s(), at("real/sub/n.md"));
  // An absolute path makes the base irrelevant, so it does not matter whether "/nowhere" exists.
  EXPECT_EQ(Pathname(at("abs")).realpath("/nowhere").to_s(), at("real"));
}

TEST_F(PathnameFiles, RealpathErrors) {
  // "a" leads to "b" and "b" back to "a", so resolving has to give up with ELOOP.
  link("b", at("a"));
  link("a", at("b"));
  try {
    Pathname("a").realpath();
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.error_number(), ELOOP);
    // The error names an absolute path although "a" was given, so the message makes sense without
    // knowing the current folder.
    EXPECT_NE(std::string(e.what()).find(root_ + "/"), std::string::npos) << e.what();
  }
  write(at("f"), "");
  EXPECT_EQ(errno_of([] { Pathname("missing/x").realpath(); }), ENOENT);
  // "f" exists but is a file, which is a different error from a name that is missing.
  EXPECT_EQ(errno_of([] { Pathname("f/x").realpath(); }), ENOTDIR);
  try {
    Pathname("nope").realpath();
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.path(), at("nope"));
  }
}

TEST_F(PathnameFiles, RealdirpathKeepsAMissingLastName) {
  folder(at("dir"));
  link("dir", at("ln"));
  // The link before the last name is still resolved; only the last name may be missing.
  EXPECT_EQ(Pathname("ln/missing").realdirpath().to_s(), at("dir/missing"));
  // A trailing separator asks for a folder, and one that is missing is an error.
  EXPECT_EQ(errno_of([] { Pathname("ln/missing/").realdirpath(); }), ENOENT);
  EXPECT_EQ(errno_of([] { Pathname("ln/missing/x").realdirpath(); }), ENOENT);
  EXPECT_EQ(errno_of([] { Pathname("ln/missing").realpath(); }), ENOENT);
  // A dangling link at the end: its target is not the receiver's own last name.
  link("gone/x", at("dangling"));
  EXPECT_EQ(errno_of([] { Pathname("dangling").realdirpath(); }), ENOENT);
}

TEST_F(PathnameFiles, Mountpoint) {
  EXPECT_TRUE(Pathname("/").is_mountpoint());
  // Relies on Linux, where "/proc" is a file system of its own.
  EXPECT_TRUE(Pathname("/proc").is_mountpoint());
  // A missing path is answered with false, not with an exception.
  EXPECT_FALSE(Pathname("missing").is_mountpoint());
  folder(at("d"));
  EXPECT_FALSE(Pathname(at("d")).is_mountpoint());
}

// ---- File tests ----

TEST_F(PathnameFiles, DanglingLinkAndEmptyFile) {
  link("nothing", at("dangling"));
  const Pathname d("dangling");
  // is_symlink looks at the link itself, while the tests below it follow the link and find
  // nothing.
  EXPECT_TRUE(d.is_symlink());
  EXPECT_FALSE(d.is_exist());
  EXPECT_FALSE(d.is_file());
  EXPECT_FALSE(d.is_directory());
  EXPECT_FALSE(d.is_size().has_value());
  // size() throws where is_size() gives an empty optional.
  EXPECT_EQ(errno_of([&] { d.size(); }), ENOENT);

  write(at("empty"), "");
  const Pathname e("empty");
  // An empty file has no is_size() either, so that result cannot tell "empty" from "missing";
  // is_zero() and size() can.
  EXPECT_TRUE(e.is_zero());
  EXPECT_FALSE(e.is_size().has_value());
  EXPECT_EQ(e.size(), 0);
  EXPECT_FALSE(Pathname("missing").is_zero());
  EXPECT_FALSE(Pathname("missing").is_size().has_value());
  write(at("three"), "abc");
  EXPECT_EQ(Pathname("three").is_size(), 3);

  // No clean-up before the call: "file/" names no folder.
  EXPECT_FALSE(Pathname("three/").is_exist());
  EXPECT_FALSE(Pathname("three/").is_file());

  folder(at("dir"));
  link("dir", at("dirlink"));
  // Both are true at once, so code that must not enter links has to ask is_symlink as well.
  EXPECT_TRUE(Pathname("dirlink").is_symlink());
  EXPECT_TRUE(Pathname("dirlink").is_directory());
}

TEST_F(PathnameFiles, WorldReadableAndWritable) {
  write(at("f"), "x");
  const Pathname f("f");
  f.chmod(0644);
  // The value is the permission bits as a number: octal 0644 is 6*64 + 4*8 + 4 = 420. Below, 0666
  // is 438. Without the bit for others there is no value at all.
  EXPECT_EQ(f.is_world_readable(), 420u);
  EXPECT_FALSE(f.is_world_writable().has_value());
  f.chmod(0600);
  EXPECT_FALSE(f.is_world_readable().has_value());
  EXPECT_FALSE(f.is_world_writable().has_value());
  f.chmod(0666);
  EXPECT_EQ(f.is_world_writable(), 438u);
  // The leading 4 is the set-user-ID bit; the set-group-ID and sticky bits stay clear.
  f.chmod(04755);
  EXPECT_TRUE(f.is_setuid());
  EXPECT_FALSE(f.is_setgid());
  EXPECT_FALSE(f.is_sticky());
  EXPECT_TRUE(f.is_owned());
  EXPECT_TRUE(f.is_grpowned());
  EXPECT_TRUE(f.is_readable());
  EXPECT_TRUE(f.is_executable());
  EXPECT_TRUE(f.is_readable_real());
  EXPECT_FALSE(Pathname("missing").is_readable());
  EXPECT_FALSE(Pathname("missing").is_readable_real());
}

TEST_F(PathnameFiles, TypesAndStatus) {
  folder(at("dir"));
  link("dir", at("ln"));
  write(at("f"), "12345");
  // Only the status of the fifo is read. Opening it for reading would wait until some writer came.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  // ftype() describes the link itself, as lstat() does, while stat() goes on to the folder.
  EXPECT_EQ(Pathname("ln").ftype(), "link");
  EXPECT_TRUE(Pathname("ln").stat().is_folder());
  EXPECT_TRUE(Pathname("ln").lstat().is_symbolic_link());
  EXPECT_EQ(Pathname("dir").ftype(), "directory");
  EXPECT_EQ(Pathname("f").ftype(), "file");
  EXPECT_EQ(Pathname("fifo").ftype(), "fifo");
  EXPECT_TRUE(Pathname("fifo").is_pipe());
  EXPECT_EQ(Pathname("/dev/null").ftype(), "characterSpecial");
  EXPECT_TRUE(Pathname("/dev/null").is_chardev());
  EXPECT_EQ(Pathname("f").stat().size, 5);
  EXPECT_EQ(errno_of([] { Pathname("missing").ftype(); }), ENOENT);
  EXPECT_EQ(errno_of([] { Pathname("missing").mtime(); }), ENOENT);
  // The system answers EINVAL when the file exists but is not a link.
  EXPECT_EQ(errno_of([] { Pathname("f").readlink(); }), EINVAL);
}

TEST_F(PathnameFiles, TimesOwnersAndModes) {
  write(at("f"), "x");
  const Pathname f("f");
  // The second number is nanoseconds, so the first time is 1000.25 seconds. Different values for
  // the two times would reveal a swap.
  f.utime(Pathname::Time(1000, 250000000), Pathname::Time(2000, 999999000));
  EXPECT_EQ(f.atime(), Pathname::Time(1000, 250000000));
  EXPECT_EQ(f.mtime(), Pathname::Time(2000, 999999000));
  // Both times are given or neither; with neither, the current time is set.
  EXPECT_THROW(f.utime(Pathname::Time(1, 0), std::nullopt), std::invalid_argument);
  const auto before = std::time(nullptr);
  EXPECT_EQ(f.utime(std::nullopt, std::nullopt), 1);
  // One second of slack, because the clock used for file times may lag slightly behind std::time.
  EXPECT_GE(f.mtime().seconds, before - 1);
  EXPECT_GE(f.atime().seconds, before - 1);

  const auto st = f.stat();
  // An ID left out is not changed. Setting the group to what it already was needs no special
  // rights.
  EXPECT_EQ(f.chown(std::nullopt, st.group), 1);  // only the group, to what it was
  EXPECT_EQ(f.stat().owner, st.owner);
  // Giving a file to an arbitrary group is reserved for a privileged process, so this part runs
  // only for the superuser.
  if (geteuid() == 0) {
    f.chown(std::nullopt, 1234);
    EXPECT_EQ(f.stat().group, 1234u);
    EXPECT_EQ(f.stat().owner, st.owner);
  }
  link("f", at("ln"));
  EXPECT_EQ(Pathname("ln").lchown(std::nullopt, std::nullopt), 1);
  // Linux cannot change a link's own mode; the system's error passes through.
  EXPECT_EQ(errno_of([] { Pathname("ln").lchmod(0600); }), EOPNOTSUPP);
  // On an ordinary file there is no link to protect, and the mode is changed as usual.
  EXPECT_EQ(f.lchmod(0640), 1);
  EXPECT_EQ(f.stat().permissions(), 0640u);
  EXPECT_EQ(f.truncate(0), 0);
  EXPECT_EQ(f.size(), 0);
}

// ---- Folders ----

TEST_F(PathnameFiles, MkdirRmdirMkpathAndUnlink) {
  EXPECT_EQ(Pathname("a").mkdir(), 0);
  EXPECT_EQ(Pathname("a/b/").mkdir(), 0);
  EXPECT_TRUE(Pathname("a/b").is_directory());
  EXPECT_EQ(errno_of([] { Pathname("a").mkdir(); }), EEXIST);
  // mkdir makes the last folder only, so a missing parent is an error; mkpath below makes the
  // parents too.
  EXPECT_EQ(errno_of([] { Pathname("x/y").mkdir(); }), ENOENT);
  Pathname("x/y/z").mkpath();
  EXPECT_TRUE(Pathname("x/y/z").is_directory());
  Pathname("x/y/z").mkpath();  // an existing folder is fine
  write(at("file"), "x");
  EXPECT_EQ(errno_of([] { Pathname("file/sub").mkpath(); }), ENOTDIR);

  // The results differ by kind: 1 for a file or link removed, 0 for a folder.
  EXPECT_EQ(Pathname("file").unlink(), 1);
  EXPECT_FALSE(Pathname("file").is_exist());
  EXPECT_EQ(Pathname("a/b/").delete_(), 0);
  write(at("a/kept"), "keep");
  // unlink also takes folders, but only empty ones. The next check makes sure that the refusal
  // removed nothing.
  EXPECT_EQ(errno_of([] { Pathname("a").unlink(); }), ENOTEMPTY);
  EXPECT_EQ(radodora::testing::read_file(at("a/kept")), "keep");
  EXPECT_EQ(errno_of([] { Pathname("nothing").unlink(); }), ENOENT);
  EXPECT_EQ(Pathname("a/kept").unlink(), 1);
  EXPECT_EQ(Pathname("a").rmdir(), 0);
  link("x", at("ln"));
  EXPECT_EQ(Pathname("ln").unlink(), 1);  // the link, not the folder it leads to
  EXPECT_TRUE(Pathname("x/y/z").is_directory());
}

TEST_F(PathnameFiles, EntriesChildrenAndOpendir) {
  folder(at("d"));
  // entries() includes "." and "..", which children() leaves out.
  EXPECT_EQ(texts(Pathname("d").entries()), (std::set<std::string>{".", ".."}));
  write(at("d/x"), "");
  write(at("d/.h"), "");
  EXPECT_EQ(texts(Pathname("d").entries()), (std::set<std::string>{".", "..", "x", ".h"}));
  // Children carry the receiver's path in front, so they can be used directly. A trailing
  // separator is not doubled, and false asks for the bare names.
  EXPECT_EQ(texts(Pathname(at("d")).children()), (std::set<std::string>{at("d/x"), at("d/.h")}));
  EXPECT_EQ(texts(Pathname(at("d") + "/").children()),
            (std::set<std::string>{at("d/x"), at("d/.h")}));
  EXPECT_EQ(texts(Pathname("d").children(false)), (std::set<std::string>{"x", ".h"}));
  ASSERT_EQ(::chdir("d"), 0);
  // For "." the prefix is left out, giving "x" and not "./x".
  EXPECT_EQ(texts(Pathname(".").children()), (std::set<std::string>{"x", ".h"}));
  ASSERT_EQ(::chdir(".."), 0);
  // Searching backwards from position 0 can match only at the start, so this checks that children
  // of the root read "/name" and not "//name".
  for (const auto& child : Pathname("/").children())
    EXPECT_EQ(child.to_s().rfind("//", 0), std::string::npos) << child.to_s();

  std::vector<std::string> seen;
  Pathname("d").each_entry([&](const Pathname& p) { seen.push_back(p.to_s()); });
  // The four are ".", "..", "x" and ".h".
  EXPECT_EQ(seen.size(), 4u);
  // The result of the function becomes the result of opendir; read() converts to false at the end
  // of the folder.
  const size_t count = Pathname("d").opendir([](Pathname::Folder& f) {
    size_t n = 0;
    while (f.read())
      ++n;
    return n;
  });
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(errno_of([] { Pathname("missing").children(); }), ENOENT);
  EXPECT_EQ(errno_of([] { Pathname("d/x").entries(); }), ENOTDIR);
}

TEST_F(PathnameFiles, Glob) {
  write(at("a.md"), "");
  write(at(".hidden"), "");
  folder(at("docs"));
  folder(at("docs/sub"));
  folder(at("docs/.git"));
  write(at("docs/b.md"), "");
  write(at("docs/sub/c.md"), "");
  write(at("docs/.git/d.md"), "");
  write(at("docs/e.txt"), "");
  link("..", at("docs/sub/loop"));  // a link back up: "**" must not go round it

  EXPECT_EQ(texts(Pathname::glob("*")), (std::set<std::string>{"a.md", "docs"}));
  // The flag 4 brings in names with a leading dot, but still not "." and "..".
  EXPECT_EQ(texts(Pathname::glob("*", 4)), (std::set<std::string>{"a.md", ".hidden", "docs"}));
  EXPECT_EQ(texts(Pathname::glob("**/*.md")),
            (std::set<std::string>{"a.md", "docs/b.md", "docs/sub/c.md"}));
  EXPECT_EQ(texts(Pathname::glob("**/*.md", 4)),
            (std::set<std::string>{"a.md", "docs/b.md", "docs/sub/c.md", "docs/.git/d.md"}));
  EXPECT_EQ(texts(Pathname::glob("docs/*.{md,txt}")),
            (std::set<std::string>{"docs/b.md", "docs/e.txt"}));
  // A link written out in the pattern is followed: "loop" leads to "docs", and the match keeps the
  // path through the link.
  EXPECT_EQ(texts(Pathname::glob("docs/sub/loop/*.md")),
            (std::set<std::string>{"docs/sub/loop/b.md"}));
  // With case ignored, the result carries the names as they are on disk, not as in the pattern.
  EXPECT_EQ(texts(Pathname::glob("DOCS/B.MD", 8)), (std::set<std::string>{"docs/b.md"}));
  // A final "/" in the pattern matches folders only and stays on the result.
  EXPECT_EQ(texts(Pathname::glob(at("docs/*/"))), (std::set<std::string>{at("docs/sub/")}));
  // A list of patterns: each pattern's matches in the list's order.
  const auto listed = Pathname::glob(std::vector<std::string>{"docs/*.txt", "a.*"});
  // ASSERT, because the lines below index into the list.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].to_s(), "docs/e.txt");
  EXPECT_EQ(listed[1].to_s(), "a.md");
  std::vector<std::string> yielded;
  Pathname::glob("*.md", 0, [&](const Pathname& p) { yielded.push_back(p.to_s()); });
  EXPECT_EQ(yielded, std::vector<std::string>{"a.md"});
}

TEST_F(PathnameFiles, FindWalksWithoutFollowingLinks) {
  folder(at("docs"));
  folder(at("docs/sub"));
  write(at("docs/a"), "");
  write(at("docs/sub/b"), "");
  link("..", at("docs/sub/up"));
  folder(at("docs/locked"));
  write(at("docs/locked/secret"), "");
  ::chmod(at("docs/locked").c_str(), 0);

  // The walk from "." and the walk from "docs" cover the same tree, once with the start left out
  // of the names and once with it in front.
  std::vector<std::string> from_current;
  ASSERT_EQ(::chdir("docs"), 0);
  Pathname(".").find([&](const Pathname& p) { from_current.push_back(p.to_s()); });
  ASSERT_EQ(::chdir(".."), 0);
  std::vector<std::string> from_docs;
  Pathname("docs").find([&](const Pathname& p) { from_docs.push_back(p.to_s()); });
  ::chmod(at("docs/locked").c_str(), 0755);

  for (const auto& p : from_current)
    EXPECT_FALSE(p.starts_with("./")) << p;
  // "locked" itself is listed though it cannot be read, and the walk goes on without an error.
  // "sub/up" is listed as a name only; following it would lead back into "docs" without end.
  std::set<std::string> expected{".", "a", "sub", "sub/b", "sub/up", "locked"};
  if (geteuid() == 0) expected.insert("locked/secret");  // the superuser reads any folder
  EXPECT_EQ(std::set<std::string>(from_current.begin(), from_current.end()), expected);
  EXPECT_EQ(from_docs.front(), "docs");
  for (const auto& p : from_docs)
    EXPECT_TRUE(p.starts_with("docs")) << p;
  // A folder comes before what it holds.
  auto pos = [&](const char* p) { return std::find(from_docs.begin(), from_docs.end(), p); };
  EXPECT_LT(pos("docs/sub"), pos("docs/sub/b"));
  // An unreadable folder inside the tree is passed over, but a missing starting point is an error.
  EXPECT_EQ(errno_of([] { Pathname("missing").find([](const Pathname&) {}); }), ENOENT);
}

TEST_F(PathnameFiles, RmtreeLeavesLinkedFoldersWhole) {
  folder(at("outside"));
  write(at("outside/keep.md"), "keep");
  folder(at("tree"));
  folder(at("tree/sub"));
  write(at("tree/sub/x"), "");
  link(at("outside"), at("tree/sub/out"));
  // Seen from "tree/sub", "../.." is the fixture folder itself. Following it would delete
  // everything there, "outside" included.
  link("../..", at("tree/sub/loop"));
  Pathname("tree").rmtree();
  // is_exist() follows links and is false for a dangling one, so is_symlink() is asked too.
  EXPECT_FALSE(Pathname("tree").is_symlink() || Pathname("tree").is_exist());
  EXPECT_EQ(radodora::testing::read_file(at("outside/keep.md")), "keep");
  // A link given itself is removed, and what it leads to stays.
  link("outside", at("ln"));
  Pathname("ln").rmtree();
  EXPECT_FALSE(Pathname("ln").is_symlink());
  EXPECT_TRUE(Pathname("outside/keep.md").is_file());
  EXPECT_EQ(errno_of([] { Pathname("missing").rmtree(); }), ENOENT);
}

// ---- Links and renames ----

TEST_F(PathnameFiles, LinksAndRename) {
  write(at("x"), "content");
  const Pathname y("y");
  // The receiver is the new name and the argument the existing file.
  EXPECT_EQ(y.make_link("x"), 0);
  // The same inode under both names shows a hard link and not a copy.
  EXPECT_EQ(Pathname("x").stat().inode, y.stat().inode);
  EXPECT_EQ(y.rename("z"), 0);
  EXPECT_EQ(y.to_s(), "y");  // the value keeps its path
  EXPECT_FALSE(y.is_exist());
  EXPECT_TRUE(Pathname("z").is_file());
  const Pathname s("s");
  EXPECT_EQ(s.make_symlink("x"), 0);
  // The stored text comes back as written, neither resolved nor made absolute.
  EXPECT_EQ(s.readlink().to_s(), "x");
  EXPECT_EQ(s.ftype(), "link");
  // A link's content of any length comes back whole.
  const std::string long_target(3000, 'q');
  EXPECT_EQ(Pathname("long").make_symlink(long_target), 0);
  EXPECT_EQ(Pathname("long").readlink().to_s(), long_target);

  try {
    Pathname("x").make_link("missing");
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.error_number(), ENOENT);
    // The existing file is the first path of the error and the receiver the second, the order of
    // the system call's own arguments. For rename, further down, the receiver comes first.
    EXPECT_EQ(e.path(), "missing");
    EXPECT_EQ(e.other_path(), "x");
    EXPECT_STREQ(e.what(), "link (missing, x): No such file or directory");
  }
  try {
    Pathname("x").make_symlink("z");
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.error_number(), EEXIST);
    EXPECT_STREQ(e.what(), "symlink (z, x): File exists");
  }
  try {
    Pathname("nothing").rename("z");
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_STREQ(e.what(), "rename (nothing, z): No such file or directory");
  }
}

// ---- Reading and opening ----

TEST_F(PathnameFiles, ReadAndReadlines) {
  // The length is needed because of the embedded NUL: 5 bytes for "one\r\n", 4 for "two\n", 5 for
  // "three", one each for \xff and \0, and 3 for "end", 19 together.
  const std::string bytes = std::string("one\r\ntwo\nthree\xff\0end", 19);
  write(at("f"), bytes);
  const Pathname f("f");
  EXPECT_EQ(f.read(), bytes);  // the bytes unchanged
  EXPECT_EQ(f.binread(), bytes);
  EXPECT_EQ(f.read(3), "one");
  // The arguments are length and offset: offset 5 is just past "one\r\n". Without a length the
  // read goes to the end, and offset 15 is the NUL.
  EXPECT_EQ(f.read(3, 5), "two");
  EXPECT_EQ(f.read(std::nullopt, 15), std::string("\0end", 4));
  // Only "\n" ends a line, and it stays on the line; "\r" and the NUL are ordinary bytes.
  EXPECT_EQ(f.readlines(),
            (std::vector<std::string>{"one\r\n", "two\n", std::string("three\xff\0end", 10)}));
  // With "o" as separator the first line ends right after the first "o", which is the first byte.
  EXPECT_EQ(f.readlines({"o", std::nullopt}).front(), "o");
  EXPECT_EQ(errno_of([] { Pathname("missing").read(); }), ENOENT);
}

TEST_F(PathnameFiles, EachLineReadsNothingUntilIterated) {
  const Pathname f("later");
  auto lines = f.each_line();  // the file does not exist yet: nothing is opened here
  // Written after each_line() and before the loop, so the lines can be found only if the file is
  // opened by the loop.
  write(at("later"), "a\nb\n");
  std::vector<std::string> got;
  for (const auto& line : lines)
    got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"a\n", "b\n"}));

  // With a function, every line is read (and the file closed) before it is first called: emptying
  // the file then takes none of them away, though they are more than one read brings.
  std::string many;
  for (int i = 0; i < 20000; ++i)
    many += "line " + std::to_string(i) + "\n";
  write(at("later"), many);
  size_t called = 0;
  f.each_line([&](const std::string& line) {
    // The file is emptied at the first call only; `called` also gives the line number expected
    // next.
    if (called == 0) {
      ASSERT_EQ(::truncate(at("later").c_str(), 0), 0);
    }
    EXPECT_EQ(line, "line " + std::to_string(called) + "\n");
    ++called;
  });
  EXPECT_EQ(called, 20000u);
  ::unlink(at("later").c_str());
  // The loop has to run here, as the file is opened only when iteration starts.
  EXPECT_EQ(errno_of([&] {
              for (const auto& line : f.each_line())
                (void)line;
            }),
            ENOENT);
}

TEST_F(PathnameFiles, OpenClosesTheFileWhenTheBlockThrows) {
  write(at("f"), "data");
  int fd = -1;
  // The function never returns normally, so its result type is written out. The descriptor number
  // is copied to `fd`, because the File object is gone once open() has thrown.
  EXPECT_THROW(Pathname("f").open([&](Pathname::File& file) -> int {
    fd = file.descriptor();
    EXPECT_EQ(file.read(), "data");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  ASSERT_GE(fd, 0);
  // F_GETFD on a closed descriptor fails with EBADF. Nothing may be opened before this check,
  // since the system could hand out the same number again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);

  // With a block: the block's result, the file closed after it.
  fd = -1;
  const std::string read = Pathname("f").open([&](Pathname::File& file) {
    fd = file.descriptor();
    return file.read();
  });
  EXPECT_EQ(read, "data");
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  // Without one: an open file the caller holds.
  {
    // The block ends the life of the File, which closes it, so the appended text is there when the
    // file is read below.
    Pathname::File file = Pathname("f").open("a");
    EXPECT_TRUE(file.is_open());
    file.write("+more");
  }
  EXPECT_EQ(Pathname("f").read(), "data+more");
  Pathname("new").open("w", 0600, [](Pathname::File& file) { file.write("n"); });
  EXPECT_EQ(
      Pathname("new").stat().permissions(), 0600u & ~[] {
        // The mask can be read only by setting a new one, so it is set to 0 and put back at once.
        // The expected mode is 0600 without the bits the mask removes.
        const mode_t m = ::umask(0);
        ::umask(m);
        return static_cast<unsigned>(m);
      }());
  // sysopen gives a bare descriptor that no object owns, so the test closes it itself.
  const int raw = Pathname("f").sysopen(O_RDONLY);
  EXPECT_GE(raw, 0);
  ::close(raw);
  // An unknown mode is a wrong argument and not a system error, hence the other exception type.
  EXPECT_THROW(Pathname("f").open("q"), std::invalid_argument);
}

// ---- Names and the process ----

TEST_F(PathnameFiles, ExpandPath) {
  const std::string home = posix::home_folder();
  EXPECT_EQ(Pathname(".").expand_path("/").to_s(), "/");
  // Names are resolved by text alone: neither "a" nor "b" exists, and no error is raised. The
  // trailing separator is dropped.
  EXPECT_EQ(Pathname("a/../b/./c/").expand_path().to_s(), root_ + "/b/c");
  EXPECT_EQ(Pathname("x").expand_path("/base//dir/").to_s(), "/base/dir/x");
  // A relative base is itself taken from the current folder.
  EXPECT_EQ(Pathname("x").expand_path("rel").to_s(), root_ + "/rel/x");
  // Both sides go through expand_path, so a home folder written with extra separators still
  // compares equal.
  EXPECT_EQ(Pathname("~").expand_path().to_s(), Pathname(home).expand_path().to_s());
  EXPECT_EQ(Pathname("~/n.md").expand_path().to_s(), Pathname(home + "/n.md").expand_path().to_s());
  EXPECT_EQ(Pathname("~root/x").expand_path().to_s(),
            Pathname(*posix::home_folder_of("root") + "/x").expand_path().to_s());
  try {
    Pathname("~nosuchuser/x").expand_path();
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "user nosuchuser doesn't exist");
  }
  // This holds because `root_` was resolved in SetUp; the system reports the current folder
  // without links.
  EXPECT_EQ(Pathname::getwd().to_s(), root_);
  EXPECT_EQ(Pathname::pwd(), Pathname::getwd());
}

}  // namespace

}  // namespace pathname_files_tests
