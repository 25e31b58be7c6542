#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <QDir>

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/foundation/Bookmark.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileReference.h"
#include "platform/foundation/FileWriter.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::FileOperations;

namespace {
std::string read(const std::string& path) {
  return radodora::testing::read_file(path);
}
void write(const std::string& path, const std::string& text) {
  radodora::testing::write_file(path, text);
}
ino_t inode(const std::string& path) {
  return radodora::testing::inode_of(path);
}
std::string folder(const std::string& name = "files") {
  return radodora::testing::fixture_folder(name);
}
}  // namespace

TEST(FileOperations, MoveNeverReplacesAndLeavesBothFilesIntact) {
  const std::string a = folder() + "/a.md", b = folder() + "/b.md";
  write(a, "first");
  write(b, "second");
  auto r = FileOperations::move(a, b);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("File exists"), std::string::npos) << r.error;
  EXPECT_EQ(read(a), "first");
  EXPECT_EQ(read(b), "second");

  // Folders alike, and a rename onto its own path changes nothing.
  const std::string d1 = folder("d1"), d2 = folder("d2");
  EXPECT_FALSE(FileOperations::move(d1, d2).ok);
  EXPECT_TRUE(FileOperations::move(a, a).ok);
  EXPECT_EQ(read(a), "first");

  // A free name is taken, the inode travels with the file, and both ends are own changes.
  const ino_t ino = inode(a);
  const std::string c = folder() + "/c.md";
  pf::OwnWrites::forget_all();
  ASSERT_TRUE(FileOperations::move(a, c).ok);
  EXPECT_EQ(inode(c), ino);
  EXPECT_FALSE(FileOperations::item_exists(a));
  EXPECT_TRUE(pf::OwnWrites::is_own_write(a, 60));
  EXPECT_TRUE(pf::OwnWrites::is_own_write(c, 60));
  EXPECT_TRUE(pf::OwnWrites::last_write_time(c).has_value());
}

// A move the system refuses says which refusal it was, so callers can put it in their own words;
// the limit on a name is the file system's.
TEST(FileOperations, ARefusedMoveCarriesTheSystemsReason) {
  const std::string dir = folder("long");
  const std::string a = dir + "/a.md";
  write(a, "kept");
  const size_t most = FileOperations::longest_file_name(dir);
  EXPECT_EQ(most, 255u);
  auto r = FileOperations::move(a, dir + "/" + std::string(most + 1, 'x'));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error_number, ENAMETOOLONG);
  EXPECT_EQ(read(a), "kept");
  write(dir + "/b.md", "other");
  EXPECT_EQ(FileOperations::move(a, dir + "/b.md").error_number, EEXIST);
  EXPECT_TRUE(FileOperations::move(a, dir + "/" + std::string(most, 'y')).ok);
  EXPECT_EQ(FileOperations::longest_file_name(dir + "/no such folder"), 255u);
}

TEST(FileOperations, MoveAcrossDevicesCopiesThenRemovesWithoutReplacing) {
  char tmpl[] = "/dev/shm/radodora-move-XXXXXX";
  if (::access("/dev/shm", W_OK) != 0 || !::mkdtemp(tmpl)) GTEST_SKIP() << "no /dev/shm";
  const std::string other(tmpl);
  const std::string src = folder("tree");
  write(src + "/n.md", "note");
  ASSERT_EQ(::symlink("n.md", (src + "/link.md").c_str()), 0);
  ASSERT_TRUE(FileOperations::move(src, other + "/tree").ok);
  EXPECT_EQ(read(other + "/tree/n.md"), "note");
  EXPECT_EQ(FileOperations::link_target(other + "/tree/link.md"), "n.md");
  EXPECT_FALSE(FileOperations::item_exists(src));

  write(folder("back") + "/n.md", "keep me");
  EXPECT_FALSE(FileOperations::move(other + "/tree/n.md", folder("back") + "/n.md").ok);
  EXPECT_EQ(read(folder("back") + "/n.md"), "keep me");
  EXPECT_EQ(read(other + "/tree/n.md"), "note");
  FileOperations::remove(other);
}

TEST(FileOperations, CopyNeverReplacesAndLeavesNothingHalfDone) {
  const std::string src = folder("src");
  write(src + "/a.md", "alpha");
  QDir().mkpath(QString::fromStdString(src + "/sub"));
  write(src + "/sub/b.md", "beta");
  ::chmod((src + "/a.md").c_str(), 0640);

  const std::string dst = folder() + "/copy";
  ASSERT_TRUE(FileOperations::copy(src, dst).ok);
  EXPECT_EQ(read(dst + "/sub/b.md"), "beta");
  struct stat st;
  ASSERT_EQ(::stat((dst + "/a.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(inode(dst + "/a.md"), inode(src + "/a.md"));

  write(folder() + "/taken.md", "taken");
  EXPECT_FALSE(FileOperations::copy(src + "/a.md", folder() + "/taken.md").ok);
  EXPECT_EQ(read(folder() + "/taken.md"), "taken");

  // A folder holding something that cannot be copied (a fifo): the partial copy is removed.
  ASSERT_EQ(::mkfifo((src + "/sub/pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileOperations::copy(src, folder() + "/copy2").ok);
  EXPECT_FALSE(FileOperations::item_exists(folder() + "/copy2"));
}

TEST(FileOperations, MakeFoldersAndRemove) {
  const std::string deep = folder() + "/x/y/z";
  EXPECT_TRUE(FileOperations::make_folders(deep).ok);
  EXPECT_TRUE(FileOperations::make_folders(deep).ok);
  EXPECT_TRUE(FileOperations::is_folder(deep));
  write(folder() + "/plain", "");
  EXPECT_FALSE(FileOperations::make_folders(folder() + "/plain").ok);
  EXPECT_FALSE(FileOperations::make_folders(folder() + "/plain/below").ok);

  // Removing a folder removes links inside it, never what they point to.
  write(folder("outside") + "/keep.md", "keep");
  ASSERT_EQ(::symlink(folder("outside").c_str(), (deep + "/link").c_str()), 0);
  EXPECT_TRUE(FileOperations::remove(folder() + "/x").ok);
  EXPECT_FALSE(FileOperations::item_exists(folder() + "/x"));
  EXPECT_EQ(read(folder("outside") + "/keep.md"), "keep");
  EXPECT_FALSE(FileOperations::remove(folder() + "/x").ok);
}

TEST(FileOperations, ReadTellsMissingFromFailed) {
  write(folder() + "/n.md", "text");
  const struct {
    std::string path;
    pf::FileRead::Status status;
  } cases[] = {
      {folder() + "/n.md", pf::FileRead::Status::Ok},
      {folder() + "/none.md", pf::FileRead::Status::Missing},
      {folder(), pf::FileRead::Status::Failed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileOperations::read(c.path).status, c.status) << c.path;
  EXPECT_EQ(FileOperations::read(folder() + "/n.md").bytes, "text");
  write(folder() + "/empty.md", "");
  const auto empty = FileOperations::read(folder() + "/empty.md");
  EXPECT_EQ(empty.status, pf::FileRead::Status::Ok);
  EXPECT_EQ(empty.bytes, "");
  // A file is read whole whatever its size, and one whose size says nothing (the system's own
  // files say 0) is read to its end.
  std::string large;
  for (int i = 0; large.size() < 300000; ++i)
    large += "line " + std::to_string(i) + "\n";
  write(folder() + "/large.md", large);
  EXPECT_EQ(FileOperations::read(folder() + "/large.md").bytes, large);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(cmdline.empty());
  EXPECT_EQ(FileOperations::read("/proc/self/cmdline").bytes, cmdline);
}

TEST(FileOperations, ReadTellsAFileItMayNotRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may read every file";
  write(folder() + "/secret.md", "text");
  ASSERT_EQ(::chmod((folder() + "/secret.md").c_str(), 0), 0);
  const auto r = FileOperations::read(folder() + "/secret.md");
  EXPECT_EQ(r.status, pf::FileRead::Status::NotReadable);
  EXPECT_EQ(r.error_number, EACCES);
  EXPECT_TRUE(r.bytes.empty());
}

TEST(FileOperations, TrashKeepsTheOldPathInItsInfo) {
  const std::string note = folder() + "/Old Note.md";
  write(note, "bye");
  std::string in_trash;
  ASSERT_TRUE(FileOperations::move_to_trash(note, &in_trash).ok);
  EXPECT_FALSE(FileOperations::item_exists(note));
  EXPECT_EQ(read(in_trash), "bye");
  const std::string trash = radodora::testing::fixture_home() + "/.local/share/Trash";
  const std::string name = in_trash.substr(in_trash.rfind('/') + 1);
  const std::string info = read(trash + "/info/" + name + ".trashinfo");
  // The old path, percent-escaped or as it stands.
  EXPECT_TRUE(info.find("Path=" + folder() + "/Old%20Note.md\n") != std::string::npos ||
              info.find("Path=" + folder() + "/Old Note.md\n") != std::string::npos)
      << info;
  EXPECT_FALSE(FileOperations::move_to_trash(note).ok);
}

TEST(Bookmarks, ResolveAfterARenameInTheSameParentAndReportTheOldPathWhenGone) {
  const std::string source = folder("library") + "/Projects";
  QDir().mkpath(QString::fromStdString(source));
  std::string error;
  auto data = pf::Bookmark::create(source, &error);
  ASSERT_TRUE(data.has_value()) << error;

  auto r = pf::Bookmark::resolve(*data);
  EXPECT_EQ(r.path, source);
  EXPECT_FALSE(r.is_stale);

  const std::string renamed = folder("library") + "/Projects 2021";
  ASSERT_TRUE(FileOperations::move(source, renamed).ok);
  r = pf::Bookmark::resolve(*data);
  EXPECT_EQ(r.path, renamed);
  EXPECT_TRUE(r.is_stale);
  EXPECT_EQ(r.recorded_path, source);

  ASSERT_TRUE(FileOperations::remove(renamed).ok);
  r = pf::Bookmark::resolve(*data);
  EXPECT_FALSE(r.path.has_value());
  EXPECT_EQ(r.recorded_path, source);
  EXPECT_FALSE(r.error.empty());

  // A folder made anew under the old name is answered, but stale.
  QDir().mkpath(QString::fromStdString(source));
  r = pf::Bookmark::resolve(*data);
  EXPECT_EQ(r.path, source);
  EXPECT_TRUE(r.is_stale);
}

TEST(Bookmarks, DataThatIsNotOursAndItemsThatDoNotExist) {
  EXPECT_FALSE(pf::Bookmark::create(folder() + "/missing").has_value());
  for (const std::string& bytes :
       {std::string(), std::string("book"), std::string("RADODORA-BOOKMARK 1\n{")}) {
    auto r = pf::Bookmark::resolve(pf::Data(bytes));
    EXPECT_FALSE(r.path.has_value());
    EXPECT_FALSE(r.recorded_path.has_value());
  }
  EXPECT_TRUE(pf::Bookmark::start_access(folder()));
  EXPECT_FALSE(pf::Bookmark::start_access(folder() + "/missing"));
}

// A scan's single examination of each entry tells what the path-by-path calls tell: the kind
// (a link by what it leads to), the folder's identity (a link's is its target's), and the file
// reference of the entry itself; a dangling link is a link and no folder; a folder that is not
// there gives nothing.
TEST(FileOperations, ExamineFolderAgreesWithThePathByPathCalls) {
  const std::string dir = folder("examine");
  write(dir + "/note.md", "x");
  ASSERT_TRUE(FileOperations::make_folders(dir + "/Sub"));
  ASSERT_EQ(::symlink((dir + "/Sub").c_str(), (dir + "/to-sub").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/note.md").c_str(), (dir + "/to-note.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/gone").c_str(), (dir + "/dangling.md").c_str()), 0);

  const auto entries = FileOperations::examine_folder(dir);
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& e : *entries) {
    names.push_back(e.name);
    const std::string path = dir + "/" + e.name;
    SCOPED_TRACE(path);
    EXPECT_EQ(e.is_folder, FileOperations::is_folder(path));
    EXPECT_EQ(e.is_symbolic_link, FileOperations::is_symbolic_link(path));
    ASSERT_TRUE(e.reference);
    EXPECT_EQ(e.reference->recorded_path(), path);
    EXPECT_TRUE(*e.reference == *pf::FileReference::of(path));
    EXPECT_EQ(e.reference->path(), path);
    if (e.is_folder) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(e.folder_device, st.st_dev);
      EXPECT_EQ(e.folder_inode, st.st_ino);
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Sub", "dangling.md", "note.md", "to-note.md", "to-sub"}));
  EXPECT_FALSE(FileOperations::examine_folder(dir + "/missing"));
  EXPECT_FALSE(FileOperations::examine_folder(dir + "/note.md"));
}

namespace {

// Binds a socket at the path when the path fits a socket address; answers the descriptor or -1.
int bind_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Only regular files are read: a fifo (which would wait for a writer), a socket or a device, and
// links to them, fail at once without being read; a path deeper than the system takes in one call
// is read like any other.
TEST(FileOperations, ReadTakesOnlyRegularFilesAndNeverWaits) {
  const std::string dir = folder("special");
  write(dir + "/n.md", "text");
  ASSERT_EQ(::mkfifo((dir + "/fifo.md").c_str(), 0644), 0);
  ASSERT_EQ(::symlink((dir + "/fifo.md").c_str(), (dir + "/to-fifo.md").c_str()), 0);
  std::vector<std::string> refused{dir + "/fifo.md", dir + "/to-fifo.md", "/dev/null"};
  const int socket = bind_socket(dir + "/socket.md");
  if (socket >= 0) refused.push_back(dir + "/socket.md");
  for (const auto& path : refused) {
    auto read = std::async(std::launch::async, [path] { return FileOperations::read(path); });
    if (read.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "reading " << path << " waits";
      ::close(::open((dir + "/fifo.md").c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto r = read.get();
    EXPECT_EQ(r.status, pf::FileRead::Status::Failed) << path;
    EXPECT_EQ(r.error_number, EINVAL) << path;
    EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
  }
  if (socket >= 0) ::close(socket);

  const radodora::testing::DeepFile file(dir, 4900, "n.md", "deep");
  const std::string deep = file.folder();
  const auto r = FileOperations::read(deep + "/n.md");
  EXPECT_EQ(r.status, pf::FileRead::Status::Ok) << r.error;
  EXPECT_EQ(r.bytes, "deep");
  EXPECT_EQ(FileOperations::read(deep + "/none.md").status, pf::FileRead::Status::Missing);
  EXPECT_TRUE(FileOperations::item_exists(deep + "/n.md"));
  EXPECT_TRUE(FileOperations::is_regular_file(deep + "/n.md"));
  EXPECT_TRUE(FileOperations::is_folder(deep));
  EXPECT_FALSE(FileOperations::exists(deep + "/none.md"));
}

// Each entry tells its kind by what it leads to: regular files, folders, special files (fifos,
// sockets, devices) and links that lead nowhere, which are none of them. A folder too deep for
// one call is examined like any other, and gives its own identity.
TEST(FileOperations, ExamineFolderTellsKindsAndReachesDeepFolders) {
  const std::string dir = folder("kinds");
  write(dir + "/n.md", "x");
  ASSERT_EQ(::mkfifo((dir + "/fifo.md").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir + "/device.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/n.md").c_str(), (dir + "/to-n.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/none").c_str(), (dir + "/dangling.md").c_str()), 0);
  ASSERT_TRUE(FileOperations::make_folders(dir + "/Sub").ok);
  struct Kind {
    bool folder, regular, special;
    bool operator==(const Kind& o) const {
      return folder == o.folder && regular == o.regular && special == o.special;
    }
  };
  const std::map<std::string, Kind> expected{
      {"n.md", {false, true, false}},         {"fifo.md", {false, false, true}},
      {"device.md", {false, false, true}},    {"to-n.md", {false, true, false}},
      {"dangling.md", {false, false, false}}, {"Sub", {true, false, false}},
  };
  pf::FileOperations::FolderIdentity identity;
  const auto entries = FileOperations::examine_folder(dir, &identity);
  ASSERT_TRUE(entries);
  std::map<std::string, Kind> found;
  for (const auto& e : *entries)
    found[e.name] = Kind{e.is_folder, e.is_regular_file, e.is_special};
  EXPECT_TRUE(found == expected);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(identity.device, st.st_dev);
  EXPECT_EQ(identity.inode, st.st_ino);

  const radodora::testing::DeepFile file(dir, 4900, "n.md", "deep");
  const std::string deep = file.folder();
  const auto inside = FileOperations::examine_folder(deep, &identity);
  ASSERT_TRUE(inside);
  ASSERT_EQ(inside->size(), 1u);
  EXPECT_EQ((*inside)[0].name, "n.md");
  EXPECT_TRUE((*inside)[0].is_regular_file);
  ASSERT_TRUE((*inside)[0].reference);
  EXPECT_EQ((*inside)[0].reference->recorded_path(), deep + "/n.md");
}
