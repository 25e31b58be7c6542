// The event collection: flag words turned into flags records, names that may pass, what is dropped
// before the delegate (and the events whose flags say removed and also created or renamed), and
// the stream it starts and stops.
#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
namespace fse = platform::fsevents;
namespace f = fse::flags;
namespace t = radodora::testing;
using Record = FSEventsCollection::FlagsRecord;

// Holds the path text and a copy of the flags record, so a test can look at them after the
// callback has returned.
struct Received {
  std::string path;
  Record flags;
};

class RecordingDelegate : public FSEventsCollection::Delegate {
 public:
  // Appends in call order, which lets tests address events by index.
  void file_changed(const pf::Url& url, const Record& flags) override {
    received.push_back({url.path(), flags});
  }
  std::vector<Received> received;
};

class EventCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    home = t::fixture_home();
    watched = t::fixture_folder(".hidden place/Library");
    // Stored in the standard defaults, which outlive the fixture, so TearDown takes the key out
    // again.
    pf::UserDefaults::standard()->set_object(pf::Value(true), "debug");
  }
  void TearDown() override { pf::UserDefaults::standard()->remove_object("debug"); }

  // A collection watching the folder for the delegate, and the stream its events come from.
  std::shared_ptr<FSEventsCollection> watching() {
    auto c = FSEventsCollection::create();
    // The collection is given the address of a fixture member; each test keeps its collection in a
    // local, which goes out of scope before the fixture does.
    c->watch(pf::Url::file_url(watched), &delegate);
    return c;
  }
  // An empty relative name stands for the watched folder itself, without a trailing slash.
  fse::Event event(const std::string& relative, fse::EventFlags flags) {
    return fse::Event{relative.empty() ? watched : watched + "/" + relative, flags, 1};
  }

  std::string home, watched;
  RecordingDelegate delegate;
};

TEST_F(EventCollection, FlagWordsBecomeRecords) {
  auto c = watching();
  // Existence is looked up on disk: there.md and gone.md get the same flag word below, and only
  // the written file makes doesExist appear in the names.
  t::write_file(watched + "/there.md", "x");
  struct Case {
    fse::EventFlags word;
    std::string relative;
    std::string names;
  };
  // The names come out in the order flags_to_s uses, not the order in which the word was put
  // together: renamed and file reads "isFile, isRenamed".
  const std::vector<Case> cases{
      {0, "a.md", "isGenericChange"},
      {0x11400, "a.md", "isFile, isModified, isInodeMetadataModified"},
      {f::kItemRenamed | f::kItemIsFile, "there.md", "isFile, isRenamed, doesExist"},
      {f::kItemRenamed | f::kItemIsFile, "gone.md", "isFile, isRenamed"},
      {f::kRootChanged, "", "isRootChanged"},
      {f::kMustScanSubDirs | f::kKernelDropped, "", "mustRescanSubDirectories, isKernelDropped"},
      {f::kItemCreated | f::kOwnEvent | f::kItemIsDir, "d", "isCreated, isDir, isOwnEvent"},
  };
  for (const auto& k : cases) {
    const Record r = c->convert_flags(event(k.relative, k.word));
    EXPECT_EQ(FSEventsCollection::flags_to_s(r), k.names) << k.word;
  }
  // A renamed path that is missing keeps the doesExist key with a negative value, so contains() is
  // true while flag() is false. The modified event below has no such key at all, although there.md
  // exists.
  const Record gone = c->convert_flags(event("gone.md", f::kItemRenamed));
  EXPECT_TRUE(gone.contains("doesExist")) << "recorded as no";
  EXPECT_FALSE(FSEventsCollection::flag(gone, "doesExist"));
  EXPECT_FALSE(c->convert_flags(event("there.md", f::kItemModified)).contains("doesExist"));
  EXPECT_EQ(FSEventsCollection::flags_to_s(Record{}), "");
  // Adding or removing a flag method changes this count, and the number here has to follow.
  EXPECT_EQ(FSEventsCollection::FLAG_METHODS().size(), 21u);
}

// Only names below the watched folder count: the library itself lies in a hidden folder here.
TEST_F(EventCollection, NamesThatMayPass) {
  auto c = watching();
  // A dot at the start of a folder name rules out what lies below it, as in Sub/.cache/x.md. The
  // trailing tilde counts after an extension: plan.md~ is refused, plan~ passes.
  const std::vector<std::pair<std::string, bool>> cases{
      {"", true},
      {"note.md", true},
      {"plan~", true},
      {"plan.md~", false},
      {".DS_Store", false},
      {".notes.md", false},
      {".git/config", false},
      {"Sub/.cache/x.md", false},
      {"Sub/x.md", true},
  };
  for (const auto& [relative, allowed] : cases)
    EXPECT_EQ(
        c->is_allowed(pf::Url::file_url(relative.empty() ? watched : watched + "/" + relative)),
        allowed)
        << relative;
}

// Deleted and written again (or renamed over) in one batch: what exists now decides.
TEST_F(EventCollection, RemovedWithCreatedOrRenamedIsDecidedByExistence) {
  auto c = watching();
  auto& stream = *c->watcher();
  t::write_file(watched + "/saved.md", "new text");
  // saved.md is on disk, so the removal is dropped and the record gains isModified and isReplaced
  // beside isCreated. gone.md is not, so isRemoved stays and isRenamed goes.
  c->handle_event(stream, event("saved.md", f::kItemRemoved | f::kItemCreated | f::kItemIsFile));
  c->handle_event(stream, event("gone.md", f::kItemRemoved | f::kItemRenamed | f::kItemIsFile));
  c->handle_event(stream, event("only.md", f::kItemRemoved | f::kItemIsFile));
  ASSERT_EQ(delegate.received.size(), 3u);
  EXPECT_EQ(FSEventsCollection::flags_to_s(delegate.received[0].flags),
            "isCreated, isFile, isModified, isReplaced");
  EXPECT_EQ(FSEventsCollection::flags_to_s(delegate.received[1].flags), "isRemoved, isFile");
  EXPECT_EQ(FSEventsCollection::flags_to_s(delegate.received[2].flags), "isRemoved, isFile");
  // The rule behind the three cases: a record that reaches the delegate does not say removed
  // together with created or renamed.
  for (const auto& r : delegate.received)
    EXPECT_FALSE(FSEventsCollection::flag(r.flags, "isRemoved") &&
                 (FSEventsCollection::flag(r.flags, "isCreated") ||
                  FSEventsCollection::flag(r.flags, "isRenamed")));
}

TEST_F(EventCollection, WhatIsDroppedBeforeTheDelegate) {
  auto c = watching();
  auto& stream = *c->watcher();
  t::LogCapture log;
  c->handle_event(stream, event(".DS_Store", f::kItemModified));
  EXPECT_EQ(log.count("FSEvent : ignored file " + watched + "/.DS_Store"), 1u);
  // Own changes reach the monitor in the test build, without an event block in the log.
  c->handle_event(stream, event("own.md", f::kItemModified | f::kOwnEvent));
  // A count of one covers both calls: .DS_Store did not arrive and own.md did.
  ASSERT_EQ(delegate.received.size(), 1u);
  EXPECT_TRUE(FSEventsCollection::flag(delegate.received[0].flags, "isOwnEvent"));
  EXPECT_EQ(log.count("-- FSEvent"), 0u);
  c->handle_event(stream, event("other.md", f::kItemModified));
  // The capture has been adding up since the start of the test, so this one block belongs to
  // other.md alone.
  EXPECT_EQ(log.count("-- FSEvent"), 1u);
  EXPECT_EQ(log.count("path       : " + watched + "/other.md"), 1u);
  // ...and are dropped without a line with the release behaviour.
  FSEventsCollection::use_release_behaviour_for_testing(0.0);
  c->handle_event(stream, event("own.md", f::kItemModified | f::kOwnEvent));
  EXPECT_EQ(delegate.received.size(), 2u);
  // The switch is static and would carry over into later tests. The check before it is an EXPECT,
  // so a failure there still reaches this reset.
  FSEventsCollection::reset_behaviour_for_testing();
  // Without a delegate nothing passes; once stopped, only the rogue line.
  c->set_delegate(nullptr);
  c->handle_event(stream, event("x.md", f::kItemModified));
  // Put back before unwatch, so that the drop of late.md is due to the stopped stream and not to a
  // missing delegate.
  c->set_delegate(&delegate);
  c->unwatch();
  EXPECT_FALSE(c->is_enabled());
  c->handle_event(stream, event("late.md", f::kItemModified));
  EXPECT_EQ(delegate.received.size(), 2u);
  EXPECT_EQ(log.count("FSEvent : rogue event from " + watched + "/late.md"), 1u);
}

TEST_F(EventCollection, WatchStartsOneStreamAndUnwatchStopsIt) {
  auto c = FSEventsCollection::create();
  // Stopping a collection that has not been started is allowed and leaves it disabled.
  c->unwatch();
  EXPECT_FALSE(c->is_enabled());
  EXPECT_EQ(FSEventsCollection::NOTIFICATION_LATENCY(), 0.0) << "the test build has no latency";
  RecordingDelegate first;
  c->watch(pf::Url::file_url(watched), &first);
  // Kept across the second watch, to show that the stream was replaced and that the earlier one
  // was stopped.
  auto old_stream = c->watcher();
  c->watch(pf::Url::file_url(watched), &delegate);
  EXPECT_NE(c->watcher(), old_stream);
  EXPECT_FALSE(old_stream->is_started());
  EXPECT_EQ(c->delegate(), &delegate);
  EXPECT_EQ(c->watcher()->create_flags(), 0x35u);
  EXPECT_TRUE(c->is_enabled());

  t::write_file(watched + "/fresh.md", "x");
  // This event comes from the real stream at a time of its own, so the test waits up to 15
  // seconds. It searches the records instead of counting them, since other events may arrive as
  // well.
  ASSERT_TRUE(t::run_until(
      [&] {
        for (const auto& r : delegate.received)
          if (r.path == watched + "/fresh.md" && FSEventsCollection::flag(r.flags, "isCreated"))
            return true;
        return false;
      },
      15.0));
  EXPECT_TRUE(first.received.empty());
  c->unwatch();
  // A second stop in a row must change nothing.
  c->unwatch();
  EXPECT_FALSE(c->watcher());
  EXPECT_FALSE(c->is_enabled());
  EXPECT_EQ(c->delegate(), &delegate) << "the delegate stays";
}

}  // namespace
