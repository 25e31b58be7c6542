#include <fcntl.h>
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

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace file_writer_tests {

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
  // A write that leaves flushing to the system replaces the file the same way.
  for (const auto durability : {pf::Durability::Flushed, pf::Durability::Unflushed}) {
    SCOPED_TRACE(durability == pf::Durability::Flushed ? "flushed" : "unflushed");
    const std::string path = folder() + "/settings.json";
    write(path, "old");
    ::chmod(path.c_str(), 0640);
    const ino_t before = inode(path);
    ASSERT_TRUE(FileWriter::write_atomically(path, "new contents", durability));
    EXPECT_EQ(read(path), "new contents");
    struct stat st;
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(inode(path), before);  // replaced, not rewritten
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(pf::OwnWrites::is_own_write(path, 5));
    EXPECT_FALSE(pf::OwnWrites::is_own_write(folder() + "/other", 5));
  }
}

TEST(AtomicWrite, ContentInPiecesIsWrittenOneAfterAnother) {
  const std::string big(3 << 20, 'x');
  struct Case {
    std::vector<std::string_view> pieces;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"one"}, "one"},
      {{"<!-- head -->\n", "", "body"}, "<!-- head -->\nbody"},
      {{"a", big, "z"}, "a" + big + "z"},
  };
  const std::string path = folder() + "/page.html";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.size());
    write(path, "old");
    ASSERT_TRUE(FileWriter::write_atomically(path, c.pieces, pf::Durability::Unflushed));
    EXPECT_EQ(read(path), c.expected);
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"page.html"});
  }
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

// A save given the state its caller last knew writes only over exactly that: any other bytes or
// time, a file gone, or a file where none was expected, and nothing is written. The state it
// answers is the one a later look finds.
TEST(NoteSave, WithAnExpectedStateWritesOnlyOverThatState) {
  const std::string note = folder() + "/Known.md";
  write(note, "known\n");
  const pf::FileState known = pf::FileState::of_file(note);
  ASSERT_TRUE(known.exists && known.readable);
  EXPECT_EQ(known.size, 6);
  EXPECT_EQ(pf::FileState::of_file(note), known);
  EXPECT_EQ(pf::FileState::of_bytes("known\n", known.modified_ns), known);

  write(note, "other\n");  // the same size, other bytes
  auto refused = FileWriter::save_note_in_place(note, "mine\n", &known);
  EXPECT_FALSE(refused);
  EXPECT_TRUE(refused.changed);
  EXPECT_EQ(read(note), "other\n");
  EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty());

  const pf::FileState now = pf::FileState::of_file(note);
  EXPECT_NE(now, known);
  auto written = FileWriter::save_note_in_place(note, "mine\n", &now);
  ASSERT_TRUE(written);
  EXPECT_EQ(read(note), "mine\n");
  ASSERT_TRUE(written.state);
  EXPECT_EQ(*written.state, pf::FileState::of_file(note));

  // The same bytes written again by another program: a new time, so not the state known.
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, note.c_str(), times, 0), 0);
  EXPECT_TRUE(FileWriter::save_note_in_place(note, "again\n", &*written.state).changed);
  EXPECT_EQ(read(note), "mine\n");

  // Gone, and there when it was not expected.
  const pf::FileState before_removal = pf::FileState::of_file(note);
  ::unlink(note.c_str());
  EXPECT_TRUE(FileWriter::save_note_in_place(note, "x", &before_removal).changed);
  EXPECT_FALSE(pf::FileState::of_file(note).exists);
  const pf::FileState missing = pf::FileState::of_file(note);
  ASSERT_TRUE(FileWriter::save_note_in_place(note, "made anew", &missing));
  EXPECT_EQ(read(note), "made anew");
  EXPECT_TRUE(FileWriter::save_note_in_place(note, "x", &missing).changed);
  EXPECT_EQ(read(note), "made anew");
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
  write(note, "old text, and an old tail that is longer");
  const ino_t ino = inode(note);
  FileWriter::interrupt_saves_for_testing(FileWriter::SaveStage::HalfwayThroughTheNote);
  EXPECT_FALSE(FileWriter::save_note_in_place(note, "new text whole"));
  FileWriter::interrupt_saves_for_testing(std::nullopt);
  ASSERT_EQ(read(note), "new text, and an old tail that is longer") << "torn";
  write(FileWriter::recovery_folder() + "/.x.recovery.tmp-abc123", "partial");
  auto reports = FileWriter::restore_note_recovery_files();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(read(note), "new text whole");
  EXPECT_EQ(inode(note), ino);
  EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty());
  EXPECT_EQ(entries(folder()), std::vector<std::string>{"Half.md"});
}

// Every order of events around an interrupted save: the save stopped at each of its steps, then
// the note left alone, edited in place by another program, replaced by another program's atomic
// save, or deleted, before the next launch. Both texts survive in every case: a note that holds
// only what the save left is completed; anything else stays, with the save's text beside it.
TEST(NoteRecovery, BothTextsSurviveEveryOrderOfEvents) {
  using Stage = FileWriter::SaveStage;
  const std::vector<std::pair<const char*, Stage>> stages{
      {"after the recovery copy", Stage::AfterRecoveryCopy},
      {"halfway through the note", Stage::HalfwayThroughTheNote},
      {"before truncating", Stage::BeforeTruncating},
      {"before removing the recovery copy", Stage::BeforeRemovingRecoveryCopy}};
  enum class Outside { Nothing, EditInPlace, AtomicSave, Delete };
  const std::vector<std::pair<const char*, Outside>> outside{
      {"nothing", Outside::Nothing},
      {"an edit in place", Outside::EditInPlace},
      {"an atomic save", Outside::AtomicSave},
      {"a deletion", Outside::Delete}};
  // A new text longer and one shorter than the old.
  const std::vector<std::pair<std::string, std::string>> texts{
      {"old\nline two\n", "new\nline two, longer now\nand three\n"},
      {"old text that is rather long\n", "short\n"}};
  int n = 0;
  for (const auto& [stage_name, stage] : stages) {
    for (const auto& [outside_name, action] : outside) {
      for (const auto& [before, now] : texts) {
        SCOPED_TRACE(std::string(stage_name) + ", then " + outside_name + ", " +
                     std::to_string(now.size()) + " bytes over " + std::to_string(before.size()));
        const std::string dir = folder() + "/case" + std::to_string(++n);
        QDir().mkpath(QString::fromStdString(dir));
        const std::string note = dir + "/Note.md";
        write(note, before);
        const ino_t ino = inode(note);
        FileWriter::interrupt_saves_for_testing(stage);
        EXPECT_FALSE(FileWriter::save_note_in_place(note, now));
        FileWriter::interrupt_saves_for_testing(std::nullopt);

        const std::string edited = "edited elsewhere\n";
        switch (action) {
          case Outside::Nothing:
            break;
          case Outside::EditInPlace: {
            std::ofstream out(note, std::ios::binary | std::ios::trunc);
            out << edited;
            break;
          }
          case Outside::AtomicSave:
            write(dir + "/.Note.md.swp", edited);
            ASSERT_EQ(::rename((dir + "/.Note.md.swp").c_str(), note.c_str()), 0);
            break;
          case Outside::Delete:
            ASSERT_EQ(::unlink(note.c_str()), 0);
            break;
        }
        const auto reports = FileWriter::restore_note_recovery_files();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty()) << "a text is whole on disk";
        const std::string copy = dir + "/Note (interrupted save).md";
        if (action == Outside::Nothing) {
          EXPECT_EQ(reports[0].outcome, pf::RecoveryReport::Outcome::Restored);
          EXPECT_EQ(read(note), now);
          EXPECT_EQ(inode(note), ino);
          EXPECT_EQ(entries(dir), std::vector<std::string>{"Note.md"});
          continue;
        }
        EXPECT_EQ(reports[0].outcome, pf::RecoveryReport::Outcome::KeptAside);
        EXPECT_EQ(reports[0].kept_path, copy);
        EXPECT_EQ(read(copy), now);
        if (action == Outside::Delete) {
          EXPECT_EQ(entries(dir), std::vector<std::string>{"Note (interrupted save).md"});
        } else {
          EXPECT_EQ(read(note), edited);
          EXPECT_EQ(entries(dir),
                    (std::vector<std::string>{"Note (interrupted save).md", "Note.md"}));
        }
      }
    }
  }
}

// A recovery copy never writes over anything: the name of the kept text is numbered when taken,
// a copy of an older version (without the text from before its save) is only ever kept beside
// the note unless the note already holds its text, and an unreadable copy is kept aside.
TEST(NoteRecovery, KeptTextsNeverReplaceAnythingAndOldCopiesAreOnlyKept) {
  radodora::testing::LogCapture logs;
  const std::string note = folder() + "/Replaced.md";
  write(note, "someone else's newer file");
  write(folder() + "/Replaced (interrupted save).md", "taken");
  const std::string finished = folder() + "/Finished.md";
  write(finished, "ours");
  QDir().mkpath(QString::fromStdString(FileWriter::recovery_folder()));
  struct stat st;
  ::stat(note.c_str(), &st);
  write(FileWriter::recovery_folder() + "/a.recovery",
        recovery_record(note, st.st_dev, st.st_ino, "ours"));
  ::stat(finished.c_str(), &st);
  write(FileWriter::recovery_folder() + "/b.recovery",
        recovery_record(finished, st.st_dev, st.st_ino, "ours"));
  write(FileWriter::recovery_folder() + "/c.recovery", "garbage");
  auto reports = FileWriter::restore_note_recovery_files();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(read(note), "someone else's newer file");
  EXPECT_EQ(read(folder() + "/Replaced (interrupted save).md"), "taken");
  EXPECT_EQ(read(folder() + "/Replaced (interrupted save 2).md"), "ours");
  EXPECT_EQ(read(finished), "ours");
  EXPECT_EQ(entries(FileWriter::recovery_folder()),
            std::vector<std::string>{"c.recovery.unrestored"});
  EXPECT_TRUE(logs.contains("kept aside"));
  EXPECT_TRUE(logs.contains("kept beside"));
}

// Whether a note may be written is decided from its bytes when the save is made.
TEST(NoteSave, NeverWritesOverBytesThatAreNotText) {
  const std::string note = folder() + "/Bytes.md";
  const std::string bytes("\xff\xfe\x00 binary", 10);
  write(note, bytes);
  const auto r = FileWriter::save_note_in_place(note, "text");
  EXPECT_FALSE(r);
  EXPECT_TRUE(r.not_text);
  EXPECT_EQ(read(note), bytes);
  EXPECT_TRUE(entries(FileWriter::recovery_folder()).empty());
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

}  // namespace file_writer_tests
