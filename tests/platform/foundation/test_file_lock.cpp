#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>

#include <string>

#include "platform/foundation/FileLock.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
using State = pf::FileLock::State;
using radodora::testing::fixture_folder;
using radodora::testing::read_file;

TEST(FileLock, OneHolderAtATimeAndTheOthersLearnWhich) {
  const std::string path = fixture_folder("library") + "/Collection.radodora.lock";
  {
    pf::FileLock held = pf::FileLock::take(path);
    ASSERT_EQ(held.state(), State::Held) << held.error();
    EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
    // Another open of the file, here or in another process, finds it held and by whom.
    const pf::FileLock again = pf::FileLock::take(path);
    EXPECT_EQ(again.state(), State::HeldByAnother);
    EXPECT_EQ(again.holder(), ::getpid());
    // A program the holder starts does not inherit the lock.
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    pf::FileLock moved = std::move(held);
    EXPECT_EQ(pf::FileLock::take(path).state(), State::HeldByAnother) << "moving keeps it held";
    moved = pf::FileLock();
    EXPECT_TRUE(pf::FileLock::take(path).is_held()) << "let go, though its child still runs";
    child.kill();
    child.waitForFinished();
  }
  EXPECT_TRUE(pf::FileLock::take(path).is_held());
}

// The kernel lets the lock go with the process, however it ends: nothing is left to clear.
TEST(FileLock, AKilledHolderLeavesNoLockBehind) {
  const std::string path = fixture_folder("library") + "/Collection.radodora.lock";
  const auto [holder, held] = radodora::testing::fork_holder([&] {
    static pf::FileLock lock;  // kept while the child waits
    lock = pf::FileLock::take(path);
    return lock.is_held();
  });
  ASSERT_GT(holder, 0);
  EXPECT_TRUE(held);
  const pf::FileLock taken = pf::FileLock::take(path);
  EXPECT_EQ(taken.state(), State::HeldByAnother);
  EXPECT_EQ(taken.holder(), holder);
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  const pf::FileLock after = pf::FileLock::take(path);
  EXPECT_TRUE(after.is_held());
  EXPECT_EQ(read_file(path), std::to_string(::getpid()) + "\n");
}

// Both kinds of lock the kernel offers are taken, each where the file system offers it: they do
// not see each other, so a process that gets only one kind (its flock refused, as a file system
// whose lock daemon went away refuses it) still finds the file held by one that got both, and the
// other way round. A file system that offers neither gives no lock, and says so.
TEST(FileLock, EitherKindOfLockKeepsTheOthersOff) {
  const std::string path = fixture_folder("library") + "/Collection.radodora.lock";
  struct Case {
    const char* what;
    pf::FileLock::Failure first, second;
    const char* kinds;
  };
  const Case cases[] = {
      {"both kinds, then fcntl only", {}, {0, ENOLCK, 0}, "flock+fcntl"},
      {"fcntl only, then both kinds", {0, EINVAL, 0}, {}, "fcntl"},
      {"flock only, then both kinds", {0, 0, EINVAL}, {}, "flock"},
      {"fcntl only, twice", {0, EOPNOTSUPP, 0}, {0, EOPNOTSUPP, 0}, "fcntl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pf::FileLock held = pf::FileLock::take(path, c.first);
    ASSERT_EQ(held.state(), State::Held) << held.error();
    EXPECT_EQ(held.kinds(), c.kinds);
    const pf::FileLock again = pf::FileLock::take(path, c.second);
    EXPECT_EQ(again.state(), State::HeldByAnother);
    EXPECT_EQ(again.holder(), ::getpid());
  }
  const pf::FileLock none = pf::FileLock::take(path, {0, ENOLCK, ENOLCK});
  EXPECT_EQ(none.state(), State::Failed);
  EXPECT_NE(none.error().find("no lock on this file system"), std::string::npos) << none.error();
  const pf::FileLock read_only = pf::FileLock::take(path, {EROFS, 0, 0});
  EXPECT_EQ(read_only.state(), State::Failed);
  EXPECT_NE(read_only.error().find("Read-only file system"), std::string::npos)
      << read_only.error();
  EXPECT_TRUE(pf::FileLock::take(path).is_held()) << "none of them held anything";
}

TEST(FileLock, ALockThatCannotBeMadeSaysWhy) {
  const std::string path = fixture_folder("library") + "/missing/Collection.radodora.lock";
  const pf::FileLock lock = pf::FileLock::take(path);
  EXPECT_EQ(lock.state(), State::Failed);
  EXPECT_NE(lock.error().find(path), std::string::npos) << lock.error();
  EXPECT_NE(lock.error().find("No such file"), std::string::npos) << lock.error();
}

}  // namespace
