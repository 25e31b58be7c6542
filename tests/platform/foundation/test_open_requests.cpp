#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "platform/foundation/OpenRequests.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
using radodora::testing::run_until;

TEST(OpenRequests, ASecondLaunchHandsItsPathsToTheFirstInOrder) {
  std::vector<std::vector<std::string>> received;
  ASSERT_TRUE(pf::OpenRequests::listen([&](const auto& paths) { received.push_back(paths); }));
  const std::vector<std::string> paths{"/tmp/a b.md", "/tmp/$(x);#.md", "/tmp/ü.md"};
  auto sent = std::async(std::launch::async, [&] { return pf::OpenRequests::send_to_running(paths); });
  ASSERT_TRUE(run_until([&] { return !received.empty(); }, 10));
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(received.front(), paths);

  // An empty request (a plain second launch) still arrives.
  auto empty = std::async(std::launch::async, [] { return pf::OpenRequests::send_to_running({}); });
  ASSERT_TRUE(run_until([&] { return received.size() == 2; }, 10));
  EXPECT_TRUE(empty.get());
  EXPECT_TRUE(received.back().empty());
  pf::OpenRequests::stop();
  EXPECT_FALSE(pf::OpenRequests::send_to_running({"/x.md"})) << "nothing listens any more";
}

TEST(OpenRequests, ARequestThatIsNotOursIsIgnored) {
  int calls = 0;
  ASSERT_TRUE(pf::OpenRequests::listen([&](const auto&) { ++calls; }));
  const auto path = *pf::OpenRequests::socket_path();
  for (const std::string& bytes : {std::string("hello"), std::string("radodora-open 1\nrelative.md\0", 28),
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

TEST(OpenRequests, ARuntimeFolderOthersMayEnterIsNotUsed) {
  const std::string dir = radodora::testing::fixture_folder("shared-runtime");
  ::chmod(dir.c_str(), 0777);
  const std::string old = std::getenv("XDG_RUNTIME_DIR");
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_FALSE(pf::OpenRequests::socket_path());
  EXPECT_FALSE(pf::OpenRequests::listen([](const auto&) {}));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(pf::OpenRequests::socket_path());
  setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
  EXPECT_TRUE(pf::OpenRequests::socket_path());
}

}  // namespace
