/*
 * Runs the file helpers on real files in fixture folders and reads the disk back, so that a
 * returned true or false is checked against what actually happened. Failure cases also capture the
 * log, because some failures must be reported and others must stay silent. Inode numbers show
 * whether a note was written in place or replaced. One test starts a separate writer process,
 * kills it and runs the recovery step before looking at the note.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <fstream>
#include <random>
#include <set>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using Categories::Location;

namespace {
std::string read(const std::string& path) {
  return radodora::testing::read_file(path);
}
void write(const std::string& path, const std::string& text) {
  radodora::testing::write_file(path, text);
}
// Tells a file written in place from a new file put under the same name, which the contents alone
// cannot show.
ino_t inode(const std::string& path) {
  return radodora::testing::inode_of(path);
}
// A test may ask for the same name more than once and counts on the same path with its contents
// kept; SecurityBookmarks renames and removes items below it that way.
std::string folder(const std::string& name = "Notes") {
  return radodora::testing::fixture_folder(name);
}
}  // namespace

TEST(FileSystem, UniqueNames) {
  const std::string dir = folder();
  write(dir + "/Note.md", "");
  // Numbering starts at 2, the unnumbered file counting as the first.
  EXPECT_EQ(FileSystem::unique_name(Location(dir + "/Note.md")), Location(dir + "/Note 2.md"));
  write(dir + "/Idea.md", "");
  write(dir + "/Idea 2.md", "");
  // Numbers already in use are passed over: with Idea.md and Idea 2.md present, the next free one
  // is 3.
  EXPECT_EQ(FileSystem::unique_name(Location(dir + "/Idea.md")), Location(dir + "/Idea 3.md"));
  QDir().mkpath(QString::fromStdString(dir + "/Archive"));
  EXPECT_EQ(FileSystem::unique_name(Location(dir + "/Archive")), Location(dir + "/Archive 2"));
  write(dir + "/a.tar.gz", "");
  // The number goes before the last extension only: a.tar.gz splits into "a.tar" and "gz".
  EXPECT_EQ(FileSystem::unique_name(Location(dir + "/a.tar.gz")), Location(dir + "/a.tar 2.gz"));
  // A free location comes back as it was given, a URL as a URL.
  const auto free_url = pf::Url::file_url(dir + "/Free.md");
  EXPECT_EQ(FileSystem::unique_name(Location(free_url)), Location(free_url));
  // A taken URL gives a path text.
  EXPECT_EQ(FileSystem::unique_name(Location(pf::Url::file_url(dir + "/Note.md"))),
            Location(dir + "/Note 2.md"));
}

TEST(FileSystem, RenameOntoAnExistingItemFailsAndKeepsBoth) {
  const std::string dir = folder();
  write(dir + "/a.md", "A");
  write(dir + "/b.md", "B");
  radodora::testing::LogCapture logs;
  // The POSIX rename call replaces an existing target file without an error, so a helper that
  // relied on its result alone would lose the text "B".
  EXPECT_FALSE(FileSystem::rename(Location(dir + "/a.md"), Location(dir + "/b.md")));
  EXPECT_TRUE(logs.contains("FileSystem.rename: "));
  EXPECT_EQ(read(dir + "/a.md"), "A");
  EXPECT_EQ(read(dir + "/b.md"), "B");
  EXPECT_TRUE(
      FileSystem::rename(Location(pf::Url::file_url(dir + "/a.md")), Location(dir + "/c.md")));
  EXPECT_EQ(read(dir + "/c.md"), "A");
}

TEST(FileSystem, NumberedCopies) {
  const std::string dir = folder("themes");
  write(dir + "/Theme.css", "body{}");
  // With the last argument true, a taken target gets a number, here starting at 1 and not at 2 as
  // in unique_name.
  EXPECT_TRUE(
      FileSystem::copy_item(Location(dir + "/Theme.css"), Location(dir + "/Theme.css"), true));
  EXPECT_EQ(read(dir + "/Theme 1.css"), "body{}");
  // The copy above took number 1, so this loop leaves none of 1 to 9 free. The next call has to
  // give up and not go on to 10.
  for (int n = 2; n <= 9; ++n)
    write(dir + "/Theme " + std::to_string(n) + ".css", "taken");
  radodora::testing::LogCapture logs;
  EXPECT_FALSE(
      FileSystem::copy_item(Location(dir + "/Theme.css"), Location(dir + "/Theme.css"), true));
  // Running out of numbers is a silent false, whereas the unnumbered copy onto an existing file
  // below is logged.
  EXPECT_TRUE(logs.messages().empty());
  EXPECT_FALSE(FileSystem::copy_item(Location(dir + "/Theme.css"), Location(dir + "/Theme 2.css")));
  EXPECT_TRUE(logs.contains("FileSystem.copy_item: "));
  EXPECT_EQ(read(dir + "/Theme 2.css"), "taken");
}

TEST(FileSystem, ReadFileTellsEveryKindApart) {
  const std::string dir = folder();
  write(dir + "/ok.md", "caf\xC3\xA9\r\n");
  write(dir + "/empty.md", "");
  write(dir + "/latin1.md", "caf\xE9\n");
  radodora::testing::LogCapture logs;

  FileContent r = FileSystem::read_file(Location(dir + "/ok.md"));
  EXPECT_EQ(r.kind, FileContent::Kind::Text);
  // The text comes back byte for byte; the CR LF pair is not turned into a single line feed.
  EXPECT_EQ(r.text, "caf\xC3\xA9\r\n");
  // An empty file is valid text, so callers must look at the kind and not take an empty string for
  // a failure.
  r = FileSystem::read_file(Location(pf::Url::file_url(dir + "/empty.md")));
  EXPECT_EQ(r.kind, FileContent::Kind::Text);
  EXPECT_EQ(r.text, "");

  r = FileSystem::read_file(Location(dir + "/missing.md"));
  EXPECT_EQ(r.kind, FileContent::Kind::Missing);
  EXPECT_TRUE(
      logs.contains("FileSystem.read_file: Unable to find or access file " + dir + "/missing.md"));

  // Bytes that are not UTF-8: a distinct answer that holds the bytes, and the text to show them
  // by (U+FFFD where they are not UTF-8), which is never to be saved.
  r = FileSystem::read_file(Location(dir + "/latin1.md"));
  EXPECT_EQ(r.kind, FileContent::Kind::NotText);
  EXPECT_FALSE(r.is_text());
  // The single byte E9 becomes the three bytes EF BF BD, so the text has 7 bytes and the file 5.
  // Saving the text would therefore change the file for good.
  EXPECT_EQ(r.text, "caf\xEF\xBF\xBD\n");
  EXPECT_EQ(r.bytes, "caf\xE9\n");

  // A folder exists, so it is not Missing; it gives ReadError along with a message.
  r = FileSystem::read_file(Location(dir));
  EXPECT_EQ(r.kind, FileContent::Kind::ReadError);
  EXPECT_FALSE(r.error.empty());

  // Root can read a file whatever its permission bits say, so the case means nothing when the
  // tests run as root.
  if (::geteuid() != 0) {
    write(dir + "/secret.md", "x");
    ::chmod((dir + "/secret.md").c_str(), 0);
    // The missing file above has already been logged, so the check compares counts and does not
    // expect an empty log.
    const size_t before = logs.messages().size();
    EXPECT_EQ(FileSystem::read_file(Location(dir + "/secret.md")).kind,
              FileContent::Kind::Unreadable);
    EXPECT_EQ(logs.messages().size(), before);
  }
}

TEST(FileSystem, WriteFileKeepsTheFileAndRefusesLinksToNonFiles) {
  const std::string dir = folder();
  write(dir + "/n.md", "old");
  // Taken before the first write; an unchanged number afterwards proves that the file was
  // overwritten in place and that hard links to it still lead to the note.
  const ino_t ino = inode(dir + "/n.md");
  EXPECT_TRUE(FileSystem::write_file(dir + "/n.md", std::string_view("new text")));
  EXPECT_EQ(read(dir + "/n.md"), "new text");
  EXPECT_EQ(inode(dir + "/n.md"), ino);
  EXPECT_TRUE(pf::OwnWrites::is_own_write(dir + "/n.md", 60));

  // Through a link to a regular file: the target is written, the link stays.
  ASSERT_EQ(::symlink((dir + "/n.md").c_str(), (dir + "/alias.md").c_str()), 0);
  EXPECT_TRUE(FileSystem::write_file(dir + "/alias.md", std::string_view("via link")));
  EXPECT_EQ(read(dir + "/n.md"), "via link");
  // Replacing the entry at the link's own path would leave n.md with its former text and turn
  // alias.md into a regular file.
  EXPECT_TRUE(FileSystem::is_symlink(Location(dir + "/alias.md")));

  // Links to a folder, a fifo and a device are refused and change nothing.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.c_str(), (dir + "/to-folder.md").c_str()), 0);
  // Opening a FIFO for writing normally waits for a reader, so without a refusal this test could
  // hang instead of failing. The device is a different trap: /dev/null accepts the bytes and keeps
  // nothing, so a write there would look successful.
  ASSERT_EQ(::symlink((dir + "/pipe").c_str(), (dir + "/to-fifo.md").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir + "/to-device.md").c_str()), 0);
  radodora::testing::LogCapture logs;
  // The FIFO is tried through a link and directly. Each of the four refusals must add its own log
  // entry, which the count below checks.
  for (const char* link : {"/to-folder.md", "/to-fifo.md", "/to-device.md", "/pipe"})
    EXPECT_FALSE(FileSystem::write_file(dir + link, std::string_view("x"))) << link;
  EXPECT_EQ(logs.count("FileSystem.write_file: "), 4u);

  // Text that is not text writes nothing and logs nothing.
  EXPECT_FALSE(FileSystem::write_file(dir + "/n.md", pf::Value()));
  EXPECT_EQ(read(dir + "/n.md"), "via link");
  // Parent folders are not created on the way; a caller needs mkdir_p first.
  EXPECT_FALSE(FileSystem::write_file(dir + "/no/such/folder.md", std::string_view("x")));
}

// A child killed in the middle of a loop of note writes: after the launch-time recovery the note
// is whole-old or whole-new and still the same file.
TEST(FileSystem, KilledWritesLeaveTheNoteWholeAndTheSameFile) {
  const std::string note = folder() + "/Crash.md";
  const std::string original(64000, 'o');
  write(note, original);
  const ino_t ino = inode(note);
  // Each complete text the note may hold after a kill has to be in this set. The four differ in
  // length (64000, 120001, 30000 and 200000 bytes) and in letter, so a cut or mixed text matches
  // none of them, and the size printed on failure helps to tell what was left.
  const std::set<std::string> whole = {original, std::string(120000, 'n') + "\n",
                                       std::string(30000, 'm'), std::string(200000, 'w')};
  const QString child_path = QCoreApplication::applicationDirPath() + "/note_write_child";
  // The fixed seed repeats the same series of delays, 0 to 30 milliseconds, on a given standard
  // library. Where in a write the kill lands still depends on scheduling, hence the 30 rounds.
  std::mt19937 rng(4242);
  for (int round = 0; round < 30; ++round) {
    QProcess child;
    child.start(child_path, {QString::fromStdString(note)});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Waits for the child's first output, so that the delay does not run out while the program is
    // still loading.
    ASSERT_TRUE(child.waitForReadyRead(10000));
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 30000)(rng)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    // The child must be gone before recovery starts, or it could still be changing the note.
    child.waitForFinished(10000);
    // Recovery has to come before the read, since a kill in mid-write may leave a partial note.
    // The next round starts from whatever text this one leaves, so only the inode is compared with
    // the beginning.
    pf::FileWriter::restore_note_recovery_files();
    const std::string now = read(note);
    EXPECT_TRUE(whole.count(now)) << "round " << round << ": " << now.size() << " bytes";
    EXPECT_EQ(inode(note), ino) << "round " << round;
  }
}

TEST(FileSystem, FoldersRemovalAndTrash) {
  const std::string dir = folder();
  EXPECT_TRUE(FileSystem::mkdir_p(Location(dir + "/a/b")));
  // Repeating the call on a folder that already exists is a success, not an error.
  EXPECT_TRUE(FileSystem::mkdir_p(Location(pf::Url::file_url(dir + "/a/b"))));
  write(dir + "/file", "");
  radodora::testing::LogCapture logs;
  EXPECT_FALSE(FileSystem::mkdir_p(Location(dir + "/file")));
  EXPECT_TRUE(logs.contains("FileSystem.mkdir_p: "));

  write(dir + "/a/b/n.md", "x");
  // remove_dir refuses a regular file and leaves it there, but remove_file is not as strict: below
  // it removes the folder "a" with everything in it. Its second call returns false because nothing
  // is left to remove.
  EXPECT_FALSE(FileSystem::remove_dir(Location(dir + "/file")));
  EXPECT_EQ(read(dir + "/file"), "");
  EXPECT_FALSE(FileSystem::is_name_unique(Location(dir + "/file")));
  EXPECT_TRUE(FileSystem::remove_file(Location(dir + "/a")));
  EXPECT_FALSE(FileSystem::remove_file(Location(dir + "/a")));
  EXPECT_TRUE(FileSystem::remove_dir(Location(folder("other"))));

  write(dir + "/old.md", "bye");
  EXPECT_TRUE(FileSystem::trash_file(Location(dir + "/old.md")));
  // The neighbouring file must still be there, so that only the named item went to the trash.
  EXPECT_FALSE(FileSystem::is_name_unique(Location(dir + "/file")));
  EXPECT_TRUE(FileSystem::is_name_unique(Location(dir + "/old.md")));
  EXPECT_FALSE(FileSystem::trash_file(Location(dir + "/old.md")));
  EXPECT_TRUE(logs.contains("FileSystem.trash_file: "));
}

TEST(FileSystem, AtomicCopyReplacesWholeAndCleansUp) {
  const std::string dir = folder("export");
  write(dir + "/new.md", "new contents");
  write(dir + "/out.md", "old contents");
  EXPECT_TRUE(FileSystem::atomic_copy_item_at_URL(pf::Url::file_url(dir + "/new.md"),
                                                  pf::Url::file_url(dir + "/out.md")));
  EXPECT_EQ(read(dir + "/out.md"), "new contents");
  // Hidden entries are counted too, so a temporary file left behind would make three even with a
  // dot name. The two expected are out.md and new.md, which a copy must leave in place.
  EXPECT_EQ(QDir(QString::fromStdString(dir))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            2);
  // A copy that fails for want of a source must not have touched the destination beforehand.
  EXPECT_FALSE(FileSystem::atomic_copy_item_at_URL(pf::Url::file_url(dir + "/missing.md"),
                                                   pf::Url::file_url(dir + "/out.md")));
  EXPECT_EQ(read(dir + "/out.md"), "new contents");
}

TEST(FileSystem, ApplicationFoldersInTheTestBuild) {
  auto app = FileSystem::applicationDirectory();
  ASSERT_TRUE(app.has_value());
  const std::string app_path = *Categories::to_path(*app);
  // The expected path is built from the fixture home, so a lookup that ends in another home folder
  // fails here.
  EXPECT_EQ(app_path, radodora::testing::fixture_home() + "/.local/share/Radodora Markdown_spec");
  EXPECT_TRUE(QDir(QString::fromStdString(app_path)).exists());
  auto docs = FileSystem::default_document_directory();
  ASSERT_TRUE(docs.has_value());
  EXPECT_EQ(*Categories::to_path(*docs),
            radodora::testing::fixture_home() + "/Documents/Radodora Markdown_spec");
  EXPECT_EQ(FileSystem::documentsDirectory(), FileSystem::documentsDirectory());
}

TEST(FileSystem, AliasesAreLinks) {
  const std::string dir = folder();
  write(dir + "/target.md", "t");
  const auto target = pf::Url::file_url(dir + "/target.md");
  const auto alias = pf::Url::file_url(dir + "/alias.md");
  EXPECT_TRUE(FileSystem::create_alias_file(target, alias));
  EXPECT_TRUE(FileSystem::is_symlink(Location(dir + "/alias.md")));
  // A symbolic link is not a Finder alias. False means that an item is there and is not one; no
  // value means that there is no item at all.
  EXPECT_EQ(FileSystem::is_finder_alias(Location(dir + "/alias.md")), false);
  EXPECT_EQ(FileSystem::is_finder_alias(Location(dir + "/target.md")), false);
  EXPECT_EQ(FileSystem::is_finder_alias(Location(dir + "/none.md")), std::nullopt);

  EXPECT_EQ(FileSystem::actual_path(Location(dir + "/alias.md")), Location(dir + "/target.md"));
  EXPECT_EQ(FileSystem::actual_path(Location(alias)), Location(target));
  // Something that is not a link resolves to itself, so callers need not test for links first.
  EXPECT_EQ(FileSystem::actual_path(Location(dir + "/target.md")), Location(dir + "/target.md"));

  radodora::testing::LogCapture logs;
  // Never replaces an item, and reports both paths.
  EXPECT_FALSE(FileSystem::create_alias_file(target, alias));
  EXPECT_TRUE(logs.contains("Error creating alias originating at `" + dir + "/target.md` to `" +
                            dir + "/alias.md`"));
  // The folder "no" does not exist and is not created for the alias.
  EXPECT_FALSE(FileSystem::create_alias_file(target, pf::Url::file_url(dir + "/no/alias.md")));
  // A target that does not exist gives the four-line report.
  EXPECT_FALSE(FileSystem::create_alias_file(pf::Url::file_url(dir + "/gone.md"),
                                             pf::Url::file_url(dir + "/alias2.md")));
  EXPECT_TRUE(logs.contains("FileSystem.create_alias_file\n  "));

  ::unlink((dir + "/target.md").c_str());
  // The link now points nowhere. is_symlink looks at the link itself and still says true, while
  // actual_path follows it and has nothing to return. is_finder_alias answers false, not "no
  // value", because the link is still an item.
  EXPECT_TRUE(FileSystem::is_symlink(Location(dir + "/alias.md")));
  EXPECT_EQ(FileSystem::actual_path(Location(dir + "/alias.md")), std::nullopt);
  EXPECT_EQ(FileSystem::is_finder_alias(Location(dir + "/alias.md")), false);
}

TEST(FileSystem, SecurityBookmarks) {
  const std::string source = folder("Library") + "/Work";
  QDir().mkpath(QString::fromStdString(source));
  auto data = FileSystem::create_security_bookmark(Location(source));
  auto same = FileSystem::create_security_bookmark(Location(pf::Url::file_url(source)));
  ASSERT_TRUE(data && same);

  BookmarkResolution r = FileSystem::resolve_security_bookmark(*data);
  ASSERT_TRUE(r.url.has_value());
  EXPECT_EQ(Categories::to_path(*r.url), source);
  EXPECT_FALSE(r.is_stale);
  EXPECT_TRUE(FileSystem::enable_scoped_access_to_url(*r.url));
  // Ending access without a URL must be harmless, as after a bookmark that did not resolve.
  FileSystem::disable_scoped_access_to_url(std::nullopt);

  ASSERT_TRUE(FileSystem::rename(Location(source), Location(folder("Library") + "/Work 2")));
  // The same stored data finds the folder under its new name, so a bookmark follows the folder and
  // not just the path. The stale flag tells the caller that the recorded path no longer fits.
  r = FileSystem::resolve_security_bookmark(*data);
  ASSERT_TRUE(r.url.has_value());
  EXPECT_EQ(Categories::to_path(*r.url), folder("Library") + "/Work 2");
  EXPECT_TRUE(r.is_stale);

  ASSERT_TRUE(FileSystem::remove_dir(Location(folder("Library") + "/Work 2")));
  radodora::testing::LogCapture logs;
  r = FileSystem::resolve_security_bookmark(*data);
  EXPECT_FALSE(r.url.has_value());
  // The path reported is the one recorded when the bookmark was made, "Work", not the later name
  // "Work 2", because the stored data was never renewed.
  EXPECT_EQ(r.error_path, source);
  EXPECT_TRUE(logs.contains("FileSystem.resolve_security_bookmark\n  "));
  EXPECT_TRUE(logs.contains("\n  " + source + "\n  stale?: false"));

  // A bookmark can be made only for something that exists; the path has been empty since the
  // rename.
  EXPECT_FALSE(FileSystem::create_security_bookmark(Location(source)).has_value());
  EXPECT_TRUE(logs.contains("FileSystem.create_security_bookmark\n  "));
  EXPECT_FALSE(FileSystem::enable_scoped_access_to_url(pf::Url::file_url(source)));
  EXPECT_TRUE(logs.contains("FileSystem.Unable to access the url '" + source + "'"));
}
