#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <fstream>
#include <random>
#include <set>

#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::FileWriter;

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
std::string folder() {
  return radodora::testing::fixture_folder("notes");
}
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : QDir(QString::fromStdString(dir))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    out.push_back(e.toStdString());
  return out;
}
}  // namespace

TEST(AtomicWrite, ReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile) {
  const std::string path = folder() + "/settings.json";
  write(path, "old");
  ::chmod(path.c_str(), 0640);
  const ino_t before = inode(path);
  ASSERT_TRUE(FileWriter::write_atomically(path, "new contents"));
  EXPECT_EQ(read(path), "new contents");
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(inode(path), before);  // replaced, not rewritten
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"settings.json"});
  EXPECT_TRUE(pf::OwnWrites::is_own_write(path, 5));
  EXPECT_FALSE(pf::OwnWrites::is_own_write(folder() + "/other", 5));
}

TEST(AtomicWrite, FollowsALinkAndKeepsIt) {
  const std::string target = folder() + "/real.css";
  const std::string link = folder() + "/link.css";
  write(target, "a");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(FileWriter::write_atomically(link, "b"));
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read(target), "b");
}

TEST(AtomicWrite, FailuresAreReportedAndChangeNothing) {
  EXPECT_FALSE(FileWriter::write_atomically(folder(), "x"));                        // a folder
  EXPECT_FALSE(FileWriter::write_atomically(folder() + "/missing/dir/file", "x"));  // no folder
  const std::string dangling = folder() + "/dangling";
  ::symlink((folder() + "/nowhere").c_str(), dangling.c_str());
  auto r = FileWriter::write_atomically(dangling, "x");
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.error.empty());
}

TEST(NoteSave, KeepsTheInodeAndWritesThroughLinks) {
  const std::string note = folder() + "/Note.md";
  write(note, "old text that is longer than the new one\r\n");
  const ino_t before = inode(note);
  ASSERT_TRUE(FileWriter::save_note_in_place(note, "new\r\n"));
  EXPECT_EQ(read(note), "new\r\n");
  EXPECT_EQ(inode(note), before);

  const std::string link = folder() + "/Alias.md";
  ASSERT_EQ(::symlink(note.c_str(), link.c_str()), 0);
  ASSERT_TRUE(FileWriter::save_note_in_place(link, "through the link"));
  EXPECT_EQ(read(note), "through the link");
  EXPECT_EQ(inode(note), before);
  struct stat st;
  ::lstat(link.c_str(), &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty());
}

TEST(NoteSave, RefusesLinksToThingsThatAreNotRegularFiles) {
  const std::string sub = folder() + "/sub";
  QDir().mkpath(QString::fromStdString(sub));
  const std::string to_dir = folder() + "/to-dir.md";
  ::symlink(sub.c_str(), to_dir.c_str());
  EXPECT_FALSE(FileWriter::save_note_in_place(to_dir, "x"));
  const std::string fifo = folder() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string to_fifo = folder() + "/to-fifo.md";
  ::symlink(fifo.c_str(), to_fifo.c_str());
  EXPECT_FALSE(FileWriter::save_note_in_place(to_fifo, "x"));
  EXPECT_FALSE(FileWriter::save_note_in_place("/dev/null", "x"));
}

TEST(NoteSave, ANewNoteIsCreated) {
  const std::string note = folder() + "/Fresh.md";
  ASSERT_TRUE(FileWriter::save_note_in_place(note, "hello"));
  EXPECT_EQ(read(note), "hello");
}

namespace {
std::string recovery_record(const std::string& note, dev_t dev, ino_t ino,
                            const std::string& bytes) {
  pf::Dictionary header{{"path_base64", pf::Value(pf::Data(note).base64())},
                        {"device", pf::Value(static_cast<int64_t>(dev))},
                        {"inode", pf::Value(static_cast<int64_t>(ino))},
                        {"length", pf::Value(static_cast<int64_t>(bytes.size()))}};
  return "RADODORA-NOTE-RECOVERY 1\n" + pf::Json::generate(pf::Value(header)) + "\n" + bytes;
}
}  // namespace

TEST(NoteRecovery, ALeftoverCopyIsRestoredIntoTheSameFile) {
  const std::string note = folder() + "/Half.md";
  write(note, "new text half writtenOLD TAIL");
  struct stat st;
  ::stat(note.c_str(), &st);
  QDir().mkpath(QString::fromStdString(FileWriter::recovery_folder()));
  write(FileWriter::recovery_folder() + "/x.recovery",
        recovery_record(note, st.st_dev, st.st_ino, "new text whole"));
  write(FileWriter::recovery_folder() + "/.x.recovery.tmp-abc123", "partial");
  auto reports = FileWriter::restore_note_recovery_files();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(read(note), "new text whole");
  EXPECT_EQ(inode(note), st.st_ino);
  EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty());
}

TEST(NoteRecovery, ACopyForAReplacedOrMissingNoteIsKeptAsideAndNothingIsOverwritten) {
  radodora::testing::LogCapture logs;
  const std::string note = folder() + "/Replaced.md";
  write(note, "someone else's newer file");
  QDir().mkpath(QString::fromStdString(FileWriter::recovery_folder()));
  write(FileWriter::recovery_folder() + "/a.recovery", recovery_record(note, 1, 1, "ours"));
  write(FileWriter::recovery_folder() + "/b.recovery",
        recovery_record(folder() + "/Gone.md", 1, 1, "ours"));
  write(FileWriter::recovery_folder() + "/c.recovery", "garbage");
  auto reports = FileWriter::restore_note_recovery_files();
  ASSERT_EQ(reports.size(), 3u);
  for (const auto& r : reports)
    EXPECT_EQ(r.outcome, pf::RecoveryReport::Outcome::KeptAside);
  EXPECT_EQ(read(note), "someone else's newer file");
  EXPECT_EQ(entries(FileWriter::recovery_folder()).size(), 3u);
  EXPECT_TRUE(logs.contains("kept aside"));
}

// A child killed in the middle of a loop of saves: after the launch-time recovery the note is
// whole-old or whole-new and keeps its inode.
TEST(NoteRecovery, KilledSavesLeaveTheNoteWholeAndTheSameFile) {
  const std::string note = folder() + "/Crash.md";
  const std::string original(70000, 'o');
  write(note, original);
  const ino_t ino = inode(note);
  const std::set<std::string> valid = {original, std::string(100000, 'a'),
                                       std::string(150000, 'b') + "\n", std::string(50000, 'c')};
  const QString helper = QCoreApplication::applicationDirPath() + "/note_save_stress";
  std::mt19937 rng(12345);
  for (int round = 0; round < 25; ++round) {
    QProcess child;
    child.start(helper, {QString::fromStdString(note)});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(child.waitForReadyRead(5000));
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 20000)(rng)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(5000);
    FileWriter::restore_note_recovery_files();
    const std::string now = read(note);
    EXPECT_TRUE(valid.count(now)) << "round " << round << ": " << now.size() << " bytes";
    EXPECT_EQ(inode(note), ino);
  }
}
