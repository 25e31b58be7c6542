// Saving: timestamps on new, changed and touched objects, the stack saved from its top to the
// store in one call, named and explicit contexts, and failures that reach the caller with a full
// report.
#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "tests/libs/zoq/ZoqTest.h"
#include "tests/platform/store/StoreTestSupport.h"
#include "tests/support/Support.h"

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace zoq_save_tests {

namespace {

using namespace zoq_test;
using ZOQ::ContextWord;

// Most tests call this first, because later ZOQ::zoq() lookups, such as the one in stored_names,
// reach the store it sets up. It returns a value, so it can't use the fatal ASSERT macros, which
// need a void function; a failed setup is recorded and the test goes on.
std::shared_ptr<ZOQ::ZOQObject> set_up(
    std::shared_ptr<const ps::ManagedObjectModel> model = nullptr) {
  auto base = ZOQ::zoq();
  ZOQ::SetupOptions options;
  options.config = library_config();
  options.model = std::move(model);
  EXPECT_TRUE(base->setup(options));
  return base;
}

// Reads through a new context attached straight to the coordinator, so it sees what has reached
// the store and none of the unsaved changes held in the context stack. Rows come back sorted by
// the key, not in the order they were inserted.
std::vector<std::string> stored_names(const std::string& entity = "Note",
                                      const std::string& key = "name") {
  auto coordinator = ZOQ::zoq()->stores()->current();
  auto fresh = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  fresh->set_persistent_store_coordinator(coordinator);
  ps::FetchRequest request;
  request.entity_name = entity;
  request.sort_descriptors = {{key}};
  return store_test::texts(*fresh->execute_fetch_request(request), key);
}

TEST(ZoqSave, StampsNewAndChangedObjectsOfTheCurrentContext) {
  auto base = set_up();
  auto main = base->contexts()->current();
  auto note = new_note(main, "a");
  auto info = main->insert_new_object("AppInfo");  // declares no timestamps
  EXPECT_TRUE(base->save());
  const pf::Value created = note->value("created_at");
  ASSERT_TRUE(created.is_date());
  // The first save gives a new object one time for both stamps; later saves move only updated_at.
  EXPECT_EQ(note->value("updated_at"), created);
  EXPECT_EQ(info->changed_values().size(), 0u);

  // Lets the clock move on, so that the strict greater-than check on updated_at can't fail on two
  // equal times.
  radodora::testing::run_for(0.02);
  note->set_value("name", pf::Value("b"));
  EXPECT_TRUE(base->save());
  EXPECT_EQ(note->value("created_at"), created);
  const pf::Value changed = note->value("updated_at");
  EXPECT_GT(changed.as_date(), created.as_date());
  EXPECT_EQ(stored_names(), std::vector<std::string>{"b"});

  // A set of the value an attribute holds changes nothing: nothing is stamped.
  auto stored_update = [] {
    // Asking note itself would only show the value in memory. Any row count other than one gives
    // nil, so a missing or duplicated row fails the comparisons below.
    auto fresh = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
    fresh->set_persistent_store_coordinator(ZOQ::zoq()->stores()->current());
    ps::FetchRequest request;
    request.entity_name = "Note";
    const auto rows = *fresh->execute_fetch_request(request);
    return rows.size() == 1 ? rows.front()->value("updated_at") : pf::Value();
  };
  // Without this pause an unwanted stamp could carry the same time as the earlier one and go
  // unnoticed.
  radodora::testing::run_for(0.02);
  note->set_value("name", pf::Value("b"));
  EXPECT_FALSE(note->has_changes());
  ASSERT_TRUE(base->save());
  EXPECT_EQ(note->value("updated_at"), changed);

  // A touched object counts as changed until the next save, which stamps it and stores the
  // stamp; an object without timestamps touched saves as before.
  note->touch();
  // AppInfo has no timestamp attributes, so this checks that the save copes with a touched object
  // it can't stamp.
  info->touch();
  EXPECT_TRUE(note->is_updated());
  EXPECT_TRUE(main->has_changes());
  ASSERT_TRUE(base->save());
  const pf::Value touched = note->value("updated_at");
  EXPECT_GT(touched.as_date(), changed.as_date());
  EXPECT_EQ(stored_update(), touched);
  EXPECT_FALSE(note->is_updated()) << "the touch ends with the save";
  EXPECT_FALSE(main->has_changes());

  // A rollback forgets a touch.
  radodora::testing::run_for(0.02);
  // No attribute is edited here, so the touch is the only thing the rollback has to undo. Had it
  // survived, the next save would move updated_at past the touched value.
  note->touch();
  main->rollback();
  EXPECT_FALSE(note->is_updated());
  ASSERT_TRUE(base->save());
  EXPECT_EQ(note->value("updated_at"), touched);
  EXPECT_EQ(stored_update(), touched);
}

TEST(ZoqSave, SavesTheStackFromItsTopToTheStore) {
  auto base = set_up();
  auto contexts = base->contexts();
  auto middle = contexts->push(ContextWord::Private);
  auto top = contexts->push(ContextWord::Private);
  // The note starts two levels above the bottom context, so the single save below has to carry it
  // through middle and the bottom context before stored_names can find it.
  auto note = new_note(top, "deep");
  EXPECT_TRUE(base->save());
  EXPECT_EQ(stored_names(), std::vector<std::string>{"deep"});
  EXPECT_FALSE(top->has_changes());
  EXPECT_FALSE(middle->has_changes());
  // Only the current context was stamped, and its stamp went down with the save.
  EXPECT_TRUE(note->value("created_at").is_date());

  // Explicit contexts: exactly those, in the order given; a name stands for its context.
  auto named_options = ZOQ::ContextOptions{};
  named_options.named = std::optional<std::string>("scratch");
  auto scratch = contexts->push(ContextWord::Private, named_options);
  new_note(scratch, "scratch note");
  // Saving only this context moves its note one level down, into top. The store therefore still
  // lists just "deep" until the contexts below are saved too.
  EXPECT_TRUE(base->save({std::string("scratch")}));
  EXPECT_TRUE(top->has_changes());  // the parent now holds it, unsaved
  EXPECT_EQ(stored_names(), std::vector<std::string>{"deep"});
  // The order matters: each save hands the note to the next context down, and the last one, the
  // bottom of the stack, writes it to the store. In reverse, the bottom context would be saved
  // before the note had reached it.
  EXPECT_TRUE(base->save({top, middle, contexts->all().front()}));
  EXPECT_EQ(stored_names(), (std::vector<std::string>{"deep", "scratch note"}));
}

TEST(ZoqSave, MainContextSavedFromAnotherThreadGoesThroughTheMainQueue) {
  auto base = set_up();
  auto main = base->contexts()->current();
  new_note(main, "from elsewhere");
  // Both are written by the saving thread and read by the test's thread, hence atomics. The answer
  // is set before done, so it is ready once the loop sees done.
  std::atomic<bool> done{false}, answer{false};
  std::thread saver([&] {
    answer = base->save({main}, {true});
    done = true;
  });
  // The save runs on the main queue, which this loop serves.
  ASSERT_TRUE(radodora::testing::run_until([&] { return done.load(); }, 10));
  // Joining must come after the loop. Joining first would block the thread that serves the main
  // queue, and the save waiting there could never run.
  saver.join();
  EXPECT_TRUE(answer);
  EXPECT_FALSE(main->has_changes());
  EXPECT_EQ(stored_names(), std::vector<std::string>{"from elsewhere"});
  // Without waiting it is made safe the same way.
  new_note(main, "second");
  // Must be cleared before the second thread starts, or the loop below would end at once on the
  // first save's flag.
  done = false;
  std::thread plain([&] {
    answer = base->save({main});
    done = true;
  });
  ASSERT_TRUE(radodora::testing::run_until([&] { return done.load(); }, 10));
  plain.join();
  EXPECT_EQ(stored_names(), (std::vector<std::string>{"from elsewhere", "second"}));
}

TEST(ZoqSave, FailedSaveReportsAndKeepsLaterContextsUnsaved) {
  auto base = set_up(store_test::model());
  auto main = base->contexts()->current();
  main->insert_new_object("Folder");  // its name is required
  // A second invalid folder makes validation fail twice, which brings out the combined error with
  // sub-errors that the report is checked for.
  main->insert_new_object("Folder");
  // This context hangs directly on the coordinator and its item is valid, so nothing but the
  // failure of the earlier save can keep the item out of the store.
  auto later = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  later->set_persistent_store_coordinator(base->stores()->current());
  later->insert_new_object("Item")->set_value("title", pf::Value("waiting"));
  ::testing::internal::CaptureStdout();
  try {
    // The list is worked through in order: main fails first, the error ends the call, and later is
    // never reached.
    base->save({main, later});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Error while fetching: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("name is a required value"), std::string::npos);
  }
  // The failure is both thrown to the caller and printed, and the printed form also lists the
  // sub-errors.
  const std::string report = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(report.rfind("Error while fetching: Multiple validation errors occurred.\n", 0), 0u)
      << report;
  EXPECT_NE(report.find("\n   Sub-Error: "), std::string::npos) << report;
  EXPECT_TRUE(main->has_changes());
  EXPECT_TRUE(later->has_changes());
  EXPECT_TRUE(stored_names("Item", "title").empty());
}

// Each level of nesting indents by three more spaces: "first failed" and its reason and metadata
// get three, "deepest" gets six. The prefix given by the caller appears on the outermost error
// only, and a missing reason or empty metadata adds no line.
TEST(ZoqSave, ErrorReportNestsSubErrors) {
  ps::StoreError sub1 =
      ps::StoreError::make(ps::StoreErrorCode::ValidationFailed, "first failed", "first reason");
  sub1.metadata.set("key", pf::Value("name"));
  ps::StoreError sub2 = ps::StoreError::make(ps::StoreErrorCode::ValidationFailed, "second failed");
  sub2.detailed_errors.push_back(ps::StoreError::make(ps::StoreErrorCode::SaveFailed, "deepest"));
  ps::StoreError top = ps::StoreError::make(ps::StoreErrorCode::SaveFailed, "two problems", "why");
  top.metadata.set("store", pf::Value("metadata.sqlite"));
  // The list takes copies, so sub2 must have received its own sub-error before this point.
  top.detailed_errors = {sub1, sub2};
  ::testing::internal::CaptureStdout();
  ZOQ::print_error("Error while fetching: ", top);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error while fetching: two problems\n"
            "why\n"
            "store: metadata.sqlite\n"
            "   Sub-Error: first failed\n"
            "   first reason\n"
            "   key: name\n"
            "   Sub-Error: second failed\n"
            "      Sub-Error: deepest\n");
  ::testing::internal::CaptureStdout();
  ZOQ::print_error("Error while fetching: ",
                   ps::StoreError::make(ps::StoreErrorCode::SaveFailed, "alone"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error while fetching: alone\n");

  EXPECT_EQ(ZOQ::with_error_object(0, [](ps::StoreError*) { return 0; }), 0);
  EXPECT_EQ(ZOQ::with_error_object(std::string("default"),
                                   [](ps::StoreError*) { return std::string("answer"); }),
            "answer");
  // A block that answers false gives way to the default, here 7, while the string answer above
  // replaces its default.
  EXPECT_EQ(ZOQ::with_error_object(pf::Value(7), [](ps::StoreError*) { return pf::Value(false); }),
            pf::Value(7));
}

TEST(ZoqSave, PrivateContextSaveIsAnnouncedAndFailsAtOnce) {
  auto base = set_up(store_test::model());
  base->contexts()->reset_now();
  auto root = base->contexts()->create(ps::ConcurrencyType::PrivateQueue);  // a root, not pushed
  // With a parent, a save would only hand the folder to that parent, and the check of the store
  // below would not hold.
  ASSERT_FALSE(root->parent_context());
  std::vector<pf::Value> announced;
  // The block holds a reference to the local vector, so the observer has to be removed before the
  // test ends.
  auto token = pf::NotificationCenter::default_center().add_observer(
      ZOQ::ZOQContextManager::BACKGROUND_SAVE_NOTIFICATION, {}, nullptr,
      [&](const pf::Notification& n) { announced.push_back(n.object); });
  // Objects of a private-queue context are to be used on its own queue, so the insert runs there,
  // and waiting makes sure it is done before the save.
  root->perform_and_wait(
      [&] { root->insert_new_object("Folder")->set_value("name", pf::Value("x")); });
  EXPECT_TRUE(base->save({root}));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].as_object(), root);
  EXPECT_EQ(stored_names("Folder"), std::vector<std::string>{"x"});

  // This folder lacks its required name, so the save throws. The count of announcements then stays
  // at 1: only a save that succeeded is announced.
  root->perform_and_wait([&] { root->insert_new_object("Folder"); });
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(base->save({root}), std::runtime_error);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(announced.size(), 1u);
  pf::NotificationCenter::default_center().remove_observer(token);
}

TEST(ZoqSave, StoreThatCannotOpenIsReportedAtSetupAndAgainBySave) {
  const std::string path = store_path();
  // An output stream creates a file but not its directory, so the directory has to exist first.
  QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
  // Puts a file that is no valid store where the store belongs. The temporary stream closes at the
  // end of this statement, so the bytes are on disk before setup tries to open the file.
  std::ofstream(path) << std::string(3000, 'q');
  auto base = ZOQ::zoq();
  ZOQ::SetupOptions options;
  options.config = library_config();
  try {
    base->setup(options);
    FAIL() << "no error";
  } catch (const ZOQ::StoreError& e) {
    EXPECT_EQ(e.error().path, path);
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  // A failed setup leaves no current context behind.
  EXPECT_FALSE(base->contexts()->current());
  // Nothing pretends that the store works.
  EXPECT_THROW(base->save(), ZOQ::StoreError);
  // The lookup reports the store's failure rather than an object that wasn't found.
  EXPECT_THROW(base->find("x-coredata://whatever/Note/p1"), ZOQ::StoreError);
}

}  // namespace

}  // namespace zoq_save_tests
