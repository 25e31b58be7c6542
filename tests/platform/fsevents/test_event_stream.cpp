#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/fsevents/EventStream.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace fs = platform::fsevents;
using fs::Event;
using fs::EventStream;
namespace flags = fs::flags;
namespace cf = fs::create_flags;
using radodora::testing::run_until;

namespace {

constexpr double kTimeout = 15.0;  // generous: the machine is shared
constexpr uint32_t kUsual = cf::kFileEvents | cf::kWatchRoot | cf::kMarkSelf;

void write(const std::string& path, const std::string& text) {
  radodora::testing::write_file(path, text);
}

void make_folder(const std::string& path) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))) << path;
}

void remove_tree(const std::string& path) {
  QDir(QString::fromStdString(path)).removeRecursively();
}

void rename_item(const std::string& from, const std::string& to) {
  ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

void make_link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

}  // namespace

class EventStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = radodora::testing::fixture_folder("fsevents");
    root = base + "/watched";
    outside = base + "/outside";
    make_folder(root);
    make_folder(outside);
  }

  void TearDown() override {
    if (stream) stream->invalidate();
  }

  std::shared_ptr<EventStream> open(std::vector<std::string> paths, double latency = 0,
                                    uint32_t how = kUsual) {
    auto s = EventStream::create(std::move(paths), latency, how,
                                 [this](EventStream&, const std::vector<Event>& batch) {
                                   batches.push_back(batch);
                                   events.insert(events.end(), batch.begin(), batch.end());
                                 });
    s->start();
    return s;
  }
  void start(double latency = 0, uint32_t how = kUsual) { stream = open({root}, latency, how); }

  // The first event for the path that carries every bit asked for, once it has arrived.
  const Event* find(const std::string& path, fs::EventFlags bits = 0) const {
    for (const auto& e : events)
      if (e.path == path && (e.flags & bits) == bits) return &e;
    return nullptr;
  }
  ::testing::AssertionResult arrives(const std::string& path, fs::EventFlags bits = 0) {
    if (run_until([&] { return find(path, bits) != nullptr; }, kTimeout))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no event for " << path << " with " << fs::describe_flags(bits) << "; got:\n"
           << dump();
  }
  std::vector<Event> all_for(const std::string& path) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.path == path) out.push_back(e);
    return out;
  }
  std::string dump() const {
    std::string out;
    for (const auto& e : events)
      out +=
          "  #" + std::to_string(e.id) + " " + e.path + " [" + fs::describe_flags(e.flags) + "]\n";
    return out;
  }
  // Every change made before this call has been read by the stream once the marker's own event
  // arrives: one kernel queue is read in order.
  void sync(const std::string& folder) {
    const std::string marker = folder + "/marker-" + std::to_string(++markers_);
    write(marker, "");
    ASSERT_TRUE(arrives(marker, flags::kItemCreated));
  }
  bool watches(const std::string& folder) const {
    const auto w = stream->watched_folders();
    return std::find(w.begin(), w.end(), folder) != w.end();
  }

  std::string base, root, outside;
  std::shared_ptr<EventStream> stream;
  std::vector<Event> events;
  std::vector<std::vector<Event>> batches;
  int markers_ = 0;
};

TEST(EventStreamCreate, RefusesWhatCannotBeWatched) {
  const EventStream::Callback callback = [](EventStream&, const std::vector<Event>&) {};
  struct Case {
    std::vector<std::string> paths;
    bool with_callback;
  };
  const std::vector<Case> refused = {
      {{}, true},               // no folder
      {{"notes"}, true},        // relative
      {{""}, true},             // empty path
      {{"/tmp/x", "y"}, true},  // one of several is relative
      {{"/tmp/x"}, false},      // no callback
  };
  for (const auto& c : refused)
    EXPECT_THROW(EventStream::create(c.paths, 0, kUsual, c.with_callback ? callback : nullptr),
                 fs::StreamError);

  auto s = EventStream::create({"/tmp/x/", "//tmp/./y//z", "/"}, -3, kUsual, callback);
  EXPECT_EQ(s->paths(), (std::vector<std::string>{"/tmp/x", "/tmp/y/z", "/"}));
  EXPECT_EQ(s->latency(), 0.0);  // a negative latency counts as none
  EXPECT_FALSE(s->is_started());
  EXPECT_EQ(s->latest_event_id(), 0u);
}

TEST(EventStreamCreate, StartingNeedsAThreadWithAnEventLoop) {
  auto s = EventStream::create({radodora::testing::fixture_folder("loopless")}, 0, kUsual,
                               [](EventStream&, const std::vector<Event>&) {});
  bool refused = false;
  std::thread([&] {
    try {
      s->start();
    } catch (const fs::StreamError&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
  EXPECT_FALSE(s->is_started());
  s->start();  // the main thread has one
  EXPECT_TRUE(s->is_started());
}

TEST(EventStreamFlags, DescribesTheBitsCallersTest) {
  // A file whose content and metadata changed, as the debug log writes it.
  EXPECT_EQ(fs::describe_flags(0x11400), "ItemInodeMetaMod, ItemModified, ItemIsFile");
  EXPECT_EQ(fs::describe_flags(flags::kItemCreated | flags::kItemRemoved | flags::kOwnEvent),
            "ItemCreated, ItemRemoved, OwnEvent");
  EXPECT_EQ(fs::describe_flags(0x1 | 0x4 | 0x20), "MustScanSubDirs, KernelDropped, RootChanged");
  EXPECT_EQ(fs::describe_flags(0), "");
}

TEST_F(EventStreamTest, ReportsEachKindOfChangeWithTheItemsKind) {
  write(root + "/old.md", "x");
  make_folder(root + "/gone");
  start();
  struct Step {
    std::function<void()> change;
    std::string path;
    fs::EventFlags expected;
  };
  const std::vector<Step> steps = {
      {[&] { write(root + "/new.md", "hello"); }, root + "/new.md",
       flags::kItemCreated | flags::kItemIsFile},
      {[&] { std::ofstream(root + "/old.md", std::ios::app) << "more"; }, root + "/old.md",
       flags::kItemModified | flags::kItemIsFile},
      {[&] { ::chmod((root + "/old.md").c_str(), 0600); }, root + "/old.md",
       flags::kItemInodeMetaMod | flags::kItemIsFile},
      {[&] { make_folder(root + "/folder"); }, root + "/folder",
       flags::kItemCreated | flags::kItemIsDir},
      {[&] { make_link(root + "/old.md", root + "/alias.md"); }, root + "/alias.md",
       flags::kItemCreated | flags::kItemIsSymlink},
      {[&] { ::unlink((root + "/new.md").c_str()); }, root + "/new.md",
       flags::kItemRemoved | flags::kItemIsFile},
      {[&] { ::rmdir((root + "/gone").c_str()); }, root + "/gone",
       flags::kItemRemoved | flags::kItemIsDir},
      {[&] { ::chmod(root.c_str(), 0750); }, root, flags::kItemInodeMetaMod | flags::kItemIsDir},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_TRUE(arrives(step.path, step.expected));
  }
  EXPECT_FALSE(watches(root + "/gone"));
  EXPECT_TRUE(watches(root + "/folder"));
  // Outside changes: never marked as the application's own.
  for (const auto& e : events)
    EXPECT_FALSE(e.has(flags::kOwnEvent)) << dump();
}

TEST_F(EventStreamTest, ARenameReportsBothHalvesInOrder) {
  make_folder(root + "/a");
  make_folder(root + "/b");
  write(root + "/a/note.md", "x");
  write(root + "/a/other.md", "y");
  start();
  const fs::EventId before = stream->latest_event_id();

  rename_item(root + "/a/note.md", root + "/a/renamed.md");  // within a folder
  rename_item(root + "/a/other.md", root + "/b/other.md");   // across watched folders
  for (const auto& path :
       {root + "/a/note.md", root + "/a/renamed.md", root + "/a/other.md", root + "/b/other.md"})
    ASSERT_TRUE(arrives(path, flags::kItemRenamed | flags::kItemIsFile)) << path;

  // The old name comes first, each half once, with increasing ids.
  const Event* old_half = find(root + "/a/note.md");
  const Event* new_half = find(root + "/a/renamed.md");
  EXPECT_LT(old_half->id, new_half->id);
  EXPECT_GT(old_half->id, before);
  EXPECT_LT(find(root + "/a/other.md")->id, find(root + "/b/other.md")->id);
  EXPECT_EQ(all_for(root + "/a/renamed.md").size(), 1u);
  EXPECT_GE(stream->latest_event_id(), find(root + "/b/other.md")->id);
}

TEST_F(EventStreamTest, RenamesAcrossRootsAndStreams) {
  const std::string second = base + "/second";
  const std::string third = base + "/third";
  make_folder(second);
  make_folder(third);
  write(root + "/a.md", "a");
  write(second + "/b.md", "b");
  stream = open({root, second});  // one stream, two roots
  std::vector<Event> other_events;
  auto other =
      EventStream::create({third}, 0, kUsual, [&](EventStream&, const std::vector<Event>& batch) {
        other_events.insert(other_events.end(), batch.begin(), batch.end());
      });
  other->start();

  rename_item(root + "/a.md", second + "/a.md");
  EXPECT_TRUE(arrives(root + "/a.md", flags::kItemRenamed));
  EXPECT_TRUE(arrives(second + "/a.md", flags::kItemRenamed));

  // Each stream sees its own half of a move between them.
  rename_item(second + "/b.md", third + "/b.md");
  EXPECT_TRUE(arrives(second + "/b.md", flags::kItemRenamed));
  EXPECT_TRUE(run_until(
      [&] {
        return std::any_of(other_events.begin(), other_events.end(), [&](const Event& e) {
          return e.path == third + "/b.md" && e.has(flags::kItemRenamed);
        });
      },
      kTimeout));
  EXPECT_EQ(find(third + "/b.md"), nullptr);
  other->invalidate();
}

TEST_F(EventStreamTest, NewFoldersAreWatchedWithWhatTheyAlreadyHold) {
  start();
  // Made in one go, before the stream can add a watch for any of them: what the folders hold
  // is found when they are watched.
  make_folder(root + "/a/b/c");
  write(root + "/a/b/c/early.md", "x");
  for (const auto& path : {root + "/a", root + "/a/b", root + "/a/b/c"})
    EXPECT_TRUE(arrives(path, flags::kItemCreated | flags::kItemIsDir)) << path;
  EXPECT_TRUE(arrives(root + "/a/b/c/early.md", flags::kItemCreated | flags::kItemIsFile));
  EXPECT_TRUE(watches(root + "/a/b/c"));

  // And later changes deep inside are reported.
  write(root + "/a/b/c/late.md", "y");
  EXPECT_TRUE(arrives(root + "/a/b/c/late.md", flags::kItemCreated));
}

TEST_F(EventStreamTest, AFolderMovedInsideTheTreeIsReportedUnderItsNewPath) {
  make_folder(root + "/a/inner");
  start();
  rename_item(root + "/a", root + "/b");
  ASSERT_TRUE(arrives(root + "/b", flags::kItemRenamed | flags::kItemIsDir));
  write(root + "/b/inner/x.md", "x");
  EXPECT_TRUE(arrives(root + "/b/inner/x.md", flags::kItemCreated));
  EXPECT_EQ(find(root + "/a/inner/x.md"), nullptr) << dump();
  EXPECT_TRUE(watches(root + "/b/inner"));
  EXPECT_FALSE(watches(root + "/a"));
  EXPECT_FALSE(watches(root + "/a/inner"));
}

TEST_F(EventStreamTest, FoldersMovedOutAreLetGoAndFoldersMovedInAreWatched) {
  make_folder(root + "/leaving/deep");
  make_folder(outside + "/coming/deep");
  start();

  rename_item(root + "/leaving", outside + "/left");
  EXPECT_TRUE(arrives(root + "/leaving", flags::kItemRenamed | flags::kItemIsDir));
  rename_item(outside + "/coming", root + "/came");
  EXPECT_TRUE(arrives(root + "/came", flags::kItemRenamed | flags::kItemIsDir));

  write(outside + "/left/deep/x.md", "x");  // no longer ours
  write(root + "/came/deep/y.md", "y");     // ours now
  EXPECT_TRUE(arrives(root + "/came/deep/y.md", flags::kItemCreated));
  sync(root);
  EXPECT_EQ(find(root + "/leaving/deep/x.md"), nullptr) << dump();
  EXPECT_FALSE(watches(root + "/leaving/deep"));
  EXPECT_TRUE(watches(root + "/came/deep"));
}

TEST_F(EventStreamTest, RemovingAFolderTreeReportsItsItemsAndDropsItsWatches) {
  make_folder(root + "/tree/sub");
  write(root + "/tree/a.md", "a");
  write(root + "/tree/sub/b.md", "b");
  start();
  remove_tree(root + "/tree");
  for (const auto& [path, kind] : std::vector<std::pair<std::string, fs::EventFlags>>{
           {root + "/tree/a.md", flags::kItemIsFile},
           {root + "/tree/sub/b.md", flags::kItemIsFile},
           {root + "/tree/sub", flags::kItemIsDir},
           {root + "/tree", flags::kItemIsDir}})
    EXPECT_TRUE(arrives(path, flags::kItemRemoved | kind)) << path;
  sync(root);
  EXPECT_EQ(stream->watched_folders(), std::vector<std::string>{root});
}

TEST_F(EventStreamTest, AnEditorsAtomicSaveReportsTheNoteAsRenamedAndPresent) {
  write(root + "/note.md", "first");
  start();
  // Write a temporary file beside the note, then rename it over the note.
  write(root + "/.note.md.swp", "second");
  rename_item(root + "/.note.md.swp", root + "/note.md");
  ASSERT_TRUE(arrives(root + "/note.md", flags::kItemRenamed | flags::kItemIsFile));
  EXPECT_FALSE(find(root + "/note.md")->has(flags::kItemRemoved));
  EXPECT_TRUE(arrives(root + "/.note.md.swp", flags::kItemRenamed));
  EXPECT_EQ(radodora::testing::read_file(root + "/note.md"), "second");
}

TEST_F(EventStreamTest, ChangesWithinOneReadAreCombinedPerPath) {
  start();
  // All of this is in the kernel queue before the stream reads it.
  write(root + "/brief.md", "x");
  ::unlink((root + "/brief.md").c_str());
  write(root + "/kept.md", "x");
  std::ofstream(root + "/kept.md", std::ios::app) << "y";
  ASSERT_TRUE(arrives(root + "/kept.md", flags::kItemCreated | flags::kItemModified));
  ASSERT_TRUE(arrives(root + "/brief.md", flags::kItemCreated | flags::kItemRemoved));
  EXPECT_EQ(all_for(root + "/brief.md").size(), 1u) << dump();
  EXPECT_EQ(all_for(root + "/kept.md").size(), 1u) << dump();
}

TEST_F(EventStreamTest, EventsWithinTheLatencyComeAsOneBatch) {
  start(5.0);  // long enough that the second change is surely read before it runs out
  EXPECT_TRUE(stream->is_idle());
  write(root + "/one.md", "1");
  // Read and waiting: the timer runs, nothing was handed over yet.
  ASSERT_TRUE(run_until([&] { return !stream->is_idle(); }, kTimeout));
  EXPECT_TRUE(batches.empty());
  write(root + "/two.md", "2");
  std::ofstream(root + "/one.md", std::ios::app) << "more";
  ASSERT_TRUE(run_until([&] { return !batches.empty(); }, kTimeout));
  ASSERT_EQ(batches.size(), 1u) << dump();
  ASSERT_EQ(batches[0].size(), 2u) << dump();
  EXPECT_EQ(batches[0][0].path, root + "/one.md");
  EXPECT_TRUE(batches[0][0].has(flags::kItemCreated | flags::kItemModified));
  EXPECT_EQ(batches[0][1].path, root + "/two.md");
  EXPECT_LT(batches[0][0].id, batches[0][1].id);
  EXPECT_TRUE(stream->is_idle());  // nothing left running once handed over

  // flush hands over at once.
  write(root + "/three.md", "3");
  ASSERT_TRUE(run_until([&] { return !stream->is_idle(); }, kTimeout));
  stream->flush();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[1].at(0).path, root + "/three.md");
  EXPECT_TRUE(stream->is_idle());
}

TEST_F(EventStreamTest, WithoutLatencyEveryReadIsHandedOverAtOnce) {
  start(0);
  write(root + "/one.md", "1");
  ASSERT_TRUE(arrives(root + "/one.md"));
  EXPECT_TRUE(stream->is_idle());
  write(root + "/two.md", "2");
  ASSERT_TRUE(arrives(root + "/two.md"));
  EXPECT_EQ(batches.size(), 2u);
}

TEST_F(EventStreamTest, ARenamedRootIsReportedOnceAndThePathIsFollowed) {
  make_folder(root + "/sub");
  start();
  ::chmod(root.c_str(), 0750);  // read together with the rename
  rename_item(root, base + "/moved");
  ASSERT_TRUE(arrives(root, flags::kRootChanged));
  // A root change stands alone: the root's own change is another event.
  EXPECT_EQ(find(root, flags::kRootChanged)->flags, flags::kRootChanged) << dump();
  EXPECT_TRUE(arrives(root, flags::kItemInodeMetaMod | flags::kItemIsDir));
  EXPECT_TRUE(stream->watched_folders().empty());

  // The moved tree is no longer watched: its changes must not come under the old path.
  write(base + "/moved/sub/stale.md", "x");
  make_folder(root);  // the path comes back: watched again, and reported
  ASSERT_TRUE(run_until(
      [&] {
        return std::count_if(events.begin(), events.end(), [&](const Event& e) {
                 return e.path == root && e.has(flags::kRootChanged);
               }) == 2;
      },
      kTimeout))
      << dump();
  sync(root);
  EXPECT_EQ(find(root + "/sub/stale.md"), nullptr) << dump();
  EXPECT_EQ(stream->watched_folders(), std::vector<std::string>{root});
}

TEST_F(EventStreamTest, ARemovedRootOrAMovedFolderAboveItIsReported) {
  const std::string nested_base = base + "/above";
  const std::string nested = nested_base + "/notes";
  make_folder(nested);
  make_folder(root + "/sub");
  write(root + "/sub/a.md", "a");
  stream = open({root, nested});

  remove_tree(root);
  EXPECT_TRUE(arrives(root, flags::kRootChanged));
  EXPECT_TRUE(arrives(root + "/sub/a.md", flags::kItemRemoved));

  rename_item(nested_base, base + "/above-renamed");
  EXPECT_TRUE(arrives(nested, flags::kRootChanged));
  EXPECT_TRUE(stream->watched_folders().empty());

  // Only changes of what stands at a root's path are root changes: a sibling is not.
  make_folder(base + "/sibling");
  make_folder(nested);  // its parent comes back with it
  EXPECT_TRUE(run_until(
      [&] {
        return std::count_if(events.begin(), events.end(), [&](const Event& e) {
                 return e.path == nested && e.has(flags::kRootChanged);
               }) == 2;
      },
      kTimeout))
      << dump();
  sync(nested);
  for (const auto& e : events) {
    if (!e.has(flags::kRootChanged)) continue;
    EXPECT_TRUE(e.path == root || e.path == nested) << e.path;
  }
}

TEST_F(EventStreamTest, ARootThatDoesNotExistYetIsWaitedFor) {
  const std::string later = base + "/later/notes";
  stream = open({later});
  EXPECT_TRUE(stream->watched_folders().empty());
  make_folder(later);
  ASSERT_TRUE(arrives(later, flags::kRootChanged));
  write(later + "/first.md", "x");
  EXPECT_TRUE(arrives(later + "/first.md", flags::kItemCreated));
}

TEST_F(EventStreamTest, RootChangesAreReportedOnlyWhenAskedFor) {
  start(0, cf::kFileEvents);
  rename_item(root, base + "/moved");
  ASSERT_TRUE(run_until([&] { return stream->watched_folders().empty(); }, kTimeout));
  make_folder(root);
  ASSERT_TRUE(run_until([&] { return watches(root); }, kTimeout));
  sync(root);
  EXPECT_EQ(find(root, flags::kRootChanged), nullptr) << dump();
}

TEST_F(EventStreamTest, AnOverflowingQueueAsksForARescanAndWatchingGoesOn) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  limit_file >> limit;
  if (limit <= 0 || limit > 200000) GTEST_SKIP() << "kernel queue limit " << limit;
  make_folder(root + "/flood");
  make_folder(root + "/kept");
  start();
  // More changes than the kernel keeps, made before the stream reads any of them.
  for (long i = 0; i < limit + 64; ++i) {
    const std::string path = root + "/flood/f" + std::to_string(i);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_TRUE(arrives(root, flags::kMustScanSubDirs | flags::kKernelDropped));
  EXPECT_FALSE(find(root, flags::kMustScanSubDirs)->has(flags::kItemCreated));
  EXPECT_FALSE(find(root, flags::kMustScanSubDirs)->has(flags::kOwnEvent));
  // Watching goes on in the whole tree.
  write(root + "/kept/after.md", "x");
  EXPECT_TRUE(arrives(root + "/kept/after.md", flags::kItemCreated));
  EXPECT_TRUE(watches(root + "/flood"));
}

TEST_F(EventStreamTest, TheApplicationsOwnWritesAreMarked) {
  write(root + "/saved.md", "old");
  write(root + "/moved.md", "m");
  start();
  struct Case {
    std::string what;
    std::function<void()> change;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"atomic replace",
       [&] { ASSERT_TRUE(pf::FileWriter::write_atomically(root + "/s.json", "{}")); },
       root + "/s.json"},
      {"note saved in place",
       [&] { ASSERT_TRUE(pf::FileWriter::save_note_in_place(root + "/saved.md", "new")); },
       root + "/saved.md"},
      {"move (old name)",
       [&] { ASSERT_TRUE(pf::FileOperations::move(root + "/moved.md", root + "/to.md")); },
       root + "/moved.md"},
      {"move (new name)", [] {}, root + "/to.md"},
      {"folders made", [&] { ASSERT_TRUE(pf::FileOperations::make_folders(root + "/d/e")); },
       root + "/d/e"},
      {"removal", [&] { ASSERT_TRUE(pf::FileOperations::remove(root + "/d")); }, root + "/d"},
  };
  for (const auto& c : cases) {
    c.change();
    ASSERT_TRUE(arrives(c.path)) << c.what;
    for (const auto& e : all_for(c.path))
      EXPECT_TRUE(e.has(flags::kOwnEvent)) << c.what;
  }
  // The temporary file of the atomic replace is the application's too.
  size_t temporary = 0;
  for (const auto& e : events) {
    if (e.path.find("/.s.json.tmp-") == std::string::npos) continue;
    ++temporary;
    EXPECT_TRUE(e.has(flags::kOwnEvent)) << e.path;
  }
  EXPECT_GT(temporary, 0u);
  // Another program's change is not.
  write(root + "/theirs.md", "x");
  ASSERT_TRUE(arrives(root + "/theirs.md"));
  EXPECT_FALSE(find(root + "/theirs.md")->has(flags::kOwnEvent));
}

TEST_F(EventStreamTest, OwnEventsAreMarkedDroppedOrLeftAloneAsAsked) {
  const std::vector<std::pair<uint32_t, int>> cases = {
      {cf::kFileEvents | cf::kMarkSelf, 1},    // marked
      {cf::kFileEvents | cf::kIgnoreSelf, 0},  // dropped
      {cf::kFileEvents, 2},                    // reported, unmarked
  };
  int n = 0;
  for (const auto& [how, expected] : cases) {
    events.clear();
    stream = open({root}, 0, how);
    const std::string ours = root + "/ours" + std::to_string(++n) + ".md";
    ASSERT_TRUE(pf::FileWriter::write_atomically(ours, "x"));
    sync(root);
    const Event* e = find(ours);
    const int got = !e ? 0 : e->has(flags::kOwnEvent) ? 1 : 2;
    EXPECT_EQ(got, expected) << "create flags " << how << "\n" << dump();
    stream->invalidate();
  }
}

TEST_F(EventStreamTest, SymbolicLinksAreFollowedButNoFolderIsWatchedTwice) {
  make_folder(root + "/a");
  make_folder(outside + "/shelf");
  make_link(root + "/a", root + "/a/loop");                // a loop
  make_link(root + "/a", root + "/0-early-alias");         // a second way to a watched folder
  make_link(root, root + "/up");                           // back to the root
  make_link(base, root + "/a/above");                      // to a folder holding the root
  make_link(outside + "/shelf", root + "/shelf");          // out of the tree: followed
  make_link(outside + "/shelf", outside + "/shelf/self");  // and a loop out there
  start();
  EXPECT_EQ(stream->watched_folders(),
            (std::vector<std::string>{root, root + "/a", root + "/shelf"}));

  write(root + "/a/x.md", "x");
  write(outside + "/shelf/y.md", "y");
  ASSERT_TRUE(arrives(root + "/a/x.md", flags::kItemCreated));
  ASSERT_TRUE(arrives(root + "/shelf/y.md", flags::kItemCreated));  // under the link's path
  sync(root);
  EXPECT_EQ(events.size(), 3u) << dump();  // each change once, the marker last

  // Links made later are treated the same way; moving a link out or removing it lets its
  // folder go.
  make_folder(outside + "/box");
  make_link(root + "/a", root + "/a/loop2");
  make_link(outside + "/box", root + "/box");
  ASSERT_TRUE(arrives(root + "/box", flags::kItemCreated | flags::kItemIsSymlink));
  ASSERT_TRUE(arrives(root + "/a/loop2", flags::kItemCreated | flags::kItemIsSymlink));
  EXPECT_EQ(stream->watched_folders(),
            (std::vector<std::string>{root, root + "/a", root + "/box", root + "/shelf"}));
  rename_item(root + "/box", outside + "/box-link");
  ::unlink((root + "/shelf").c_str());
  ASSERT_TRUE(arrives(root + "/box", flags::kItemRenamed));
  ASSERT_TRUE(arrives(root + "/shelf", flags::kItemRemoved));
  EXPECT_EQ(stream->watched_folders(), (std::vector<std::string>{root, root + "/a"}));
}

// A tree wide enough to be walked on several threads at the start: every real folder is watched
// once under its own path, and then the links, taken in the order of their paths: of two links to
// one folder outside the tree the first is watched, and a link back into the tree adds nothing.
TEST_F(EventStreamTest, AWideTreeIsWatchedWholeAndItsLinksAfterItsFolders) {
  std::vector<std::string> expected{root};
  for (int i = 0; i < 40; ++i) {
    const std::string folder = root + "/d" + std::to_string(10 + i);
    make_folder(folder + "/s/t");
    for (const std::string& f : {folder, folder + "/s", folder + "/s/t"})
      expected.push_back(f);
  }
  make_folder(outside + "/shelf");
  make_link(outside + "/shelf", root + "/d30/shelf-again");
  make_link(outside + "/shelf", root + "/d12/shelf");
  make_link(root + "/d40", root + "/d20/back-into-the-tree");
  expected.push_back(root + "/d12/shelf");
  std::sort(expected.begin(), expected.end());
  start();
  EXPECT_EQ(stream->watched_folders(), expected);
  write(root + "/d49/s/t/x.md", "x");
  write(outside + "/shelf/y.md", "y");
  ASSERT_TRUE(arrives(root + "/d49/s/t/x.md", flags::kItemCreated));
  ASSERT_TRUE(arrives(root + "/d12/shelf/y.md", flags::kItemCreated));  // under the link's path
}

TEST_F(EventStreamTest, StoppingDropsWhatWaitsAndStartingAgainWatchesSinceNow) {
  start(30.0);
  write(root + "/waiting.md", "x");
  ASSERT_TRUE(run_until([&] { return !stream->is_idle(); }, kTimeout));
  stream->stop();
  EXPECT_TRUE(stream->is_idle());
  EXPECT_TRUE(stream->watched_folders().empty());
  write(root + "/while-stopped.md", "x");
  stream->start();
  stream->start();  // a second start changes nothing
  write(root + "/after.md", "x");
  ASSERT_TRUE(run_until([&] { return !stream->is_idle(); }, kTimeout));
  stream->flush();
  ASSERT_EQ(batches.size(), 1u) << dump();
  ASSERT_EQ(batches[0].size(), 1u) << dump();
  EXPECT_EQ(batches[0][0].path, root + "/after.md");

  stream->invalidate();
  EXPECT_FALSE(stream->is_valid());
  EXPECT_THROW(stream->start(), fs::StreamError);
}

TEST_F(EventStreamTest, TheCallbackMayStopOrDropItsStream) {
  write(root + "/a.md", "");
  write(root + "/b.md", "");
  std::vector<std::vector<Event>> seen;
  auto dropped =
      EventStream::create({root}, 0, kUsual, [&](EventStream& s, const std::vector<Event>& batch) {
        seen.push_back(batch);
        s.stop();
      });
  dropped->start();
  std::ofstream(root + "/a.md") << "1";
  std::ofstream(root + "/b.md") << "2";
  ASSERT_TRUE(run_until([&] { return !seen.empty(); }, kTimeout));
  // The whole batch was handed over before the stop took effect; no call comes after it.
  write(root + "/c.md", "");
  start();  // a second stream as the marker's witness
  sync(root);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_FALSE(dropped->is_started());

  // The last holder of a stream may let it go from inside its own callback.
  std::shared_ptr<EventStream> holder;
  int calls = 0;
  holder = EventStream::create({root}, 0, kUsual, [&](EventStream&, const std::vector<Event>&) {
    ++calls;
    holder.reset();
  });
  holder->start();
  write(root + "/d.md", "");
  ASSERT_TRUE(run_until([&] { return calls > 0; }, kTimeout));
  sync(root);
  EXPECT_EQ(calls, 1);
}
