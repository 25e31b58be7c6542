// The library package: launches in a fresh home (the start-up items in their order, found again at
// the next launch), the repair of invalid sources and orphans, the start-up items on their own,
// the order files of imported folders, the cache folder, `destroy_nuclear` and its refusal, and
// the recovery of a note save that a crash interrupted.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include <random>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Trash.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace t = radodora::testing;

class PackageDelegate : public pf::ApplicationDelegate {
 public:
  DocumentPackage* document_package() const override { return package.get(); }
  std::unique_ptr<DocumentPackage> package;
};

class Package : public ::testing::Test {
 protected:
  void SetUp() override { pf::Application::shared()->set_delegate(&delegate_); }
  void TearDown() override {
    quit();
    pf::Application::shared()->set_delegate(nullptr);
  }

  // The library part of a launch, as the application delegate runs it.
  DocumentPackage& launch(bool setup = true) {
    quit();
    delegate_.package = std::make_unique<DocumentPackage>();
    if (setup) {
      delegate_.package->setup_data();
      delegate_.package->refresh_sources();
    }
    return *delegate_.package;
  }
  void quit() {
    if (!delegate_.package) return;
    delegate_.package->close();
    delegate_.package.reset();
  }
  DocumentPackage& package() { return *delegate_.package; }

  static std::string local_folder() {
    return *Categories::to_path(*CollectionSource::local_source_url());
  }
  static std::shared_ptr<NoteCollection> marked(const std::string& type) {
    return NoteCollection::where(pf::Dictionary{{"special_type", pf::Value(type)}}).first();
  }
  static std::shared_ptr<Note> spark_file() {
    return Note::where(pf::Dictionary{{"special_type", "spark_file"}}).first();
  }
  static std::vector<std::string> child_names(const std::shared_ptr<NoteCollection>& c) {
    return LibraryTest::names(c->children());
  }

  PackageDelegate delegate_;
};

std::string resources_documents() {
  return DocumentPackage::INITIAL_DATA_PATH();
}

// The package's name is that of the build mode of the moment, not of the first call.
TEST_F(Package, ThePackageNameFollowsTheBuildMode) {
  EXPECT_EQ(DocumentPackage::DEFAULT_PACKAGE_NAME(), "default");
  pf::BuildMode::set("release");
  EXPECT_EQ(DocumentPackage::DEFAULT_PACKAGE_NAME(), "Collection.radodora");
  EXPECT_EQ(DocumentPackage(DocumentPackage::WithoutStore{}).package_name(), "Collection.radodora");
  pf::BuildMode::set("test");
  EXPECT_EQ(DocumentPackage::DEFAULT_PACKAGE_NAME(), "default");
}

TEST_F(Package, FirstLaunchMakesTheStartupItemsInOrderAndTheSecondFindsThem) {
  const std::string application = *Categories::to_path(*FileSystem::applicationDirectory());
  EXPECT_EQ(DocumentPackage::DEFAULT_PACKAGE_NAME(), "default") << "the test build's name";
  ASSERT_FALSE(FileOperations::item_exists(application + "/default"));

  DocumentPackage& first = launch(false);
  EXPECT_TRUE(first.is_first_run());
  EXPECT_EQ(first.package_path(), application + "/default");
  EXPECT_TRUE(FileOperations::is_folder(first.package_path()));
  first.setup_data();
  first.refresh_sources();
  EXPECT_TRUE(t::AlertRecorder::alerts().empty());

  // The local source, first among the sources, with its three folders in the order made.
  ASSERT_EQ(CollectionSource::count(), 1);
  auto local = first.local_source();
  ASSERT_TRUE(local);
  EXPECT_EQ(local->name(), "On My Mac");
  EXPECT_TRUE(local->is_local());
  EXPECT_TRUE(local->is_expanded());
  EXPECT_EQ(local->collection_folder_path(), local_folder());
  auto root = local->root_collection();
  ASSERT_TRUE(root);
  EXPECT_EQ(CollectionSource::root_collections().first(), root);
  EXPECT_EQ(child_names(root),
            (std::vector<std::string>{"Inbox", "Radodora Documentation", "Open Files"}));
  EXPECT_EQ(LibraryTest::row_orders(root->children()), (std::vector<int64_t>{0, 1, 2}));
  for (const char* type : {"inbox", "documentation", "open_files"}) {
    ASSERT_TRUE(marked(type)) << type;
    EXPECT_EQ(marked(type)->note_collection(), root) << type;
    EXPECT_TRUE(marked(type)->is_expanded()) << type;
  }
  EXPECT_TRUE(marked("documentation")->is_readonly());
  EXPECT_FALSE(marked("inbox")->is_readonly());

  // The Spark File: a copy of the shipped note, in the Inbox.
  auto spark = spark_file();
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark->note_collection(), marked("inbox"));
  EXPECT_EQ(spark->filename(), "Spark File.md");
  EXPECT_EQ(t::read_file(local_folder() + "/Inbox/Spark File.md"),
            t::read_file(resources_documents() + "/Inbox/Spark File.md"));
  EXPECT_FALSE(t::read_file(local_folder() + "/Inbox/Spark File.md").empty());

  // The documentation, in the order of its order files, with the top one made hidden.
  auto docs = marked("documentation");
  EXPECT_EQ(child_names(docs), (std::vector<std::string>{"Welcome.md", "Your Library.md", "Writing",
                                                         "Keeping in Step with the Disk.md"}));
  auto writing = std::dynamic_pointer_cast<NoteCollection>(docs->children()[2]);
  ASSERT_TRUE(writing);
  EXPECT_EQ(child_names(writing),
            (std::vector<std::string>{"Markdown Basics.md", "Front Matter.md"}));
  const std::string docs_folder = local_folder() + "/Radodora Documentation";
  EXPECT_TRUE(FileOperations::is_regular_file(docs_folder + "/.manifest.yml"));
  EXPECT_FALSE(FileOperations::item_exists(docs_folder + "/manifest.yml"));
  expect_disk_and_index_agree(local);
  EXPECT_TRUE(local->is_file_monitoring()) << "monitoring starts with the package";

  // The second launch finds every item again and makes none.
  std::vector<std::string> identities;
  for (const auto& node : root->descendents())
    identities.push_back(node->object_id_string());
  const int64_t notes = Note::count();
  const int64_t collections = NoteCollection::count();

  DocumentPackage& second = launch();
  EXPECT_FALSE(second.is_first_run());
  EXPECT_EQ(CollectionSource::count(), 1);
  EXPECT_EQ(Note::count(), notes);
  EXPECT_EQ(NoteCollection::count(), collections);
  auto again = CollectionSource::first()->root_collection();
  std::vector<std::string> identities_again;
  for (const auto& node : again->descendents())
    identities_again.push_back(node->object_id_string());
  EXPECT_EQ(identities_again, identities);
  EXPECT_EQ(second.local_source(), CollectionSource::first());
  EXPECT_FALSE(FileOperations::item_exists(local_folder() + "/Inbox 2"));
  EXPECT_TRUE(t::AlertRecorder::alerts().empty());
}

TEST_F(Package, InvalidSourcesAreReportedAndRemovedBeforeTheStartupItems) {
  launch(false);
  for (const char* name : {"Projects", "Archive"})
    CollectionSource::create_item(
        pf::Dictionary{{"name", pf::Value(name)},
                       {"source_type", "folder"},
                       {"source_url", pf::Value(t::fixture_folder(name))}});
  // A collection with neither parent nor source, and a source that lost its root collection.
  NoteCollection::create(pf::Dictionary{{"name", "Stray"}});
  auto rootless = CollectionSource::create_item(pf::Dictionary{
      {"name", "Rootless"}, {"source_type", "folder"}, {"source_url", t::fixture_folder("Keep")}});
  rootless->root_collection()->destroy();
  Database::save_now();
  quit();
  for (const char* name : {"Projects", "Archive"})
    ASSERT_TRUE(FileOperations::remove(t::fixture_home() + "/" + name).ok);

  launch();
  const auto alerts = t::AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].message,
            "'Projects' is no longer valid and will be removed. Unable to determine original "
            "location");
  EXPECT_EQ(alerts[1].message,
            "'Archive' is no longer valid and will be removed. Unable to determine original "
            "location");
  EXPECT_EQ(alerts[2].message, "Fixing an issue with " + t::fixture_home() + "/Keep");
  std::vector<std::string> names;
  for (const auto& s : CollectionSource::array())
    names.push_back(s->name().value_or(""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"On My Mac", "Rootless"}));
  auto repaired = CollectionSource::where(pf::Dictionary{{"name", "Rootless"}}).first();
  ASSERT_TRUE(repaired->root_collection());
  EXPECT_EQ(repaired->root_collection()->name(), "Keep");
  EXPECT_FALSE(NoteCollection::where(pf::Dictionary{{"name", "Stray"}}).first())
      << "orphans are removed";
}

TEST_F(Package, StartupItemsAreTakenOverOrMadeAgainInTheLocalSource) {
  launch();
  auto local_root = package().local_source()->root_collection();
  auto other = CollectionSource::create_item(pf::Dictionary{
      {"name", "Other"}, {"source_type", "folder"}, {"source_url", t::fixture_folder("Other")}});
  // An Inbox of another source loses its marker; a new Inbox is made in the local source.
  marked("inbox")->set_value("special_type", pf::Value());
  auto foreign = LibraryTest::collection(other->root_collection(), "Foreign Inbox");
  foreign->set_value("special_type", "inbox");
  Database::save_now();
  auto made = package().create_inbox();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->note_collection(), local_root);
  EXPECT_EQ(made->name(), "Inbox 2") << "names are unique against the index";
  EXPECT_FALSE(foreign->special_type());
  EXPECT_TRUE(FileOperations::is_folder(t::fixture_home() + "/Other/Foreign Inbox"));
  EXPECT_EQ(package().create_inbox(), nullptr) << "an Inbox of the local source is kept";

  // A note named "Spark File" anywhere becomes the Spark File in place: no copy is made.
  auto shipped = spark_file();
  shipped->set_value("special_type", pf::Value());
  ASSERT_TRUE(shipped->rename("Old Spark"));
  auto named = LibraryTest::note(foreign, "Spark File", "mine");
  const int64_t notes = Note::count();
  package().create_spark_file();
  EXPECT_EQ(spark_file(), named);
  EXPECT_EQ(Note::count(), notes);
  EXPECT_EQ(t::read_file(t::fixture_home() + "/Other/Foreign Inbox/Spark File.md"), "mine");
  package().use_as_spark_file(shipped);
  EXPECT_EQ(spark_file(), shipped);
  EXPECT_EQ(Note::where(pf::Dictionary{{"special_type", "spark_file"}}).count(), 1);
  package().use_as_spark_file(nullptr);
  EXPECT_EQ(spark_file(), shipped);

  // Open Files is made once, whichever source holds it.
  EXPECT_EQ(package().create_open_files(), nullptr);
  marked("open_files")->set_value("special_type", pf::Value());
  auto open_files = package().create_open_files();
  ASSERT_TRUE(open_files);
  EXPECT_EQ(open_files->name(), "Open Files 2");
}

// When the Spark File's starting text cannot be copied into the Inbox, no empty note stands in:
// the user is told, and the next launch makes it.
TEST_F(Package, ASparkFileThatCannotBeCopiedIsReportedAndMadeAtTheNextLaunch) {
  const std::string blocker = local_folder() + "/Inbox/Spark File.md";
  ASSERT_TRUE(FileOperations::make_folders(blocker));
  t::AlertRecorder::clear();
  launch();
  EXPECT_FALSE(spark_file());
  ASSERT_EQ(t::AlertRecorder::alerts().size(), 1u);
  EXPECT_EQ(t::AlertRecorder::alerts()[0].message, "The Spark File could not be made");
  EXPECT_NE(t::AlertRecorder::alerts()[0].informative.find("next launch"), std::string::npos);
  EXPECT_TRUE(FileOperations::is_folder(blocker)) << "what stands there stays";

  ASSERT_TRUE(FileOperations::remove(blocker));
  t::AlertRecorder::clear();
  launch();
  auto spark = spark_file();
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark->note_collection(), marked("inbox"));
  EXPECT_EQ(t::read_file(*spark->absolute_path()),
            t::read_file(resources_documents() + "/Inbox/Spark File.md"));
  EXPECT_TRUE(t::AlertRecorder::alerts().empty());
}

TEST_F(Package, DocumentationIsReplacedOnlyWhenAsked) {
  launch();
  auto docs = marked("documentation");
  const std::string folder = *docs->absolute_path();
  make_file(folder + "/Welcome.md", "changed by the user");
  EXPECT_EQ(package().create_documentation(), docs);
  EXPECT_EQ(t::read_file(folder + "/Welcome.md"), "changed by the user");

  auto fresh = package().create_documentation(true);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, docs);
  EXPECT_TRUE(docs->is_deleted());
  EXPECT_EQ(*fresh->absolute_path(), folder);
  EXPECT_EQ(t::read_file(folder + "/Welcome.md"),
            t::read_file(resources_documents() + "/Radodora Documentation/Welcome.md"));
  EXPECT_EQ(NoteCollection::where(pf::Dictionary{{"special_type", "documentation"}}).count(), 1);
  bool trashed = false;
  for (const auto& files : pf::Trash::files_folders_for(folder))
    for (const auto& name : FileOperations::list_folder(files).value_or(std::vector<std::string>{}))
      trashed = trashed || name.rfind("Radodora Documentation", 0) == 0;
  EXPECT_TRUE(trashed) << "the old copy went to the Trash";
}

// Folder order files: the listed entries in their order, nothing else; without one, every entry
// sorted by lower-case name; only names of the folder's own entries count.
TEST_F(Package, OrderFilesGiveTheImportOrder) {
  launch();
  auto root = package().local_source()->root_collection();
  struct Case {
    const char* manifest;  // nullptr: no order file
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"order:\n  - b.md\n  - a\n  - c.md\n", {"b.md", "a", "c.md"}},
      {nullptr, {"a", "A.md", "b.md", "c.md", "d.md"}},
      {"order: []\n", {"a", "A.md", "b.md", "c.md", "d.md"}},
      {"just text\n", {"a", "A.md", "b.md", "c.md", "d.md"}},
      {"order:\n  - ../escape.md\n  - sub/x.md\n  - .\n  - c.md\n  - 12\n", {"c.md"}},
      {"order:\n  - notes.rtf\n  - new.md\n", {"new.md"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string dir = local_folder() + "/Import " + std::to_string(++n);
    for (const char* file : {"A.md", "b.md", "c.md", "d.md", "notes.rtf"})
      make_file(dir + "/" + file, "x");
    make_file(dir + "/a/inner.md", "x");
    if (c.manifest) make_file(dir + "/.manifest.yml", c.manifest);
    auto section = NoteCollection::create_item(pf::Dictionary{
        {"name", pf::Value("Import " + std::to_string(n))}, {"parent", pf::Value(root)}});
    package().add_folder_to_collection(section);
    EXPECT_EQ(child_names(section), c.expected) << (c.manifest ? c.manifest : "(none)");
  }
  EXPECT_FALSE(FileOperations::item_exists(local_folder() + "/escape.md"));
  EXPECT_FALSE(FileOperations::item_exists(local_folder() + "/Import 5/sub"));
  EXPECT_TRUE(FileOperations::is_regular_file(local_folder() + "/Import 6/new.md"))
      << "a listed name that names no entry becomes an empty note";
}

TEST_F(Package, CacheFolderAndNuclearReset) {
  DocumentPackage& p = launch();
  const auto cache = p.cache_folder();
  ASSERT_TRUE(cache);
  EXPECT_EQ(*cache, pf::StandardPaths::caches() + "/com.tolvenhart.radodora/renderedCache");
  EXPECT_EQ(p.cache_folder(), cache);
  EXPECT_EQ(p.cached_html_file_path(), *cache + "/current.html");
  make_file(*cache + "/page.html", "x");
  p.clear_cache();
  EXPECT_FALSE(FileOperations::item_exists(*cache));
  EXPECT_EQ(p.cache_folder(), cache);
  EXPECT_TRUE(FileOperations::is_folder(*cache));

  // A package whose folder is not inside the application folder deletes nothing.
  const std::string application = *Categories::to_path(*FileSystem::applicationDirectory());
  make_file(application + "/../precious.md", "mine");
  t::LogCapture log;
  DocumentPackage stray(DocumentPackage::WithoutStore{"../.."});
  EXPECT_FALSE(stray.destroy_nuclear());
  EXPECT_EQ(log.count("destroy_nuclear: refused"), 1u);
  EXPECT_EQ(t::read_file(application + "/../precious.md"), "mine");
  EXPECT_TRUE(FileOperations::is_folder(local_folder()));
  EXPECT_GT(Note::count(), 0) << "the store is untouched";

  // The package's own reset. (Asking for the local folder makes it again: the path is kept.)
  const std::string local = local_folder();
  const std::string store = Database::database_url()->path();
  EXPECT_TRUE(p.destroy_nuclear());
  EXPECT_FALSE(FileOperations::item_exists(store));
  EXPECT_FALSE(FileOperations::item_exists(p.package_path()));
  EXPECT_FALSE(FileOperations::item_exists(local));
  EXPECT_TRUE(FileOperations::is_folder(application));
  delegate_.package.reset();
}

// A child saving a note again and again through the note model is killed; the next launch's
// package finishes the interrupted save: the note is whole (old or new) and the same file.
TEST_F(Package, KilledNoteSavesAreRecoveredAtTheNextLaunch) {
  launch();
  auto inbox = marked("inbox");
  const std::string original(64000, 'o');
  auto note = LibraryTest::note(inbox, "Crash", original);
  const std::string path = *note->absolute_path();
  const unsigned long inode = t::inode_of(path);
  quit();

  const std::set<std::string> whole = {original, std::string(120000, 'n') + "\n",
                                       std::string(30000, 'm'), std::string(200000, 'w')};
  const QString child_path = QCoreApplication::applicationDirPath() + "/note_save_child";
  std::mt19937 rng(99);
  for (int round = 0; round < 12; ++round) {
    QProcess child;
    child.start(child_path, {QString::fromStdString(path)});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(20000)) << "round " << round;
    ASSERT_EQ(child.readLine().trimmed().toStdString(), "ready");
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 40000)(rng)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    launch(false);  // the launch restores what the crash left
    EXPECT_TRUE(whole.count(t::read_file(path)))
        << "round " << round << ": " << t::read_file(path).size() << " bytes";
    EXPECT_EQ(t::inode_of(path), inode) << "round " << round;
    quit();
  }
}

// A file written as another program would, last changed an hour before now: one that a process
// killed long ago left behind.
void make_old_file(const std::string& path) {
  t::write_file(path, "partial");
  const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Temporary files that writes killed before their rename left behind go at the next launch:
// those in the application's own folders, and those in the library's folders as the launch's
// scan meets them. A temporary file a write of this process may be using, and files of other
// names, stay.
TEST_F(Package, TheNextLaunchRemovesTemporaryFilesOfKilledWrites) {
  launch();
  const std::string inbox = *marked("inbox")->absolute_path();
  const std::string package_folder = package().package_path();
  quit();
  const std::string settings = Categories::parent_path(pf::UserDefaults::standard()->path());
  const std::vector<std::string> stale{settings + "/.com.tolvenhart.radodora.json.tmp-a1B2c3",
                                       package_folder + "/.x.tmp-Zz9999",
                                       inbox + "/.Idea.md.tmp-q0W9e8"};
  for (const auto& path : stale)
    make_old_file(path);
  const std::vector<std::string> kept{inbox + "/.Other.md.tmp-abc",  // not our name
                                      inbox + "/.Fresh.md.tmp-r5T6y7"};
  make_old_file(kept[0]);
  t::write_file(kept[1], "being written");

  t::LogCapture log;
  launch();
  for (const auto& path : stale)
    EXPECT_FALSE(FileOperations::item_exists(path)) << path;
  for (const auto& path : kept)
    EXPECT_TRUE(FileOperations::item_exists(path)) << path;
  EXPECT_EQ(log.count("Removed a temporary file"), stale.size());
}

// A save cut short whose note was changed by another program before the next launch: the launch
// keeps the change, keeps the save's text beside the note, where the scan finds it as a note of
// its own, and tells the user where it is.
TEST_F(Package, AnInterruptedSaveOfANoteChangedSinceIsKeptBesideItAndShown) {
  launch();
  auto note = LibraryTest::note(marked("inbox"), "Plans", "old plans");
  const std::string path = *note->absolute_path();
  quit();
  pf::FileWriter::interrupt_saves_for_testing(pf::FileWriter::SaveStage::AfterRecoveryCopy);
  EXPECT_FALSE(pf::FileWriter::save_note_in_place(path, "new plans"));
  pf::FileWriter::interrupt_saves_for_testing(std::nullopt);
  t::write_file(path, "plans changed in another editor");

  t::AlertRecorder::clear();
  launch();
  const std::string copy = Categories::parent_path(path) + "/Plans (interrupted save).md";
  EXPECT_EQ(t::read_file(path), "plans changed in another editor");
  EXPECT_EQ(t::read_file(copy), "new plans");
  ASSERT_EQ(package().kept_saves().size(), 1u);
  EXPECT_EQ(package().kept_saves()[0].kept_path, copy);
  const auto alerts = t::AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].informative.find(copy), std::string::npos);
  auto found = CollectionSource::find_node_by_path_in_library(Categories::Location(copy)).node;
  ASSERT_TRUE(found);
  EXPECT_EQ(std::dynamic_pointer_cast<Note>(found)->content(), "new plans");
}

}  // namespace
