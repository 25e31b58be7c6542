// The desktop around the application: file icons told from names and kinds (never by reading the
// file), file URIs for any name, and showing a file in the file manager over the session bus.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Workspace.h"
#include "tests/support/SessionBus.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
using Kind = pf::Workspace::FileIcon::Kind;

TEST(Workspace, FileIconsComeFromNameAndKind) {
  const std::string dir = radodora::testing::fixture_folder("icons");
  radodora::testing::write_file(dir + "/Note.md", "# Note\n");
  radodora::testing::write_file(dir + "/page.html", "<p>\n");
  ASSERT_EQ(::mkfifo((dir + "/pipe.md").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/Folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "/Folder").c_str(), (dir + "/to folder").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/Note.md").c_str(), (dir + "/alias.md").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/gone.md").c_str(), (dir + "/dangling.md").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socket_path = dir + "/sock.md";
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    const char* name;
    Kind kind;
    const char* first_name;
  };
  const std::vector<Case> cases = {
      {"Note.md", Kind::File, nullptr},      {"page.html", Kind::File, "text-html"},
      {"pipe.md", Kind::Special, "inode-fifo"}, {"sock.md", Kind::Special, "inode-socket"},
      {"Folder", Kind::Folder, "folder"},    {"to folder", Kind::Link, "folder"},
      {"alias.md", Kind::Link, nullptr},     {"dangling.md", Kind::Link, "emblem-symbolic-link"},
      {"missing.md", Kind::Missing, "text-x-generic"},
  };
  for (const auto& c : cases) {
    const auto icon = pf::Workspace::icon_for_file(dir + "/" + c.name);
    EXPECT_EQ(icon.kind, c.kind) << c.name;
    ASSERT_FALSE(icon.names.empty()) << c.name;
    if (c.first_name) {
      EXPECT_EQ(icon.names.front(), c.first_name) << c.name;
    }
  }
  ::close(sock);
}

// A program of the desktop started and watched: it answered when it ran and succeeded, not when
// it could not start or ended with a failure (a desktop with nothing to open it).
TEST(Workspace, AWatchedProgramAnswersOnlyWhenItSucceeds) {
  const std::string dir = radodora::testing::fixture_folder("programs");
  const std::string seen = dir + "/arguments";
  const std::string recorder = dir + "/record";
  radodora::testing::write_file(recorder, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen + "'\n");
  ::chmod(recorder.c_str(), 0755);
  struct Case {
    std::string program;
    bool answered;
  };
  for (const Case& c : {Case{"true", true}, Case{"false", false},
                        Case{dir + "/not a program", false}, Case{recorder, true}}) {
    SCOPED_TRACE(c.program);
    std::optional<bool> told;
    pf::Workspace::start_watched(c.program, {"a b", "$(x); 'y'"}, [&](bool a) { told = a; });
    ASSERT_TRUE(radodora::testing::run_until([&] { return told.has_value(); }, 30));
    EXPECT_EQ(*told, c.answered);
  }
  // The arguments arrive as they are: no shell read them.
  EXPECT_EQ(radodora::testing::read_file(seen), "a b|$(x); 'y'|");
}

TEST(Workspace, FileUrisCarryAnyNameExactly) {
  const std::vector<std::string> paths = {
      "/home/a/My Notes/#1 $(x); 100%.md", "/tmp/ä ö/日本.md", "/x/a+b=c&d?e", "/x/\x01\xff.md"};
  for (const auto& path : paths) {
    const std::string uri = pf::Workspace::file_uri(path);
    EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    EXPECT_EQ(uri.find_first_of(" #$();?&=+"), std::string::npos) << uri;
    // Decoded, it is the path byte for byte.
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(uri.substr(7)));
    EXPECT_EQ(decoded.toStdString(), path);
  }
  EXPECT_EQ(pf::Workspace::file_uri("/a b/c#d"), "file:///a%20b/c%23d");
}

TEST(Workspace, ShowingAFileReachesTheFileManagerAsOneUri) {
  radodora::testing::PrivateSessionBus bus;
  ASSERT_TRUE(bus.is_running()) << "dbus-daemon is needed (scripts/install-deps.sh)";
  ASSERT_TRUE(bus.serve_file_manager());
  const auto& uris = bus.file_manager().uris;

  const std::string dir = radodora::testing::fixture_folder("My Notes #1");
  const std::string path = dir + "/a b $(x);.md";
  radodora::testing::write_file(path, "# x\n");
  ASSERT_TRUE(pf::Workspace::select_file(path, ""));
  ASSERT_TRUE(radodora::testing::run_until([&] { return !uris.empty(); }, 10));
  ASSERT_EQ(uris.size(), 1u);
  EXPECT_EQ(uris[0], pf::Workspace::file_uri(path));
  EXPECT_EQ(QUrl(QString::fromStdString(uris[0])).toLocalFile().toStdString(), path);
  EXPECT_TRUE(radodora::testing::opened_urls().empty());

  // Without a file manager on the bus, the folder that holds the file is opened instead.
  bus.withdraw_file_manager();
  ASSERT_TRUE(pf::Workspace::select_file(path, ""));
  ASSERT_TRUE(
      radodora::testing::run_until([] { return !radodora::testing::opened_urls().empty(); }, 10));
  EXPECT_EQ(radodora::testing::opened_urls().back(), pf::Url::file_url(dir).absolute_string());
  EXPECT_EQ(uris.size(), 1u);
  EXPECT_FALSE(pf::Workspace::select_file("relative/path.md", ""));
}

}  // namespace
