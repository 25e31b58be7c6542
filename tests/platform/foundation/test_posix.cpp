// The POSIX wrappers: their errors, line reading, open modes, the permission test by mode bits, and
// the tree removal that never follows links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Posix.h"
#include "tests/support/Support.h"

namespace posix = platform::foundation::posix;

namespace {

// Tests call this again for every path they build, so it has to give the same folder each time
// within a test and leave what was already written there.
std::string folder() {
  return radodora::testing::fixture_folder("posix");
}

// Every call writes the same file anew and reads it to the end, so one call's bytes must not
// linger into the next.
std::vector<std::string> lines_of(const std::string& bytes, const posix::LineOptions& options) {
  const std::string path = folder() + "/lines";
  radodora::testing::write_file(path, bytes);
  posix::File file = posix::File::open(path);
  std::vector<std::string> lines;
  // The loop ends on an empty optional, not on an empty string; a blank line arrives as "\n".
  while (auto line = file.read_line(options))
    lines.push_back(*line);
  return lines;
}

TEST(Posix, ErrorsNameTheCallThePathsAndTheErrno) {
  try {
    posix::stat(folder() + "/missing");
    // Reached only if nothing was thrown; without it a call that wrongly succeeded would pass
    // unnoticed.
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(e.call(), "stat");
    EXPECT_EQ(e.path(), folder() + "/missing");
    EXPECT_EQ(std::string(e.what()), "stat " + folder() + "/missing: No such file or directory");
  }
  try {
    posix::rename(folder() + "/a", folder() + "/b");
    FAIL();
  } catch (const std::system_error& e) {
    // A call on two paths names both in brackets, where a call on one path names it bare.
    EXPECT_EQ(std::string(e.what()),
              "rename (" + folder() + "/a, " + folder() + "/b): No such file or directory");
  }
  // The "if_any" form turns a missing file into an empty optional, while plain stat throws for the
  // same path.
  EXPECT_FALSE(posix::stat_if_any(folder() + "/missing").has_value());
  EXPECT_TRUE(posix::stat_if_any(folder()).has_value());
}

TEST(Posix, LineReading) {
  using Lines = std::vector<std::string>;
  using O = posix::LineOptions;
  // Lines keep their separator, and a last line without one is returned as it stands.
  EXPECT_EQ(lines_of("a\nb\n\nc", O{}), (Lines{"a\n", "b\n", "\n", "c"}));
  EXPECT_EQ(lines_of("", O{}), Lines{});
  EXPECT_EQ(lines_of("a--b--", O{"--", std::nullopt}), (Lines{"a--", "b--"}));
  // With no separator the whole file is one line.
  EXPECT_EQ(lines_of("a\nb", O{std::nullopt, std::nullopt}), (Lines{"a\nb"}));
  // An empty separator reads by paragraphs: leading newlines are dropped, and the four after the
  // second "p1" come back as two.
  EXPECT_EQ(lines_of("\n\np1\np1\n\n\n\np2\n", O{"", std::nullopt}), (Lines{"p1\np1\n\n", "p2\n"}));
  // The limit counts bytes and a line ends at whichever comes first: "abcdef\n" splits after four,
  // and the rest stops at its newline.
  EXPECT_EQ(lines_of("abcdef\ngh\n", O{"\n", 4}), (Lines{"abcd", "ef\n", "gh\n"}));
  // A limit never cuts a character in two: "é" and "€" are completed.
  EXPECT_EQ(lines_of("a\xc3\xa9z", O{"\n", 2}), (Lines{"a\xc3\xa9", "z"}));
  // Each of these characters takes three bytes, so a limit of two falls inside it and the read
  // runs on to the third.
  EXPECT_EQ(lines_of("\xe2\x82\xac\xe2\x82\xac", O{"\n", 2}),
            (Lines{"\xe2\x82\xac", "\xe2\x82\xac"}));
  // A separator that a chunk boundary cuts is still found.
  const std::string big = std::string(65535, 'x') + "<>" + "tail";
  // The "<" is byte 65536 and the ">" the one after, so a reader taking 65536 bytes at a time sees
  // them in different chunks.
  EXPECT_EQ(lines_of(big, O{"<>", std::nullopt}), (Lines{std::string(65535, 'x') + "<>", "tail"}));
  EXPECT_THROW(lines_of("a", O{"\n", 0}), std::invalid_argument);
}

TEST(Posix, LineRangeOpensWhenIterated) {
  const std::string path = folder() + "/later";
  // The file does not exist yet, so building the range must not open it.
  posix::LineRange range(path, {});
  radodora::testing::write_file(path, "1\n2\n");
  std::vector<std::string> got;
  for (const auto& line : range)
    got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"1\n", "2\n"}));
  ::unlink(path.c_str());
  // Each begin() opens the path again, so once the file is unlinked a second pass fails rather
  // than reusing the first descriptor.
  EXPECT_THROW(range.begin(), posix::PathError);
}

TEST(Posix, OpenModes) {
  struct Case {
    const char* mode;
    int flags;
  };
  const std::vector<Case> cases = {
      {"r", O_RDONLY},
      {"rb", O_RDONLY},
      {"r+", O_RDWR},
      {"w", O_WRONLY | O_CREAT | O_TRUNC},
      {"w+", O_RDWR | O_CREAT | O_TRUNC},
      {"wx", O_WRONLY | O_CREAT | O_TRUNC | O_EXCL},
      {"a", O_WRONLY | O_CREAT | O_APPEND},
      {"a+", O_RDWR | O_CREAT | O_APPEND},
      {"r:UTF-8", O_RDONLY},
      {"re", O_RDONLY | O_CLOEXEC},
  };
  // The flags must be equal, not merely contained, so an extra bit such as O_CLOEXEC on a plain
  // "r" would fail.
  for (const auto& c : cases)
    EXPECT_EQ(posix::open_flags(c.mode), c.flags) << c.mode;
  // An "x" goes with "w" but not with "r", and a repeated "+" or a second base letter is refused.
  for (const char* bad : {"", "q", "r++", "rx", "rw"})
    EXPECT_THROW(posix::open_flags(bad), std::invalid_argument) << bad;
  // Whatever the mode, the descriptor is not handed to other programs.
  const int fd = posix::open(folder() + "/f", "w");
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(fd);
}

TEST(Posix, FileAndFolderCloseWhenTheyGo) {
  radodora::testing::write_file(folder() + "/f", "x");
  // Held outside the block as a bare number, so the descriptor can still be probed after its owner
  // is gone.
  int fd;
  {
    posix::File file = posix::File::open(folder() + "/f");
    fd = file.descriptor();
    posix::File moved = std::move(file);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(::fcntl(fd, F_GETFD) >= 0, true);
  }
  // This has to come before the Folder below is opened, because the system hands out the lowest
  // free number and could give this one out again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  posix::Folder f(folder());
  std::vector<std::string> names;
  while (auto n = f.read())
    names.push_back(*n);
  EXPECT_NE(std::find(names.begin(), names.end(), "."), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "f"), names.end());
  f.close();
  // Reading after close throws; an empty optional would look like the normal end of the listing.
  EXPECT_THROW(f.read(), posix::PathError);
}

TEST(Posix, PermissionsByModeBits) {
  posix::Credentials user{1000, 100, 100, {20, 30}};
  posix::Credentials root{0, 0, 0, {}};
  using A = posix::Access;
  struct Case {
    uint32_t mode, owner, group;
    const posix::Credentials* who;
    A what;
    bool allowed;
  };
  // Just one octal digit decides for an ordinary user. For 0407 with group 30, a supplementary
  // group of this user, the group digit 0 refuses the read although the others' digit is 7.
  const std::vector<Case> cases = {
      // The owner is judged by the owner's bits alone, even when others may do more.
      {0600, 1000, 100, &user, A::Read, true},
      {0600, 1000, 100, &user, A::Write, true},
      {0600, 1000, 100, &user, A::Execute, false},
      {0077, 1000, 100, &user, A::Read, false},
      // A member of the group (real, effective or supplementary) by the group's bits.
      {0040, 1, 100, &user, A::Read, true},
      {0040, 1, 30, &user, A::Read, true},
      {0407, 1, 30, &user, A::Read, false},
      {0010, 1, 20, &user, A::Execute, true},
      // Anyone else by the others' bits.
      {0004, 1, 1, &user, A::Read, true},
      {0774, 1, 1, &user, A::Write, false},
      {0001, 1, 1, &user, A::Execute, true},
      // The superuser reads and writes anything, and executes when some execute bit is set.
      {0000, 1, 1, &root, A::Read, true},
      {0000, 1, 1, &root, A::Write, true},
      {0000, 1, 1, &root, A::Execute, false},
      {0644, 0, 0, &root, A::Execute, false},
      {0001, 1, 1, &root, A::Execute, true},
      {0010, 1, 1, &root, A::Execute, true},
      {0100, 1, 1, &root, A::Execute, true},
  };
  // Only numbers are passed in, so the superuser's rows can be tested from any account.
  for (const auto& c : cases)
    EXPECT_EQ(posix::permits(c.mode, c.owner, c.group, *c.who, c.what), c.allowed)
        << std::oct << c.mode << " owner " << std::dec << c.owner << " group " << c.group
        << " user " << c.who->effective_user << " access " << static_cast<int>(c.what);
}

TEST(Posix, RemoveTreeNeverFollowsLinks) {
  const std::string base = folder();
  ASSERT_EQ(::mkdir((base + "/outside").c_str(), 0777), 0);
  radodora::testing::write_file(base + "/outside/keep", "k");
  ASSERT_EQ(::mkdir((base + "/t").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((base + "/t/d").c_str(), 0777), 0);
  // The link sits a level below the folder being removed, so the check covers the descent and not
  // just the top.
  ASSERT_EQ(::symlink((base + "/outside").c_str(), (base + "/t/d/out").c_str()), 0);
  radodora::testing::write_file(base + "/t/d/f", "x");
  posix::remove_tree(base + "/t");
  // lstat does not follow links, so this asks about the name itself.
  EXPECT_FALSE(posix::lstat_if_any(base + "/t").has_value());
  EXPECT_EQ(radodora::testing::read_file(base + "/outside/keep"), "k");
}

TEST(Posix, MakePath) {
  const std::string base = folder();
  posix::make_path(base + "/m/n//o/");
  EXPECT_TRUE(posix::stat(base + "/m/n/o").is_folder());
  radodora::testing::write_file(base + "/file", "");
  try {
    // The last component exists but is a file, which must be reported as EEXIST and not taken for
    // a folder already made.
    posix::make_path(base + "/file");
    FAIL();
  } catch (const posix::PathError& e) {
    EXPECT_EQ(e.error_number(), EEXIST);
  }
}

}  // namespace
