// The application's lifecycle: the data-version order and record, launches of the delegate in a
// fresh home and again, the migrations of older data, the system logger, crash reports and the
// privacy question, an index store that cannot be opened, the notice of files left out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/AppInfo.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/services/AnalyticsService.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/models/Migration.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/OutlineView.h"
#include "macos/unified_logger/TUnifiedLogger.h"
#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/NextResponder.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/RunLoopTimer.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
namespace t = radodora::testing;
using pf::FileOperations;
using t::AlertRecorder;

// ---- Version order ------------------------------------------------------------------------------

TEST(DataVersion, VersionsCompareByTheirNumberedParts) {
  struct Case {
    const char* stored;
    const char* other;
    bool earlier;
  };
  const Case cases[] = {
      {"", "1.2", true},       {"", "", false},           {"1.2", "", false},
      {"1.5.9", "1.6", true},  {"1.6.1", "1.6", false},   {"1.6", "1.6", false},
      {"1.6", "1.6.0", false}, {"1.6.0", "1.6", false},   {"1.6", "1.6.1", true},
      {"1.9", "1.10", true},   {"1.10", "1.9", false},    {"1.10", "1.6", false},
      {"1.2", "1.10", true},   {"1.7.0", "1.7.0", false}, {"1.6", "1.7.0", true},
      {"1.x", "1.6", false},   {"1.6", "1.x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppInfo::is_earlier(c.stored, c.other), c.earlier) << c.stored << " < " << c.other;
}

// ---- Launches of the delegate -----------------------------------------------------------------

std::string store_path() {
  return pf::StandardPaths::application_support() + "/" + Database::DATABASE_BASE() +
         "/default/metadata.sqlite";
}

std::string local_folder() {
  return *Categories::to_path(*CollectionSource::local_source_url());
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override { AlertRecorder::set_answer(1); }  // the privacy question: "No Thank You"
  void TearDown() override {
    quit();
    pf::Application::shared()->set_delegate(nullptr);
    AlertRecorder::install();  // a test that answered alerts its own way
  }

  // A new launch of the application in this fixture's home.
  // `early` runs between the two launch steps (files handed over before the window exists).
  AppDelegate& launch(const std::function<void(AppDelegate&)>& early = {}) {
    quit();
    Database::reset_for_testing();
    AppInfo::forget_for_testing();
    FileSystem::reset_for_testing();
    delegate_ = std::make_unique<AppDelegate>();
    pf::Application::shared()->set_delegate(delegate_.get());
    delegate_->application_will_finish_launching();
    if (early) early(*delegate_);
    delegate_->application_did_finish_launching();
    return *delegate_;
  }
  void quit() {
    if (!delegate_) return;
    delegate_->application_will_terminate();
    pf::Application::shared()->set_delegate(nullptr);
    delegate_.reset();
    pf::UserDefaults::reset_standard();
  }
  static size_t count_of(const std::string& message) {
    size_t n = 0;
    for (const auto& a : AlertRecorder::alerts())
      n += a.message == message;
    return n;
  }
  static std::set<std::string> node_names() {
    std::set<std::string> names;
    for (const auto& n : Note::array())
      names.insert(n->filename());
    for (const auto& c : NoteCollection::array())
      names.insert(c->filename() + "/");
    return names;
  }

  std::unique_ptr<AppDelegate> delegate_;
};

// Requests that arrive before the window exists wait for it, and the latest one wins: only its
// list is opened, after the privacy question, and the list is kept. A launch handed no files (it
// asks for the window only) is no request and replaces nothing.
TEST_F(Launch, OnlyTheLatestEarlyOpenRequestIsOpenedAfterThePrivacyQuestion) {
  std::vector<size_t> opened_at_question;
  pf::Alerts::set_interceptor([&](const pf::AlertRequest& r) {
    if (r.message == "Send Crash Reports and Statistics") {
      auto* main = delegate_ ? delegate_->main_controller() : nullptr;
      opened_at_question.push_back(main ? main->opened_files().size() : 99);
    }
    return 1;
  });
  t::LogCapture log;
  AppDelegate& d = launch([](AppDelegate& early) {
    early.application_open_urls({"/tmp/first.md"});
    early.application_open_urls({"/tmp/second.md", "/tmp/third"});
    EXPECT_EQ(early.urls_to_open(), (std::vector<std::string>{"/tmp/second.md", "/tmp/third"}));
    early.application_open_urls({});
  });
  EXPECT_TRUE(log.contains("Caching requested urls on startup: "));
  EXPECT_EQ(opened_at_question, std::vector<size_t>{0});
  ASSERT_NE(d.main_controller(), nullptr);
  EXPECT_EQ(d.main_controller()->opened_files(),
            (std::vector<std::string>{"/tmp/second.md", "/tmp/third"}));
  EXPECT_TRUE(log.contains("Opening requested urls: "));
  // Later requests go straight to it; the kept list stays as the launch left it.
  d.application_open_urls({"/tmp/fourth.md"});
  EXPECT_EQ(d.main_controller()->opened_files().back(), "/tmp/fourth.md");
  EXPECT_EQ(d.urls_to_open(), (std::vector<std::string>{"/tmp/second.md", "/tmp/third"}));
}

// A launch while the application runs (its request handed over, with files or none) brings the
// main window back from the hidden (minimized) state and to the front.
TEST_F(Launch, ALaunchWhileRunningBringsTheHiddenMainWindowForward) {
  AppDelegate& d = launch();
  ASSERT_NE(d.main_window(), nullptr);
  QWidget* window = d.main_window()->widget();
  d.main_window()->make_key_and_order_front();
  ASSERT_TRUE(t::run_until([&] { return window->isVisible(); }));
  for (const std::vector<std::string>& paths :
       {std::vector<std::string>{}, std::vector<std::string>{"/tmp/handed.md"}}) {
    SCOPED_TRACE(paths.size());
    window->showMinimized();
    ASSERT_TRUE(t::run_until([&] { return window->isMinimized(); }));
    d.application_open_urls(paths);
    EXPECT_TRUE(t::run_until([&] { return !window->isMinimized() && window->isVisible(); }));
    EXPECT_FALSE(d.main_window()->is_miniaturized());
  }
}

TEST_F(Launch, TheMainWindowKnowsItsControllerWhichFollowsItInTheChain) {
  AppDelegate& d = launch();
  ASSERT_NE(d.main_window(), nullptr);
  ASSERT_NE(d.window_controller(), nullptr);
  EXPECT_EQ(d.main_window()->window_controller(), d.window_controller());
  EXPECT_EQ(d.window_controller()->window().get(), d.main_window());
  EXPECT_EQ(d.window_controller()->content_view_controller().get(), d.main_controller());
  EXPECT_EQ(platform::appkit::next_responder({nullptr, d.main_window()}),
            (platform::appkit::ResponderLink{nullptr, d.window_controller()}));
  EXPECT_EQ(d.main_window()->send("nextResponder").as_object().get(), d.window_controller());
  EXPECT_EQ(d.window_controller()->object_class().name(), "NSWindowController");
}

TEST_F(Launch, AFreshHomeGetsThePackageTheStartupItemsDefaultsAndTheStamp) {
  AppDelegate& d = launch();
  ASSERT_NE(d.document_package(), nullptr);
  EXPECT_TRUE(FileOperations::is_folder(d.document_package()->package_path()));
  EXPECT_TRUE(FileOperations::is_regular_file(store_path()));
  for (const char* item : {"Inbox", "Radodora Documentation"})
    EXPECT_TRUE(FileOperations::is_folder(local_folder() + "/" + item)) << item;
  EXPECT_TRUE(FileOperations::is_regular_file(local_folder() + "/Inbox/Spark File.md"));
  EXPECT_TRUE(Preferences::is_privacy_asked());
  EXPECT_FALSE(Preferences::is_anonymous_system_profile());
  EXPECT_EQ(AppInfo::data_version(), "1.7.0");

  const auto banner = d.banner_lines(std::string());
  ASSERT_EQ(banner.size(), 12u);
  EXPECT_EQ(banner[0], std::string(78, '-'));
  EXPECT_EQ(banner[1], "  Name:         Radodora Markdown, 1.7.0 (170)");
  EXPECT_EQ(banner[4], "  Database:     " + store_path());
  EXPECT_EQ(banner[9], "  Upgraded From:") << "a first launch upgrades from the empty version";
  EXPECT_EQ(banner[10], "  Build Mode:   test");
  const auto nodes = node_names();

  // A second launch finds everything: no migration runs and nothing new is made.
  quit();
  t::LogCapture log;
  launch();
  EXPECT_FALSE(log.contains("Unable to migrate sections")) << "no upgrade, no migration";
  EXPECT_EQ(node_names(), nodes);
  EXPECT_EQ(AppInfo::data_version(), "1.7.0");
  EXPECT_EQ(count_of("Send Crash Reports and Statistics"), 1u) << "asked once";
}

TEST_F(Launch, AStoredNewerVersionIsNeitherMigratedNorStamped) {
  launch();
  AppInfo::default_()->set_value("data_version", pf::Value("1.10"));
  Database::save_now();
  quit();
  auto info = pf::Bundle::main().info_dictionary();
  info.set("CFBundleShortVersionString", pf::Value("1.9"));
  pf::Bundle::main().set_info_dictionary_for_testing(info);
  t::LogCapture log;
  launch();
  EXPECT_FALSE(log.contains("Unable to migrate sections"));
  EXPECT_EQ(AppInfo::data_version(), "1.10");
}

TEST_F(Launch, AnOldSectionsFolderBecomesTheLocalLibrary) {
  const std::string application = *Categories::to_path(*FileSystem::applicationDirectory());
  const std::string sections = application + "/Collection.radodora/sections";
  FileOperations::make_folders(sections + "/Projects");
  t::write_file(sections + "/Old.md", "old note\n");
  t::write_file(sections + "/Projects/Plan.md", "plan\n");
  t::LogCapture log;
  launch();
  EXPECT_TRUE(log.contains("Migrated sections to default location"));
  EXPECT_FALSE(FileOperations::item_exists(sections));
  EXPECT_EQ(t::read_file(local_folder() + "/Old.md"), "old note\n");
  EXPECT_EQ(t::read_file(local_folder() + "/Projects/Plan.md"), "plan\n");
  EXPECT_TRUE(FileOperations::is_folder(local_folder() + "/Inbox")) << "beside the start-up items";
  const auto names = node_names();
  EXPECT_TRUE(names.count("Old.md"));
  EXPECT_TRUE(names.count("Plan.md"));
}

TEST_F(Launch, ASectionsFolderNeverMovesOverALocalLibraryThatHoldsAnything) {
  const std::string application = *Categories::to_path(*FileSystem::applicationDirectory());
  const std::string sections = application + "/Collection.radodora/sections";
  FileOperations::make_folders(sections);
  t::write_file(sections + "/Old.md", "old\n");
  t::write_file(local_folder() + "/.hidden", "x");
  EXPECT_FALSE(Migration::migrate_to_v_1_2());
  EXPECT_EQ(t::read_file(sections + "/Old.md"), "old\n");
  EXPECT_EQ(t::read_file(local_folder() + "/.hidden"), "x");
}

// ---- The data of versions before 1.6
// -------------------------------------------------------------

// What the library looks like: each source with its type and bookmark, each node with its parent,
// source and (for notes) extension.
struct LibraryState {
  std::map<std::string, std::string> sources;  // name: type, whether it holds a bookmark
  std::map<std::string, std::string> nodes;    // name: parent, source, extension
  bool operator==(const LibraryState&) const = default;
};

std::string name_of(const std::shared_ptr<NoteCollection>& c) {
  return c ? c->name().value_or("?") : "-";
}
std::string name_of(const std::shared_ptr<CollectionSource>& s) {
  return s ? s->name().value_or("?") : "-";
}

std::shared_ptr<CollectionSource> local_source() {
  for (const auto& s : CollectionSource::array())
    if (s->is_local()) return s;
  return nullptr;
}

LibraryState library_state() {
  LibraryState state;
  for (const auto& s : CollectionSource::array())
    state.sources[name_of(s)] = s->source_type().value_or("") + (s->bookmark() ? ", bookmark" : "");
  for (const auto& c : NoteCollection::array())
    state.nodes[name_of(c) + "/"] =
        name_of(c->note_collection()) + ", " + name_of(c->collection_source());
  for (const auto& n : Note::array())
    state.nodes[n->name().value_or("?")] = name_of(n->note_collection()) + ", " +
                                           name_of(n->collection_source()) + ", " +
                                           n->file_ext().value_or("(none)");
  return state;
}

// A library left by a version before 1.6: the old note folder kept as a bookmark, a top folder
// and notes that belong to no source, extensions stored with and without their dot.
class OldInstall : public Launch {
 protected:
  void SetUp() override {
    Launch::SetUp();
    launch();
    notes_folder_ = t::fixture_folder("Notes");
    t::write_file(notes_folder_ + "/Kept.md", "kept\n");
    auto local = local_source();
    old_ = NoteCollection::create_item(pf::Dictionary{
        {"name", pf::Value("Old")}, {"parent", pf::Value(local->root_collection())}});
    auto plain = Note::create_item(pf::Dictionary{
        {"parent", pf::Value(old_)}, {"name", pf::Value("Plain")}, {"file_ext", pf::Value("md")}});
    auto dotted = Note::create_item(pf::Dictionary{{"parent", pf::Value(old_)},
                                                   {"name", pf::Value("Dotted")},
                                                   {"file_ext", pf::Value(".md")}});
    auto bare = Note::create_item(pf::Dictionary{
        {"parent", pf::Value(old_)}, {"name", pf::Value("Bare")}, {"file_ext", pf::Value("")}});
    // Older versions knew no sources: the folder hung at the top, it and its notes in none.
    old_->set_note_collection(nullptr);
    old_->set_to_one("collection_source", nullptr);
    for (const auto& n : {plain, dotted, bare})
      n->set_to_one("collection_source", nullptr);
    Database::save_now();
    RoridUrov::NSUserDefaults::set("current_version", pf::Value("1.5"));
    Preferences::set_animations(pf::Value(true));
  }
  void keep_bookmark_of(const std::string& folder) {
    RoridUrov::NSUserDefaults::set(
        "note_folder",
        pf::Value(*FileSystem::create_security_bookmark(Categories::Location(folder))));
  }
  static bool has_key(const char* key) { return !RoridUrov::NSUserDefaults::get(key).is_nil(); }

  std::string old() const { return name_of(old_); }

  std::string notes_folder_;
  std::shared_ptr<NoteCollection> old_;
};

TEST_F(OldInstall, TheOldNoteFolderBecomesASourceHoldingEverythingThatHadNone) {
  keep_bookmark_of(notes_folder_);
  const auto bookmark = RoridUrov::NSUserDefaults::get("note_folder");
  ASSERT_TRUE(bookmark.is_data());
  ASSERT_TRUE(FileSystem::resolve_security_bookmark(bookmark.as_data()).url);
  Migration::migrate_to_v_1_6();

  std::shared_ptr<CollectionSource> notes;
  for (const auto& s : CollectionSource::array())
    if (s->name() == "Notes") notes = s;
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->source_type(), "folder");
  EXPECT_EQ(pf::Value(*notes->bookmark()), bookmark) << "it holds the stored bookmark";
  const auto state = library_state();
  EXPECT_EQ(state.nodes.at(old() + "/"), "Notes, Notes") << "under the new source's root";
  EXPECT_EQ(state.nodes.at("Plain"), old() + ", Notes, .md");
  EXPECT_EQ(state.nodes.at("Dotted"), old() + ", Notes, .md");
  EXPECT_EQ(state.nodes.at("Bare"), old() + ", Notes, .");
  for (const auto& c : NoteCollection::array())
    EXPECT_NE(c->collection_source(), nullptr) << name_of(c);
  for (const auto& n : Note::array()) {
    EXPECT_NE(n->collection_source(), nullptr) << n->filename();
    EXPECT_EQ(n->file_ext().value_or("").substr(0, 1), ".") << n->filename();
  }
  for (const auto& s : CollectionSource::array())
    EXPECT_NE(s->root_collection()->note_collection(), s->root_collection()) << name_of(s);
  EXPECT_FALSE(has_key("note_folder"));
  EXPECT_FALSE(has_key("current_version"));
  EXPECT_FALSE(Preferences::is_animations());

  // Run again on data that is migrated already: nothing changes.
  Database::save_now();
  const auto migrated = library_state();
  Migration::migrate_to_v_1_6();
  EXPECT_EQ(library_state(), migrated);
}

TEST_F(OldInstall, TheLocalLibraryFolderAsTheOldNoteFolderKeepsTheLocalSource) {
  keep_bookmark_of(local_folder());
  const size_t sources = CollectionSource::array().size();
  Migration::migrate_to_v_1_6();
  EXPECT_EQ(CollectionSource::array().size(), sources) << "no folder source is made";
  const auto local = local_source();
  const auto state = library_state();
  EXPECT_EQ(state.nodes.at(old() + "/"), name_of(local->root_collection()) + ", " + name_of(local));
  EXPECT_EQ(state.nodes.at("Plain"), old() + ", " + name_of(local) + ", .md");
  EXPECT_EQ(local->root_collection()->note_collection(), nullptr) << "never its own parent";
  EXPECT_FALSE(has_key("note_folder"));
}

TEST_F(OldInstall, AMissingOrUnresolvableBookmarkChangesNothingAndKeepsTheKeys) {
  const auto before = library_state();
  Migration::migrate_to_v_1_6();
  EXPECT_EQ(library_state(), before) << "no bookmark";
  EXPECT_TRUE(has_key("current_version"));
  EXPECT_FALSE(Preferences::is_animations()) << "switched off in every case";

  const std::string gone = t::fixture_folder("Gone");
  keep_bookmark_of(gone);
  FileOperations::remove(gone);
  Migration::migrate_to_v_1_6();
  EXPECT_EQ(library_state(), before) << "a bookmark to a folder that went";
  EXPECT_TRUE(has_key("note_folder"));
  EXPECT_TRUE(has_key("current_version"));

  RoridUrov::NSUserDefaults::set("note_folder", pf::Value(pf::Data(std::string("not a bookmark"))));
  Migration::migrate_to_v_1_6();
  EXPECT_EQ(library_state(), before) << "bytes that are no bookmark";
  EXPECT_TRUE(has_key("note_folder"));
  EXPECT_TRUE(has_key("current_version"));
}

TEST_F(Launch, AStoreThatCannotBeOpenedIsReportedAndQuittingChangesNoFile) {
  launch();
  const std::string elsewhere = t::fixture_folder("Elsewhere");
  t::write_file(elsewhere + "/Far.md", "far away\n");
  CollectionSource::create_item(pf::Dictionary{{"name", pf::Value("Elsewhere")},
                                               {"source_url", pf::Value(elsewhere)},
                                               {"source_type", "folder"}});
  t::write_file(local_folder() + "/Mine.md", "mine\n");
  delegate_->document_package()->refresh_sources();
  quit();

  // Another program left junk in the store's place.
  for (const char* journal : {"-wal", "-shm"})
    FileOperations::remove(store_path() + journal);
  const std::string junk = "this is no index store, just junk that fills a page or so\n";
  t::write_file(store_path(), junk);

  AlertRecorder::clear();
  AlertRecorder::set_answer(0);  // "Quit"
  AppDelegate& failed = launch();
  EXPECT_TRUE(failed.is_launch_failed());
  ASSERT_EQ(count_of("The library index could not be opened."), 1u);
  const auto alert = AlertRecorder::alerts().front();
  EXPECT_NE(alert.informative.find(store_path()), std::string::npos) << "it names the file";
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Quit", "Rebuild Index"}));
  quit();
  EXPECT_EQ(t::read_file(store_path()), junk);
  EXPECT_EQ(t::read_file(local_folder() + "/Mine.md"), "mine\n");
  EXPECT_EQ(t::read_file(elsewhere + "/Far.md"), "far away\n");

  // Rebuilding keeps the junk aside and indexes the local library again from the disk.
  AlertRecorder::clear();
  AlertRecorder::set_answer(1);  // "Rebuild Index"
  AppDelegate& rebuilt = launch();
  EXPECT_FALSE(rebuilt.is_launch_failed());
  std::vector<std::string> aside;
  const std::string folder = std::filesystem::path(store_path()).parent_path();
  const auto entries = FileOperations::list_folder(folder);
  ASSERT_TRUE(entries);
  for (const auto& name : *entries)
    if (name.find("metadata.sqlite.unopenable-") == 0) aside.push_back(name);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(t::read_file(folder + "/" + aside[0]), junk);
  const auto names = node_names();
  EXPECT_TRUE(names.count("Mine.md"));
  EXPECT_FALSE(names.count("Far.md")) << "other sources are added again by the user";
  EXPECT_EQ(CollectionSource::where(pf::Dictionary{{"name", "Elsewhere"}}).count(), 0);
  EXPECT_EQ(t::read_file(local_folder() + "/Mine.md"), "mine\n");
  EXPECT_EQ(t::read_file(elsewhere + "/Far.md"), "far away\n");
}

// The launch refreshes every source before it builds the menu bar and the window, on the main
// thread and to its end: a note added and one removed while the application was closed are in
// the index and in the sidebar when the window first shows. The refresh leaves out a fifo with a
// note's name, so its announcement shows when the scan ran.
TEST_F(Launch, ARelaunchRefreshesItsSourcesBeforeItsWindowExists) {
  launch();
  const std::string library = local_folder();
  t::write_file(library + "/Gone.md", "gone\n");
  delegate_->document_package()->refresh_sources();
  quit();
  FileOperations::remove(library + "/Gone.md");
  t::write_file(library + "/Added.md", "added\n");
  ASSERT_EQ(::mkfifo((library + "/pipe.md").c_str(), 0644), 0);
  platform::appkit::MenuBar::set_main_menu(nullptr);  // the first launch's

  // What stood at the moment the scan announced what it left out.
  bool announced = false, window_then = true, menu_then = true;
  auto observer = App::notification_center().observe(
      CollectionSource::kLeftOutNotification, [&](const pf::Notification&) {
        announced = true;
        window_then = delegate_ && delegate_->main_window() != nullptr;
        menu_then = platform::appkit::MenuBar::main_menu() != nullptr;
      });
  AppDelegate& d = launch();
  App::notification_center().unobserve(observer);
  EXPECT_TRUE(announced) << "the launch's refresh left the fifo out";
  EXPECT_FALSE(window_then) << "the window comes after the refresh";
  EXPECT_FALSE(menu_then) << "the menu bar comes after the refresh";
  ASSERT_NE(d.main_controller(), nullptr);
  EXPECT_TRUE(node_names().count("Added.md")) << "refreshed before the launch returned";
  EXPECT_FALSE(node_names().count("Gone.md"));
  // The sidebar was made from the refreshed index: the library's folder shows the new note
  // without anything reloading it.
  auto& outline = *d.main_controller()->sidebar_controller()->outline_view();
  const auto shown_rows = [&] {
    std::set<std::string> names;
    for (int64_t r = 0; r < outline.number_of_rows(); ++r)
      if (auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(outline.item_at_row(r)))
        names.insert(node->filename());
    return names;
  };
  for (const auto& n : Note::array())
    if (n->filename() == "Added.md") outline.row_for_item_expand_parents(n);
  EXPECT_TRUE(shown_rows().count("Added.md"));
  EXPECT_FALSE(shown_rows().count("Gone.md"));
  // The folders are watched from then on: a note written now reaches the index by itself.
  t::write_file(library + "/Later.md", "later\n");
  EXPECT_TRUE(t::run_until([] { return node_names().count("Later.md") > 0; }));
}

// A launch handed files to open refreshes before its window: they are looked up in the index.
TEST_F(Launch, ALaunchHandedFilesRefreshesBeforeItsWindow) {
  launch();
  const std::string library = local_folder();
  quit();
  t::write_file(library + "/Opened.md", "opened\n");
  launch([&](AppDelegate& early) { early.application_open_urls({library + "/Opened.md"}); });
  EXPECT_TRUE(node_names().count("Opened.md"));
}

// The last selection is restored while the window is built; files handed over at launch are
// opened after it, and their selection replaces the restored one, which the history keeps: the
// window shows the file handed over, and Back shows the item restored. Without files, the
// restored item is shown with nothing to go back to.
TEST_F(Launch, AFileHandedOverAtLaunchIsShownAndBackShowsTheRestoredSelection) {
  launch();
  const std::string library = local_folder();
  t::write_file(library + "/Restored.md", "# Restored\n");
  delegate_->document_package()->refresh_sources();
  std::shared_ptr<Note> restored;
  for (const auto& n : Note::array())
    if (n->filename() == "Restored.md") restored = n;
  ASSERT_NE(restored, nullptr);
  delegate_->main_controller()->sidebar_controller()->expand_select_item(restored);
  ASSERT_TRUE(t::run_until(
      [&] { return delegate_->main_controller()->content_controller()->item() == restored; }));
  quit();
  const std::string handed = t::fixture_folder("Outside") + "/Handed.md";
  t::write_file(handed, "# Handed over\n");

  const auto shown = [&] {
    const auto item = delegate_->main_controller()->content_controller()->item();
    return item ? item->filename() : std::string();
  };
  AppDelegate& with_file = launch([&](AppDelegate& early) {
    early.set_restores_selection_for_testing(true);
    early.application_open_urls({handed});
  });
  ASSERT_NE(with_file.main_controller(), nullptr);
  EXPECT_EQ(shown(), "Handed.md");
  EXPECT_EQ(with_file.window_title().rfind("Handed.md", 0), 0u) << with_file.window_title();
  ASSERT_TRUE(with_file.main_controller()->enable_history_back()) << "the restored item is kept";
  EXPECT_FALSE(with_file.main_controller()->enable_history_forward());
  with_file.main_controller()->history_back_clicked(nullptr);
  EXPECT_TRUE(t::run_until([&] { return shown() == "Restored.md"; })) << shown();
  EXPECT_TRUE(with_file.main_controller()->enable_history_forward());
  with_file.main_controller()->history_forward_clicked(nullptr);
  EXPECT_TRUE(t::run_until([&] { return shown() == "Handed.md"; })) << shown();
  quit();

  // Quitting stored the file handed over as the selection: the next launch restores it, alone.
  AppDelegate& alone =
      launch([](AppDelegate& early) { early.set_restores_selection_for_testing(true); });
  EXPECT_EQ(shown(), "Handed.md");
  EXPECT_FALSE(alone.main_controller()->enable_history_back());
}

// ---- Files the library leaves out
// ----------------------------------------------------------------

constexpr const char* kNotShown = "not shown in the library";

// What the main window shows in its visible text fields and text areas: what a user reads there.
std::string window_text(const AppDelegate& d) {
  std::string text;
  QWidget* window = d.main_window() ? d.main_window()->widget() : nullptr;
  if (!window) return text;
  for (auto* line : window->findChildren<QLineEdit*>())
    if (line->isVisible()) text += line->text().toStdString() + "\n";
  for (auto* area : window->findChildren<QPlainTextEdit*>())
    if (area->isVisible()) text += area->toPlainText().toStdString() + "\n";
  return text;
}

bool window_shows(const AppDelegate& d, const std::string& fragment) {
  return window_text(d).find(fragment) != std::string::npos;
}

QPushButton* window_button(const AppDelegate& d, const QString& title) {
  for (auto* button : d.main_window()->widget()->findChildren<QPushButton*>())
    if (button->isVisible() && button->text() == title) return button;
  return nullptr;
}

size_t left_out_alerts() {
  size_t n = 0;
  for (const auto& a : AlertRecorder::alerts())
    n += (a.message + a.informative).find(kNotShown) != std::string::npos;
  return n;
}

// Runs the event loop until what the launch queued for its first turns has run.
void finish_launch_turns() {
  bool done = false;
  auto timer = pf::RunLoopTimer::scheduled(
      0, [&](pf::RunLoopTimer&) { pf::DispatchQueue::main()->async([&] { done = true; }); });
  ASSERT_TRUE(t::run_until([&] { return done; }));
}

// The files a scan leaves out are named in a notice across the main window, never in a modal
// alert, and each is named once: the next launch, which finds them left out again, names only
// what is new or changed, and a launch with nothing new shows no notice. ":" is an ordinary
// character of file names on this system: such a note is in the library and shown.
TEST_F(Launch, FilesLeftOutAreNamedOnceInANoticeInTheWindowAcrossLaunches) {
  const std::string library = local_folder();
  ASSERT_TRUE(FileOperations::make_folders(library));
  ASSERT_EQ(::mkfifo((library + "/pipe.md").c_str(), 0644), 0);
  t::write_file(library + "/Plan.md", "upper\n");
  t::write_file(library + "/plan.md", "lower\n");
  t::write_file(library + "/a:b.md", "# A colon\n");

  AppDelegate& first = launch();
  ASSERT_TRUE(t::run_until([&] { return window_shows(first, kNotShown); })) << window_text(first);
  EXPECT_EQ(left_out_alerts(), 0u) << "named in the window, not in a modal alert";
  EXPECT_TRUE(window_shows(first, "2 files are not shown in the library.")) << window_text(first);
  // Details lists each file with its path and why.
  QPushButton* details = window_button(first, "Details");
  ASSERT_TRUE(details);
  details->click();
  ASSERT_TRUE(t::run_until([&] { return window_shows(first, library + "/pipe.md: "); }));
  EXPECT_TRUE(window_shows(first, library + "/pipe.md: it is not a regular file"));
  EXPECT_TRUE(window_shows(first, library + "/plan.md: ") ||
              window_shows(first, library + "/Plan.md: "))
      << window_text(first);
  EXPECT_FALSE(window_shows(first, "a:b.md")) << "not left out";

  // The note whose name holds ":" is in the library, and selecting it shows it.
  const auto notes = Note::array();
  const auto colon = std::find_if(notes.begin(), notes.end(),
                                  [](const auto& n) { return n->filename() == "a:b.md"; });
  ASSERT_NE(colon, notes.end()) << "a:b.md is indexed";
  auto& outline = *first.main_controller()->sidebar_controller()->outline_view();
  const int64_t row = outline.row_for_item_expand_parents(*colon);
  ASSERT_GE(row, 0) << "a:b.md has a row in the sidebar";
  outline.select_row_indexes({row});
  ASSERT_TRUE(t::run_until(
      [&] { return first.main_controller()->content_controller()->item() == *colon; }));
  EXPECT_EQ(first.main_window()->title().rfind("a:b.md", 0), 0u) << first.main_window()->title();

  // Dismiss takes the notice away.
  QPushButton* dismiss = window_button(first, "Dismiss");
  ASSERT_TRUE(dismiss);
  dismiss->click();
  ASSERT_TRUE(t::run_until([&] { return !window_shows(first, kNotShown); }));
  quit();

  // The next launch finds the same files left out, and names only the one made meanwhile.
  ASSERT_EQ(::mkfifo((library + "/other.md").c_str(), 0644), 0);
  AppDelegate& second = launch();
  ASSERT_TRUE(t::run_until([&] { return window_shows(second, kNotShown); }));
  EXPECT_TRUE(window_shows(second, "\xE2\x80\x9Cother.md\xE2\x80\x9D is not shown in the library."))
      << window_text(second);
  window_button(second, "Details")->click();
  ASSERT_TRUE(t::run_until([&] { return window_shows(second, library + "/other.md: "); }));
  EXPECT_FALSE(window_shows(second, "pipe.md")) << window_text(second);
  EXPECT_FALSE(window_shows(second, "lan.md")) << window_text(second);
  quit();

  // Nothing new: no notice at all.
  AppDelegate& third = launch();
  finish_launch_turns();
  EXPECT_FALSE(window_shows(third, kNotShown)) << window_text(third);
  quit();

  // A file that changed (a fifo made anew) is named again, alone.
  ASSERT_EQ(::unlink((library + "/pipe.md").c_str()), 0);
  ASSERT_EQ(::mkfifo((library + "/pipe.md").c_str(), 0600), 0);
  AppDelegate& fourth = launch();
  ASSERT_TRUE(t::run_until([&] { return window_shows(fourth, kNotShown); }));
  EXPECT_TRUE(window_shows(fourth, "\xE2\x80\x9Cpipe.md\xE2\x80\x9D is not shown in the library."))
      << window_text(fourth);
  EXPECT_EQ(left_out_alerts(), 0u);
}

// ---- Crash reports, usage events, the privacy question --------------------------------------

size_t launched_reports() {
  size_t n = 0;
  const auto files = FileOperations::list_folder(pf::CrashReporter::reports_folder());
  if (!files) return 0;
  for (const auto& f : *files)
    n += t::read_file(pf::CrashReporter::reports_folder() + "/" + f).find("\"Launched\"") !=
         std::string::npos;
  return n;
}

TEST_F(Launch, ReportsAreKeptOnlyInReleaseAndOnlyWithConsent) {
  // Test mode, consent given: nothing.
  Preferences::set_anonymous_system_profile(pf::Value(true));
  AnalyticsService::enable_analytics();
  AnalyticsService::log_event("launched");
  EXPECT_FALSE(pf::CrashReporter::is_started());
  EXPECT_EQ(launched_reports(), 0u);

  pf::BuildMode::set("release");
  // Release, no consent: nothing.
  Preferences::set_anonymous_system_profile(pf::Value(false));
  AnalyticsService::enable_analytics();
  AnalyticsService::log_event("launched");
  EXPECT_FALSE(pf::CrashReporter::is_started());

  // The first launch asks; "OK" starts the reporter, but this launch's event was decided before.
  AlertRecorder::set_answer(0);
  launch();
  EXPECT_TRUE(Preferences::is_anonymous_system_profile());
  EXPECT_TRUE(pf::CrashReporter::is_started());
  EXPECT_EQ(launched_reports(), 0u);
  const auto question = AlertRecorder::alerts().back();
  EXPECT_EQ(question.message, "Send Crash Reports and Statistics");
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"OK", "No Thank You"}));
  EXPECT_EQ(pf::Alerts::default_answer(question), -1) << "Return answers nothing";
  EXPECT_EQ(pf::Alerts::escape_answer(question), -1) << "Escape gives no consent";
  EXPECT_FALSE(question.help) << "this build has no privacy policy address";
  EXPECT_EQ(question.informative.find("help icon"), std::string::npos);

  // Each later launch with consent: one "Launched"; the question is not asked again.
  pf::CrashReporter::reset_for_testing();
  launch();
  EXPECT_EQ(launched_reports(), 1u);
  pf::CrashReporter::reset_for_testing();
  launch();
  EXPECT_EQ(launched_reports(), 2u);
  EXPECT_EQ(count_of("Send Crash Reports and Statistics"), 1u);

  // Other events never leave.
  AnalyticsService::log_event("dark_mode", pf::Dictionary{{"status", pf::Value(true)}});
  AnalyticsService::log_event("no such event");
  EXPECT_EQ(launched_reports(), 2u);
  pf::BuildMode::set("test");
}

// The privacy question as the first launch shows it, through the real dialog: consent comes only
// from a click on "OK". Neither button is drawn as the default and Return leaves the question up
// with nothing stored; Escape and the window's close button dismiss it with nothing more stored;
// "No Thank You" stores false. The question is not asked again however it ended.
TEST_F(Launch, ThePrivacyQuestionIsAnsweredOnlyByAClickOnItsButtons) {
  struct RealDialogs {
    RealDialogs() {
      pf::Alerts::set_interceptor(nullptr);
      platform::appkit::install_alert_presenter();
    }
    ~RealDialogs() {
      pf::Alerts::set_presenter(nullptr);
      AlertRecorder::install();
    }
  } real_dialogs;
  const auto key = [](Qt::Key k) {
    return [k](QMessageBox& box) {
      QWidget* focus = box.focusWidget() ? box.focusWidget() : &box;
      QTest::keyClick(focus, k);
    };
  };
  const auto click = [](const char* title) {
    return [title](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (b->text() == title) b->click();
    };
  };
  struct Case {
    const char* label;
    bool consent_before;
    std::function<void(QMessageBox&)> answer;  // after Return was pressed
    bool consent_after;
  };
  const std::vector<Case> cases = {
      {"Return, then Escape", false, key(Qt::Key_Escape), false},
      {"Escape", true, key(Qt::Key_Escape), true},
      {"the close button", true, [](QMessageBox& box) { box.close(); }, true},
      {"OK", false, click("OK"), true},
      {"No Thank You", true, click("No Thank You"), false},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool shown = false, drawn_as_default = true, up_after_return = false;
    bool stored_after_return = !c.consent_before;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || box->text() != "Send Crash Reports and Statistics")
          continue;
        poll.stop();
        shown = true;
        drawn_as_default = box->defaultButton() != nullptr;
        for (auto* b : box->findChildren<QPushButton*>())
          drawn_as_default |= b->isDefault() || b->autoDefault();
        key(Qt::Key_Return)(*box);
        QApplication::processEvents();
        up_after_return = box->isVisible();
        stored_after_return = Preferences::is_anonymous_system_profile();
        c.answer(*box);
        QApplication::processEvents();
        // A question still up would hold the test: the second button ends it.
        if (box->isVisible())
          for (QAbstractButton* b : box->buttons())
            if (b->text() == "No Thank You") b->click();
        return;
      }
    });
    poll.start();
    if (first) {
      ASSERT_FALSE(c.consent_before) << "a fresh home has no consent";
      launch();  // a first launch asks at its end
      first = false;
    } else {
      Preferences::set_privacy_asked(pf::Value(false));
      Preferences::set_anonymous_system_profile(pf::Value(c.consent_before));
      delegate_->ask_usage_stats();
    }
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(drawn_as_default);
    EXPECT_TRUE(up_after_return) << "Return does not answer the question";
    EXPECT_EQ(stored_after_return, c.consent_before) << "nothing stored by Return";
    EXPECT_EQ(Preferences::is_anonymous_system_profile(), c.consent_after);
    EXPECT_TRUE(Preferences::is_privacy_asked());
  }
}

TEST(CrashReporter, TheTestCrashWritesItsReportAndEndsTheProcess) {
  EXPECT_DEATH(
      {
        pf::CrashReporter::start({"", false});
        pf::CrashReporter::crash();
      },
      "");
  // The child wrote into the shared folder before it ended.
  const auto files = FileOperations::list_folder(pf::CrashReporter::reports_folder());
  ASSERT_TRUE(files);
  bool found = false;
  for (const auto& f : *files)
    found |= t::read_file(pf::CrashReporter::reports_folder() + "/" + f).find("test crash") !=
             std::string::npos;
  EXPECT_TRUE(found);
}

// ---- The system logger --------------------------------------------------------------------------

TEST(UnifiedLogger, MessagesAreDataAndPrivatePartsAreRecordsOfTheirOwn) {
  TUnifiedLogger logger("com.tolvenhart.radodora", "General");
  t::LogCapture log;
  logger.log_info("Opening %s %n now");
  logger.log_info("public only", std::nullopt);
  logger.log_error("with a private part", std::string("/home/someone/secret.md"));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Opening %s %n now");
  EXPECT_EQ(records[0].subsystem, "com.tolvenhart.radodora");
  EXPECT_EQ(records[0].category, "General");
  EXPECT_EQ(records[1].message, "public only");
  EXPECT_EQ(records[2].message, "with a private part");
  EXPECT_TRUE(records[2].private_part.empty());
  EXPECT_EQ(records[3].message, "  private: ");
  EXPECT_EQ(records[3].private_part, "/home/someone/secret.md");
  EXPECT_EQ(records[3].level, pf::LogLevel::Error);

  // A level that is not collected writes neither record.
  pf::Log::set_minimum_level(pf::LogLevel::Error);
  logger.log_info("dropped", std::string("also dropped"));
  logger.log_debug("dropped too");
  EXPECT_EQ(log.records().size(), 4u);
  logger.log_fault("kept");
  EXPECT_EQ(log.records().size(), 5u);
}

}  // namespace
