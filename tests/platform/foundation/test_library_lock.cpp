// The library's lock: one process per user and library wherever the lock can be had, launches at
// once and one after the other, through the lock-taking program that stands in for a launch.
#include <gtest/gtest.h>
#include <signal.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/LibraryLock.h"
#include "platform/foundation/PrivateFolders.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
namespace t = radodora::testing;
using State = pf::LibraryLock::State;
using t::ScopedVariable;

// A launch's claim, in a process of its own: started waiting, it takes the lock on `go` and holds
// it until `end`.
class Claimant {
 public:
  Claimant(const std::string& library, const std::map<QString, QString>& changed_env) {
    auto env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : changed_env) {
      if (value.isEmpty())
        env.remove(name);
      else
        env.insert(name, value);
    }
    process_.setProcessEnvironment(env);
    process_.start(QCoreApplication::applicationDirPath() + "/library_lock_holder",
                   {QString::fromStdString(library)});
  }
  ~Claimant() { end(); }
  Claimant(const Claimant&) = delete;
  Claimant& operator=(const Claimant&) = delete;

  bool started() { return process_.waitForStarted(10000); }
  void go() { process_.write("go\n"); }
  // Waits for the report: the state's word and the process id it names.
  bool read_report() {
    if (!t::run_until(
            [&] {
              process_.waitForReadyRead(20);
              out_ += process_.readAllStandardOutput();
              return out_.endsWith("end\n");
            },
            30))
      return false;
    const auto lines = QString::fromUtf8(out_).split('\n', Qt::SkipEmptyParts);
    const auto first = lines.front().split(' ');
    state = first.value(0).toStdString();
    pid = first.value(1).toLongLong();
    for (const QString& line : lines)
      if (line.startsWith("place ")) places.push_back(line.mid(6).toStdString());
    return true;
  }
  void end() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(10000);
  }
  long long process_id() const { return process_.processId(); }
  std::string listed() const {
    std::string text;
    for (const auto& p : places)
      text += p + "\n";
    return text;
  }
  bool holds_place_ending(const std::string& tail) const {
    return std::any_of(places.begin(), places.end(), [&](const std::string& p) {
      return p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
    });
  }
  bool holds_place_starting(const std::string& head) const {
    return std::any_of(places.begin(), places.end(),
                       [&](const std::string& p) { return p.rfind(head, 0) == 0; });
  }

  std::string state;
  long long pid = 0;
  std::vector<std::string> places;

 private:
  QProcess process_;
  QByteArray out_;
};

// A temporary folder whose private folder is open to others: it is refused, so a launch there
// has no fallback folder.
std::string temporary_folder_without_a_private_one() {
  const std::string tmp = t::fixture_folder("tmp-open");
  const std::string own =
      tmp + "/" + pf::PrivateFolders::identifier() + "-" + std::to_string(::getuid());
  QDir().mkpath(QString::fromStdString(own));
  ::chmod(own.c_str(), 0755);
  return tmp;
}

struct Environment {
  const char* what;
  std::map<QString, QString> env;
  bool runtime_folder;
};

// Wherever the lock beside the library cannot be had (a read-only data folder, a file system
// without flock, or without any lock), in a session, without a runtime folder and without any
// private folder: of launches started at once exactly one holds the library and the others learn
// which; one started while it holds is kept off; once it ends the next one holds it.
TEST(LibraryLock, OneProcessPerLibraryWhereverTheLockCanBeHad) {
  const std::string library = t::fixture_folder("share") + "/Collection.radodora";
  const std::string beside = library + ".lock";
  const Environment environments[] = {
      {"with a runtime folder", {}, true},
      {"without a runtime folder", {{"XDG_RUNTIME_DIR", ""}}, false},
      {"without any private folder",
       {{"XDG_RUNTIME_DIR", ""},
        {"TMPDIR", QString::fromStdString(temporary_folder_without_a_private_one())}},
       false},
  };
  struct Failure {
    const char* env;
    const char* beside_kinds;  // what is held beside the library; null: nothing
  };
  const Failure failures[] = {
      {"", "(flock+fcntl)"},
      {"open=EROFS", nullptr},
      {"open=EACCES", nullptr},
      {"flock=ENOLCK", "(fcntl)"},
      {"flock=EINVAL", "(fcntl)"},
      {"flock=EOPNOTSUPP", "(fcntl)"},
      {"flock=ENOLCK,fcntl=ENOLCK", nullptr},
      {"flock=EINVAL,fcntl=EOPNOTSUPP", nullptr},
  };
  const std::string arbiter = "@" + pf::LibraryLock::arbiter_name(library);
  for (const Environment& e : environments) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(e.what) + ", failing as \"" + f.env + "\"");
      auto env = e.env;
      env["RADODORA_TEST_LOCK_FAILURE"] = f.env;

      // At once.
      std::vector<std::unique_ptr<Claimant>> at_once;
      for (int i = 0; i < 4; ++i) {
        at_once.push_back(std::make_unique<Claimant>(library, env));
        ASSERT_TRUE(at_once.back()->started());
      }
      for (auto& c : at_once)
        c->go();
      for (auto& c : at_once)
        ASSERT_TRUE(c->read_report());
      const auto holders =
          std::count_if(at_once.begin(), at_once.end(), [](auto& c) { return c->state == "held"; });
      ASSERT_EQ(holders, 1);
      const Claimant& holder = **std::find_if(at_once.begin(), at_once.end(),
                                              [](auto& c) { return c->state == "held"; });
      EXPECT_EQ(holder.pid, holder.process_id());
      for (auto& c : at_once) {
        if (c.get() == &holder) continue;
        EXPECT_EQ(c->state, "held-by-another");
        // Unknown only to one that read the lock file before the holder wrote its id there.
        EXPECT_TRUE(c->pid == holder.pid || c->pid == 0) << c->pid;
      }
      if (f.beside_kinds)
        EXPECT_TRUE(holder.holds_place_ending(beside + " " + f.beside_kinds)) << holder.listed();
      else
        EXPECT_FALSE(holder.holds_place_starting(beside));
      EXPECT_EQ(holder.holds_place_starting(t::fixture_home() + "/runtime/"), e.runtime_folder);
      EXPECT_TRUE(holder.holds_place_ending(arbiter)) << "the socket's name, always";

      // One after the other.
      Claimant later(library, env);
      ASSERT_TRUE(later.started());
      later.go();
      ASSERT_TRUE(later.read_report());
      EXPECT_EQ(later.state, "held-by-another");
      EXPECT_EQ(later.pid, holder.pid);
      at_once.clear();
      Claimant next(library, env);
      ASSERT_TRUE(next.started());
      next.go();
      ASSERT_TRUE(next.read_report());
      EXPECT_EQ(next.state, "held") << "the holder ended";
    }
  }
}

// In one process: a second claim finds the first (by its lock files, or by the socket's name
// where no lock file can be had), and the ids are its own.
TEST(LibraryLock, ASecondClaimFindsTheFirstAndLettingGoFreesIt) {
  const std::string library = t::fixture_folder("share") + "/Collection.radodora";
  for (const char* failure : {"", "flock=EINVAL,fcntl=EINVAL"}) {
    SCOPED_TRACE(failure);
    ScopedVariable lock_failure("RADODORA_TEST_LOCK_FAILURE", failure);
    ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedVariable temporary("TMPDIR", temporary_folder_without_a_private_one());
    pf::LibraryLock first = pf::LibraryLock::take(library);
    ASSERT_EQ(first.state(), State::Held);
    const pf::LibraryLock second = pf::LibraryLock::take(library);
    EXPECT_EQ(second.state(), State::HeldByAnother);
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_TRUE(second.places().empty());
    first = pf::LibraryLock();
    EXPECT_TRUE(pf::LibraryLock::take(library).is_held());
  }
}

// The socket's name is the one place another user (or something that never answers) can take
// first: such a holder does not count. The lock files decide then; without any, the claim fails,
// and the caller must not open the library.
TEST(LibraryLock, ASocketNameTakenByAStrangerIsNoHolder) {
  const std::string library = t::fixture_folder("share") + "/Collection.radodora";
  const std::string name = pf::LibraryLock::arbiter_name(library);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

  struct Stranger {
    const char* what;
    const char* problem;
    bool superuser_only;
  };
  for (const Stranger& s : {Stranger{"bound, never listening", "does not answer", false},
                            Stranger{"another user's", "held by another user", true}}) {
    SCOPED_TRACE(s.what);
    if (s.superuser_only && ::getuid() != 0) continue;  // only the superuser can be another user
    const auto [stranger, bound] = t::fork_holder([&] {
      if (s.superuser_only && ::setuid(65534) != 0) return false;
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
             (!s.superuser_only || ::listen(fd, 4) == 0);
    });
    ASSERT_GT(stranger, 0);
    ASSERT_TRUE(bound);

    {
      t::LogCapture log;
      const pf::LibraryLock lock = pf::LibraryLock::take(library);
      EXPECT_EQ(lock.state(), State::Held);
      EXPECT_FALSE(lock.places().empty());
      for (const auto& place : lock.places())
        EXPECT_NE(place.front(), '@') << place;
      EXPECT_TRUE(std::any_of(lock.problems().begin(), lock.problems().end(),
                              [&](auto& p) { return p.find(s.problem) != std::string::npos; }));
      EXPECT_TRUE(log.contains(s.problem));
    }
    {
      ScopedVariable lock_failure("RADODORA_TEST_LOCK_FAILURE", "open=EROFS");
      ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
      ScopedVariable temporary("TMPDIR", temporary_folder_without_a_private_one());
      const pf::LibraryLock none = pf::LibraryLock::take(library);
      EXPECT_EQ(none.state(), State::Failed);
      EXPECT_TRUE(none.places().empty());
      EXPECT_GE(none.problems().size(), 4u) << "each place says why";
    }
    ::kill(stranger, SIGKILL);
    ASSERT_EQ(::waitpid(stranger, nullptr, 0), stranger);
  }
  // Gone with the stranger: the name serves again.
  EXPECT_TRUE(pf::LibraryLock::take(library).is_held());
}

}  // namespace
