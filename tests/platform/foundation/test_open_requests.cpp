#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/OpenRequests.h"
#include "platform/foundation/PrivateFolders.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
using Handover = pf::OpenRequests::Handover;
using radodora::testing::fixture_folder;
using radodora::testing::fixture_home;
using radodora::testing::run_until;

using radodora::testing::ScopedVariable;

std::string identifier() { return pf::Bundle::main().bundle_identifier().value_or("radodora"); }

// The private folder that stands in for the runtime folder under this temporary folder.
std::string own_folder_in(const std::string& tmp) {
  return tmp + "/" + identifier() + "-" + std::to_string(::getuid());
}

// The runtime folder the test main gives every test.
std::optional<std::string> runtime_home() { return fixture_folder("runtime"); }

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A socket left at the path by a process that ended without removing it.
void leave_stale_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  ASSERT_EQ(::listen(fd, 1), 0);
  ::close(fd);
}

// A listener for the library gets the path a second launch, on another thread, hands over.
void expect_a_hand_over_arrives(const std::string& library) {
  std::vector<std::string> received;
  ASSERT_TRUE(pf::OpenRequests::listen(library, [&](const auto& p) { received = p; }));
  auto sent = std::async(std::launch::async, [&] {
    return pf::OpenRequests::send_to_running(library, {"/tmp/handed.md"});
  });
  EXPECT_TRUE(run_until([&] { return !received.empty(); }, 10));
  EXPECT_EQ(sent.get(), Handover::Taken);
  pf::OpenRequests::stop();
}

TEST(OpenRequests, ASecondLaunchHandsItsPathsToTheFirstInOrder) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  const std::string tmp = fixture_folder("tmp");
  for (const bool runtime_folder : {true, false}) {
    SCOPED_TRACE(runtime_folder ? "in the runtime folder" : "without a runtime folder");
    ScopedVariable runtime("XDG_RUNTIME_DIR", runtime_folder ? runtime_home() : std::nullopt);
    ScopedVariable temporary("TMPDIR", tmp);
    // The runtime folder's socket first, and one in the folder every environment finds.
    const auto sockets = pf::OpenRequests::socket_paths(library);
    std::vector<std::string> folders;
    for (const auto& socket : sockets)
      folders.push_back(folder_of(socket));
    std::vector<std::string> expected{own_folder_in(tmp)};
    if (runtime_folder) expected.insert(expected.begin(), fixture_folder("runtime"));
    EXPECT_EQ(folders, expected);

    std::vector<std::vector<std::string>> received;
    ASSERT_TRUE(
        pf::OpenRequests::listen(library, [&](const auto& paths) { received.push_back(paths); }));
    const std::vector<std::string> paths{"/tmp/a b.md", "/tmp/$(x);#.md", "/tmp/ü.md"};
    auto sent = std::async(std::launch::async,
                           [&] { return pf::OpenRequests::send_to_running(library, paths); });
    ASSERT_TRUE(run_until([&] { return !received.empty(); }, 10));
    EXPECT_EQ(sent.get(), Handover::Taken);
    EXPECT_EQ(received.front(), paths);

    // An empty request (a plain second launch) still arrives.
    auto empty = std::async(std::launch::async,
                            [&] { return pf::OpenRequests::send_to_running(library, {}); });
    ASSERT_TRUE(run_until([&] { return received.size() == 2; }, 10));
    EXPECT_EQ(empty.get(), Handover::Taken);
    EXPECT_TRUE(received.back().empty());
    pf::OpenRequests::stop();
    for (const auto& socket : sockets)
      EXPECT_FALSE(QFile::exists(QString::fromStdString(socket))) << "removed: " << socket;
    EXPECT_EQ(pf::OpenRequests::send_to_running(library, {"/x.md"}), Handover::NoListener)
        << "nothing listens any more";
  }
}

TEST(OpenRequests, ARequestThatIsNotOursIsIgnored) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  int calls = 0;
  ASSERT_TRUE(pf::OpenRequests::listen(library, [&](const auto&) { ++calls; }));
  const auto path = pf::OpenRequests::socket_paths(library).front();
  for (const std::string& bytes :
       {std::string("hello"), std::string("radodora-open 1\nrelative.md\0", 28),
        std::string("radodora-open 1\n/unterminated")}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    char answer[8];
    bool closed = false;
    run_until([&] {
      const ssize_t n = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
      closed = n == 0;
      return n >= 0;
    });
    EXPECT_TRUE(closed) << "no answer for a request that is not ours";
    ::close(fd);
  }
  radodora::testing::run_for(0.1);
  EXPECT_EQ(calls, 0);
  pf::OpenRequests::stop();
}

// A launch that gave up waiting told its user the files were not opened: the running process,
// busy until then, does not open them afterwards.
TEST(OpenRequests, ARequestWhoseLaunchStoppedWaitingIsDropped) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  int calls = 0;
  ASSERT_TRUE(pf::OpenRequests::listen(library, [&](const auto&) { ++calls; }));
  radodora::testing::LogCapture log;
  // Sent from the listener's own thread, which cannot take it before the sender stops waiting.
  EXPECT_EQ(pf::OpenRequests::send_to_running(library, {"/tmp/late.md"}, 0.2), Handover::Failed);
  EXPECT_TRUE(run_until([&] { return log.contains("stopped waiting"); }));
  EXPECT_EQ(calls, 0);
  pf::OpenRequests::stop();
}

// Where the socket goes without a runtime folder of the user's own: a private folder of the
// temporary folder, made mode 0700, with an address that fits, however long the folders' paths.
// The system's temporary folder, where TMPDIR names none or one too long, is the test's own (the
// test main's), never the machine's shared one.
TEST(OpenRequests, WithoutAPrivateRuntimeFolderTheSocketIsInAPrivateFolderOfItsOwn) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  const std::string tmp = fixture_folder("tmp");
  const std::string system_tmp = pf::PrivateFolders::system_temporary_folder();
  ASSERT_EQ(system_tmp.rfind(fixture_home(), 0), 0u) << system_tmp << " is not the test's own";
  const std::string open_runtime = fixture_folder("open-runtime");
  ::chmod(open_runtime.c_str(), 0777);
  // Private folders whose paths leave no room for a socket's name in an address.
  const std::string long_folder = fixture_folder(std::string(100, 'x'));
  ::chmod(long_folder.c_str(), 0700);
  struct Case {
    const char* what;
    std::optional<std::string> runtime, tmpdir;
    std::string expected_base;
  };
  const Case cases[] = {
      {"no runtime folder", std::nullopt, tmp, tmp},
      {"a runtime folder that is not absolute", std::string("runtime"), tmp, tmp},
      {"a runtime folder others may enter", open_runtime, tmp, tmp},
      {"a runtime folder that is missing", tmp + "/missing", tmp, tmp},
      {"a runtime folder too long for an address", long_folder, tmp, tmp},
      {"no temporary folder named", std::nullopt, std::nullopt, system_tmp},
      {"a temporary folder too long for an address", std::nullopt, long_folder, system_tmp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedVariable temporary("TMPDIR", c.tmpdir);
    const auto sockets = pf::OpenRequests::socket_paths(library);
    ASSERT_EQ(sockets.size(), 1u);
    const std::string folder = own_folder_in(c.expected_base);
    EXPECT_EQ(folder_of(sockets.front()), folder);
    EXPECT_LT(sockets.front().size(), sizeof(sockaddr_un::sun_path));
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // The folder serves: a hand-over through it arrives.
    expect_a_hand_over_arrives(library);
  }
}

// A folder in the temporary folder that someone else made, or left open, could let another user
// stand in for the application: it is not used (nor changed), and without a runtime folder the
// hand-over fails, logged.
TEST(OpenRequests, AFallbackFolderThatIsNotPrivateIsRefused) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  const std::string tmp = fixture_folder("tmp");
  const std::string folder = own_folder_in(tmp);
  ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedVariable temporary("TMPDIR", tmp);
  struct Case {
    const char* what;
    std::function<bool()> make;
    const char* logged;
    bool superuser_only = false;
  };
  const std::string elsewhere = fixture_folder("private-elsewhere");
  ::chmod(elsewhere.c_str(), 0700);
  const Case cases[] = {
      {"open to others",
       [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0755) == 0; },
       "is open to other users"},
      {"a link to a private folder",
       [&] { return ::symlink(elsewhere.c_str(), folder.c_str()) == 0; }, "is not a folder"},
      {"a file",
       [&] {
         radodora::testing::write_file(folder, "");
         return true;
       },
       "is not a folder"},
      {"another user's",
       [&] {
         return ::mkdir(folder.c_str(), 0700) == 0 &&
                ::chown(folder.c_str(), 65534, 65534) == 0;
       },
       "belongs to another user", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(folder.c_str());
    ::rmdir(folder.c_str());
    if (c.superuser_only && ::getuid() != 0) continue;  // only the superuser can give it away
    ASSERT_TRUE(c.make());
    struct stat before;
    ASSERT_EQ(::lstat(folder.c_str(), &before), 0);
    radodora::testing::LogCapture log;
    EXPECT_TRUE(pf::OpenRequests::socket_paths(library).empty());
    EXPECT_FALSE(pf::OpenRequests::listen(library, [](const auto&) {}));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(log.contains("later launches cannot hand files over"));
    EXPECT_EQ(pf::OpenRequests::send_to_running(library, {"/tmp/x.md"}), Handover::Failed);
    {  // a runtime folder of the user's own still serves
      ScopedVariable with_runtime("XDG_RUNTIME_DIR", runtime_home());
      EXPECT_EQ(pf::OpenRequests::socket_paths(library).size(), 1u);
    }
    struct stat after;
    ASSERT_EQ(::lstat(folder.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  ::unlink(folder.c_str());
  ::rmdir(folder.c_str());
}

// Launches on two libraries never meet (two users' homes, two tests); two spellings of one
// library's path do.
TEST(OpenRequests, EachLibraryHasASocketOfItsOwn) {
  const std::string first = fixture_folder("one") + "/Collection.radodora";
  const std::string second = fixture_folder("two") + "/Collection.radodora";
  ASSERT_EQ(::symlink(fixture_folder("one").c_str(), (fixture_home() + "/link").c_str()), 0);
  EXPECT_NE(pf::OpenRequests::socket_paths(first), pf::OpenRequests::socket_paths(second));
  EXPECT_EQ(pf::OpenRequests::socket_paths(first),
            pf::OpenRequests::socket_paths(fixture_home() + "/./link/Collection.radodora"));
  int calls = 0;
  ASSERT_TRUE(pf::OpenRequests::listen(first, [&](const auto&) { ++calls; }));
  EXPECT_EQ(pf::OpenRequests::send_to_running(second, {"/tmp/x.md"}), Handover::NoListener);
  radodora::testing::run_for(0.1);
  EXPECT_EQ(calls, 0);
  pf::OpenRequests::stop();
}

// A process that was killed leaves its socket behind: the next first launch replaces it.
TEST(OpenRequests, ASocketLeftByAProcessThatEndedIsReplaced) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  for (const bool runtime_folder : {true, false}) {
    SCOPED_TRACE(runtime_folder ? "in the runtime folder" : "without a runtime folder");
    ScopedVariable runtime("XDG_RUNTIME_DIR", runtime_folder ? runtime_home() : std::nullopt);
    ScopedVariable temporary("TMPDIR", fixture_folder("tmp"));
    for (const std::string& socket : pf::OpenRequests::socket_paths(library))
      leave_stale_socket(socket);
    EXPECT_EQ(pf::OpenRequests::send_to_running(library, {"/tmp/x.md"}), Handover::NoListener);
    expect_a_hand_over_arrives(library);
  }
}

// A launch in a session (with a runtime folder) and one from su or a container (without) reach
// each other, whichever of them runs first.
TEST(OpenRequests, LaunchesWithAndWithoutARuntimeFolderMeet) {
  const std::string library = fixture_folder("share") + "/Collection.radodora";
  ScopedVariable temporary("TMPDIR", fixture_folder("tmp"));
  for (const bool first_has_runtime_folder : {true, false}) {
    SCOPED_TRACE(first_has_runtime_folder ? "the first in a session" : "the second in a session");
    std::vector<std::string> received;
    {
      ScopedVariable runtime("XDG_RUNTIME_DIR",
                             first_has_runtime_folder ? runtime_home() : std::nullopt);
      ASSERT_TRUE(pf::OpenRequests::listen(library, [&](const auto& p) { received = p; }));
    }
    ScopedVariable runtime("XDG_RUNTIME_DIR",
                           first_has_runtime_folder ? std::nullopt : runtime_home());
    auto sent = std::async(std::launch::async, [&] {
      return pf::OpenRequests::send_to_running(library, {"/tmp/handed.md"});
    });
    EXPECT_TRUE(run_until([&] { return !received.empty(); }, 10));
    EXPECT_EQ(sent.get(), Handover::Taken);
    pf::OpenRequests::stop();
  }
}

}  // namespace
