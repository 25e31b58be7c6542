// The change monitor over a real library folder with real file-system events: outside changes of
// every kind reach the index (at once in the test build, and with the release latency and
// coalescing switched on), bursts give one rescan, the application's own saves none; the queue's
// merging, the choice of handler, and the cases that must never cost the index a node.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/vezodazi_zazivu/models/concerns/ChangeMonitorOSX.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/store/Coordinator.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using Concerns::ChangeOperation;
using pf::FileOperations;
namespace t = radodora::testing;

constexpr double kTimeout = 20.0;  // generous: the machine is shared

// Changes as another program makes them: not through the application's file layer, which records
// its own changes.
bool outside_move(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
bool outside_remove(const std::string& path) {
  std::error_code error;
  return std::filesystem::remove_all(path, error) > 0 && !error;
}

class ChangeMonitor : public OneSourceTest {
 protected:
  ChangeMonitor() : OneSourceTest("Library") {}
  void SetUp() override {
    OneSourceTest::SetUp();
    tokens.push_back(
        App::notification_center().observe("FolderChanged", [this](const pf::Notification& n) {
          folder_changed.push_back(n.object.is_string() ? n.object.as_string() : "(none)");
        }));
    tokens.push_back(App::notification_center().observe(
        "ContentChangedOnDisk", [this](const pf::Notification& n) {
          if (auto node = n.object.object_as<Concerns::NoteFilesystem>())
            changed_on_disk.push_back(node->filename());
        }));
  }
  void TearDown() override {
    for (const auto& token : tokens)
      App::notification_center().unobserve(token);
    source->disable_file_monitoring();
    OneSourceTest::TearDown();
  }
  void monitor() {
    source->disable_file_monitoring();
    source->enable_file_monitoring(source.get());
    ASSERT_TRUE(source->is_file_monitoring());
  }
  // Waits until the index mirrors the disk.
  bool settles() {
    return t::run_until([&] { return disk_items(dir) == index_items(source); }, kTimeout);
  }
  std::shared_ptr<Note> find_note(const std::string& relative) {
    return std::dynamic_pointer_cast<Note>(
        source->find_node_by_path(Categories::Location(dir + "/" + relative)).node);
  }
  ChangeOperation operation(const std::shared_ptr<NoteCollection>& c,
                            std::optional<int64_t> level) {
    return ChangeOperation{c->object_id(), *c->absolute_path(), level};
  }
  std::vector<std::pair<std::string, std::optional<int64_t>>> queue() {
    std::vector<std::pair<std::string, std::optional<int64_t>>> out;
    for (const auto& op : source->changed_operation_queue())
      out.emplace_back(op.collection()->relative_path(), op.refresh_level);
    return out;
  }

  std::vector<pf::NotificationCenter::ObserverToken> tokens;
  std::vector<std::string> folder_changed;
  std::vector<std::string> changed_on_disk;
};

// In the test build every change reaches the index inside its event's handling.
TEST_F(ChangeMonitor, OutsideChangesReachTheIndexAtOnceInTheTestBuild) {
  auto a = collection(root, "A");
  collection(root, "B");
  auto kept = note(a, "kept", "v1");
  monitor();

  make_file(dir + "/A/new.md", "new");  // created
  ASSERT_TRUE(settles());
  make_file(dir + "/C/D/deep.md", "deep");  // a folder tree
  ASSERT_TRUE(settles());
  ASSERT_TRUE(outside_move(dir + "/A/new.md", dir + "/A/renamed.md"));
  ASSERT_TRUE(settles());
  ASSERT_TRUE(outside_move(dir + "/A/renamed.md", dir + "/B/renamed.md"));
  ASSERT_TRUE(settles());
  ASSERT_TRUE(outside_remove(dir + "/C"));
  ASSERT_TRUE(settles());

  // Another editor's atomic save of an indexed note: a temporary file renamed over it.
  const std::string identity = kept->object_id_string();
  make_file(dir + "/A/kept.md.tmp", "v2");
  ASSERT_EQ(::rename((dir + "/A/kept.md.tmp").c_str(), (dir + "/A/kept.md").c_str()), 0);
  ASSERT_TRUE(t::run_until(
      [&] { return std::count(changed_on_disk.begin(), changed_on_disk.end(), "kept.md") > 0; },
      kTimeout));
  ASSERT_TRUE(settles());
  EXPECT_EQ(find_note("A/kept.md")->object_id_string(), identity) << "the same node";
  EXPECT_EQ(find_note("A/kept.md")->content(true), "v2");
  expect_disk_and_index_agree(source);
}

// The release behaviour: events batched over a latency, rescans coalesced over a delay.
TEST_F(ChangeMonitor, WithLatencyAndCoalescingBurstsGiveOneRescanAndOwnSavesNone) {
  FSEventsCollection::use_release_behaviour_for_testing(0.2);
  Concerns::ChangeMonitorOSX::set_coalescing_delay_for_testing(1.0);
  auto a = collection(root, "A");
  auto kept = note(a, "kept", "v1");
  auto own = note(root, "own", "mine");
  monitor();
  // The folders were just made by the application: changes below them would count as its own
  // for a moment. What follows is another program's doing.
  pf::OwnWrites::forget_all();

  // A burst of new notes: one rescan, one "FolderChanged" without an object.
  for (int i = 0; i < 25; ++i)
    make_file(dir + "/A/burst " + std::to_string(i) + ".md", "x");
  ASSERT_TRUE(settles());
  t::run_for(1.5);
  EXPECT_EQ(std::count(folder_changed.begin(), folder_changed.end(), "(none)"), 1);

  // The application's own saves: nothing reaches the monitor.
  folder_changed.clear();
  changed_on_disk.clear();
  for (const char* text : {"one", "two", "three"})
    ASSERT_TRUE(own->set_content(text));
  ASSERT_TRUE(own->rename("own renamed"));
  t::run_for(2.0);
  EXPECT_TRUE(folder_changed.empty());
  EXPECT_TRUE(changed_on_disk.empty());

  // Another editor deletes and writes the note again within one batch: a change, never a removal.
  const std::string identity = kept->object_id_string();
  ASSERT_TRUE(outside_remove(dir + "/A/kept.md"));
  make_file(dir + "/A/kept.md", "v2");
  ASSERT_TRUE(t::run_until([&] { return !changed_on_disk.empty(); }, kTimeout));
  EXPECT_EQ(changed_on_disk, std::vector<std::string>{"kept.md"});
  EXPECT_FALSE(kept->is_deleted());
  EXPECT_EQ(find_note("A/kept.md")->object_id_string(), identity);

  // Folders made, renamed and removed; a note renamed over by an atomic save.
  make_file(dir + "/F/G/inside.md", "x");
  ASSERT_TRUE(settles());
  ASSERT_TRUE(outside_move(dir + "/F", dir + "/F2"));
  ASSERT_TRUE(settles());
  ASSERT_TRUE(outside_remove(dir + "/F2/G"));
  ASSERT_TRUE(settles());
  make_file(dir + "/A/.kept.md.swp", "v3");
  ASSERT_EQ(::rename((dir + "/A/.kept.md.swp").c_str(), (dir + "/A/kept.md").c_str()), 0);
  ASSERT_TRUE(t::run_until([&] { return changed_on_disk.size() >= 2; }, kTimeout));
  EXPECT_EQ(find_note("A/kept.md")->object_id_string(), identity);
  expect_disk_and_index_agree(source);
}

// Queued rescans: folders compared by path components, the deeper level kept for one folder, and
// a whole-tree rescan inside a folder folded into one of that folder.
TEST_F(ChangeMonitor, QueuedRescansMergeByComponentsKeepingTheDeeperLevel) {
  auto a = collection(root, "a");
  auto ab = collection(root, "ab");
  auto sub = collection(a, "sub");
  using Queue = std::vector<std::pair<std::string, std::optional<int64_t>>>;
  struct Case {
    std::vector<ChangeOperation> ops;
    Queue expected;
  };
  const std::vector<Case> cases{
      {{operation(ab, std::nullopt), operation(a, 0)}, {{"ab", std::nullopt}, {"a", 0}}},
      {{operation(a, std::nullopt), operation(ab, 0)}, {{"a", std::nullopt}, {"ab", 0}}},
      {{operation(sub, std::nullopt), operation(a, 0)}, {{"a", std::nullopt}}},
      {{operation(a, std::nullopt), operation(a, 0)}, {{"a", std::nullopt}}},
      {{operation(a, 0), operation(a, std::nullopt)}, {{"a", std::nullopt}}},
      {{operation(a, 0), operation(a, 0)}, {{"a", 0}}},
      {{operation(sub, 0), operation(a, std::nullopt)}, {{"a/sub", 0}, {"a", std::nullopt}}},
  };
  for (const auto& c : cases) {
    for (const auto& op : c.ops)
      source->add_to_operation_queue(op);
    EXPECT_EQ(queue(), c.expected);
    source->execute_operation_queue();
    EXPECT_TRUE(source->changed_operation_queue().empty());
  }
}

// A rescan queued for a collection that left the index meanwhile is skipped; the run still ends
// with one "FolderChanged".
TEST_F(ChangeMonitor, RescansOfDeletedCollectionsAreSkipped) {
  auto gone = collection(root, "Gone");
  auto kept = collection(root, "Kept");
  source->add_to_operation_queue(operation(gone, std::nullopt));
  source->add_to_operation_queue(operation(kept, std::nullopt));
  make_file(dir + "/Kept/late.md", "x");
  gone->destroy();
  Database::save_now();
  source->execute_operation_queue();
  EXPECT_EQ(folder_changed, std::vector<std::string>{"(none)"});
  EXPECT_EQ(kept->children_count(), 1);
}

// One handler per event, by the first of removed, renamed, created, modified, root changed; and
// nothing outside the source, nor the source's own folder, is ever removed from the index.
TEST_F(ChangeMonitor, HandlersAndRemovalsThatMustNotDeleteNodes) {
  auto a = collection(root, "A");
  auto n = note(a, "n", "text");
  const pf::Url url = pf::Url::file_url(dir + "/A/n.md");
  source->file_changed(url, pf::Dictionary{{"isModified", true}, {"isRootChanged", true}});
  EXPECT_EQ(changed_on_disk, std::vector<std::string>{"n.md"});
  source->file_changed(url, pf::Dictionary{{"isRenamed", true}, {"isCreated", true}});
  EXPECT_EQ(changed_on_disk.size(), 2u) << "renamed: the node is there, so it is a change";
  EXPECT_TRUE(source->changed_operation_queue().empty());

  for (const std::string& outside :
       {t::fixture_home() + "/Elsewhere/A/n.md", t::fixture_home() + "/Library2/A/n.md", dir})
    source->file_changed(pf::Url::file_url(outside), pf::Dictionary{{"isRemoved", true}});
  EXPECT_FALSE(root->is_deleted());
  EXPECT_FALSE(n->is_deleted());
  EXPECT_EQ(source->root_collection(), root);

  source->file_changed(url, pf::Dictionary{{"isRemoved", true}, {"isModified", true}});
  EXPECT_TRUE(n->is_deleted());
  EXPECT_FALSE(a->has_changes()) << "saved";
}

// A node's `updated_at` is the time the index last saved it as changed. A rescan that finds its
// file unchanged leaves it; so does a change in place, which the index does not record; another
// program's save that replaced the file (a new file renamed over it) and a rename are saved
// changes of the node, and move it.
TEST_F(ChangeMonitor, AnUpdateTimeMovesWithTheChangesTheIndexSavesOnly) {
  auto a = collection(root, "A");
  auto in_place = note(a, "in place", "v1");
  auto replaced = note(a, "replaced", "v1");
  auto renamed = note(a, "renamed", "v1");
  auto kept = note(root, "kept", "v1");
  ASSERT_TRUE(Database::save_now());
  const auto stamp = [](const NodePtr& node) {
    return node->value("updated_at").as_date().seconds_since_1970();
  };
  const std::vector<NodePtr> nodes{root, a, in_place, replaced, renamed, kept};
  std::map<NodePtr, double> before;
  for (const auto& node : nodes) before[node] = stamp(node);
  const auto moved = [&](const NodePtr& node) { return stamp(node) > before.at(node); };
  t::run_for(0.05);

  // Whole rescans of unchanged files, as at a launch.
  source->refresh_all_files();
  root->refresh(std::nullopt);
  ASSERT_TRUE(Database::save_now());
  for (const auto& node : nodes) EXPECT_FALSE(moved(node)) << node->filename();

  monitor();
  make_file(dir + "/A/in place.md", "v2");
  ASSERT_TRUE(t::run_until(
      [&] { return std::count(changed_on_disk.begin(), changed_on_disk.end(), "in place.md"); },
      kTimeout));
  EXPECT_FALSE(moved(in_place));

  make_file(dir + "/A/replaced.md.tmp", "v2");
  ASSERT_TRUE(outside_move(dir + "/A/replaced.md.tmp", dir + "/A/replaced.md"));
  ASSERT_TRUE(t::run_until(
      [&] { return std::count(changed_on_disk.begin(), changed_on_disk.end(), "replaced.md"); },
      kTimeout));
  ASSERT_TRUE(settles());
  EXPECT_TRUE(moved(replaced));
  EXPECT_EQ(replaced->value("updated_at"), replaced->committed_value("updated_at")) << "stored";

  ASSERT_TRUE(outside_move(dir + "/A/renamed.md", dir + "/A/renamed again.md"));
  ASSERT_TRUE(t::run_until([&] { return renamed->name() == "renamed again"; }, kTimeout));
  EXPECT_TRUE(moved(renamed));

  EXPECT_FALSE(moved(kept));
  EXPECT_FALSE(moved(in_place));
}

TEST_F(ChangeMonitor, RenamedSourceFolderIsFollowed) {
  note(root, "n");
  monitor();
  ASSERT_TRUE(FileOperations::move(dir, t::fixture_home() + "/Renamed Library").ok);
  ASSERT_TRUE(t::run_until([&] { return root->name() == "Renamed Library"; }, kTimeout));
  EXPECT_EQ(source->collection_folder_path(), t::fixture_home() + "/Renamed Library");
  EXPECT_FALSE(source->is_deleted());
  EXPECT_NE(std::find(folder_changed.begin(), folder_changed.end(),
                      t::fixture_home() + "/Renamed Library"),
            folder_changed.end());
}

// Another program removes the library folder with everything in it and makes it again
// ("rm -r lib; mkdir lib; echo > lib/b.md"): the source stays and takes in the new folder whole.
TEST_F(ChangeMonitor, RemovedAndRemadeSourceFolderIsRescanned) {
  note(root, "a", "a");
  monitor();
  ASSERT_TRUE(outside_remove(dir));
  ASSERT_TRUE(t::run_until([&] { return !folder_changed.empty(); }, kTimeout));
  EXPECT_FALSE(source->is_deleted());
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  make_file(dir + "/b.md", "b");
  ASSERT_TRUE(
      t::run_until([&] { return index_items(source) == std::set<std::string>{"b.md"}; }, kTimeout));
  EXPECT_FALSE(source->is_deleted());
  EXPECT_EQ(source->root_collection(), root);
  expect_disk_and_index_agree(source);
}

// Switching monitoring off while a run is armed empties the queue; the run still fires once.
TEST_F(ChangeMonitor, SwitchingOffWhileARunIsPending) {
  Concerns::ChangeMonitorOSX::set_coalescing_delay_for_testing(0.3);
  monitor();
  auto a = collection(root, "A");
  source->file_changed(pf::Url::file_url(dir + "/A/x.md"), pf::Dictionary{{"isCreated", true}});
  ASSERT_EQ(source->changed_operation_queue().size(), 1u);
  ASSERT_TRUE(source->timer());
  source->disable_file_monitoring();
  EXPECT_TRUE(source->changed_operation_queue().empty());
  ASSERT_TRUE(t::run_until([&] { return !folder_changed.empty(); }, kTimeout));
  EXPECT_EQ(folder_changed, std::vector<std::string>{"(none)"});
  EXPECT_FALSE(source->timer());
  EXPECT_FALSE(source->is_file_monitoring());
}

}  // namespace

namespace {

// Another program holds the index store's write lock (BEGIN IMMEDIATE) past the store's busy
// timeout, shortened here, while changes arrive from the folder.
class ChangeMonitorWithStoreLocked : public ChangeMonitor {
 protected:
  void SetUp() override {
    platform::store::PersistentStoreCoordinator::set_busy_timeout_for_testing(100);
    ChangeMonitor::SetUp();
    Database::set_first_retry_delay_for_testing(0.05);
    store_path = Database::database_url()->path();
  }
  void TearDown() override {
    release();
    ChangeMonitor::TearDown();
    platform::store::PersistentStoreCoordinator::set_busy_timeout_for_testing(
        platform::store::PersistentStoreCoordinator::kBusyTimeoutMilliseconds);
  }
  void hold() {
    ASSERT_EQ(sqlite3_open(store_path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void release() {
    if (!other) return;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    other = nullptr;
  }
  // The notes of that name in the store file, as a third program reads it.
  int stored_notes(const std::string& name) {
    sqlite3* reader = nullptr;
    int count = -1;
    if (sqlite3_open_v2(store_path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(reader, "SELECT count(*) FROM \"Note\" WHERE name = ?", -1, &statement,
                         nullptr);
      sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
      sqlite3_finalize(statement);
    }
    sqlite3_close(reader);
    return count;
  }

  std::string store_path;
  sqlite3* other = nullptr;
};

// A save that fails inside the folder-watch handler ends nothing: the removal stands in the index
// at once, the save is tried again until the lock is gone, the user hears of it once, and the
// monitor goes on working.
TEST_F(ChangeMonitorWithStoreLocked, AFailedSaveInTheWatchHandlerIsMadeOnceTheLockIsGone) {
  auto gone = note(root, "gone", "x");
  monitor();
  pf::OwnWrites::forget_all();
  ASSERT_EQ(stored_notes("gone"), 1);
  t::LogCapture log;
  hold();

  ASSERT_TRUE(outside_remove(dir + "/gone.md"));
  ASSERT_TRUE(t::run_until([&] { return gone->is_deleted(); }, kTimeout));
  ASSERT_TRUE(t::run_until([&] { return log.contains("the index could not be saved"); }, kTimeout));
  EXPECT_TRUE(log.contains("ChangeMonitorOSX.handle_removed"));
  EXPECT_TRUE(Database::is_save_retry_armed());
  // A new note found by the rescan meanwhile: its save fails as well, and waits with the rest.
  make_file(dir + "/new.md", "y");
  ASSERT_TRUE(t::run_until([&] { return find_note("new.md") != nullptr; }, kTimeout));

  // The saves keep failing: the user is told once, however often they are tried.
  ASSERT_TRUE(t::run_until([&] { return !t::AlertRecorder::alerts().empty(); }, kTimeout));
  t::run_for(0.5);
  EXPECT_EQ(t::AlertRecorder::alerts().size(), 1u);
  EXPECT_EQ(stored_notes("gone"), 1) << "nothing reached the store while it was locked";
  EXPECT_EQ(stored_notes("new"), 0);

  release();
  ASSERT_TRUE(t::run_until([&] { return stored_notes("gone") == 0; }, kTimeout))
      << "the deletion is saved once the lock is gone";
  EXPECT_EQ(stored_notes("new"), 1);
  EXPECT_FALSE(Database::has_unsaved_changes());

  make_file(dir + "/after.md", "z");
  ASSERT_TRUE(settles());
  EXPECT_EQ(stored_notes("after"), 1);
  EXPECT_EQ(t::AlertRecorder::alerts().size(), 1u);
}

}  // namespace
