// Context stacks: one per thread and manager, a root context on the store at the bottom, block
// forms that restore the stack, named contexts, background contexts, and merging imports.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "tests/libs/zoq/ZoqTest.h"
#include "tests/support/Support.h"

namespace {

using namespace zoq_test;
using ZOQ::ContextWord;
using ZOQ::ZOQContextManager;

// Drives context managers over a store in the application-support folder and checks which context
// is current after each push, pop, block or background call. A manager's first request for a
// current context makes a root context bound to the store coordinator; contexts made later on a
// non-empty stack become children of the one on top. Stacks are held per thread and per manager,
// while names are shared across managers. The manager also listens for import notices and merges
// them into its observed context, the root context made last.
std::shared_ptr<ZOQ::ZOQStoreManager> store_manager(const std::string& package = "default") {
  return std::make_shared<ZOQ::ZOQStoreManager>(
      ZOQ::StoreManagerOptions{library_config(package), std::make_shared<ZOQ::ZOQModelManager>()});
}

template <class F>
auto on_other_thread(F f) {
  // The result is default-made and then assigned on the thread, so its type must allow both.
  // Joining before the return makes the value complete and keeps the captured references alive.
  decltype(f()) result{};
  std::thread t([&] { result = f(); });
  t.join();
  return result;
}

TEST(ZoqContexts, CurrentMakesAMainRootContextOnce) {
  auto manager = std::make_shared<ZOQContextManager>(store_manager());
  auto context = manager->current();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->concurrency_type(), ps::ConcurrencyType::MainQueue);
  EXPECT_EQ(context->merge_policy(), ps::MergePolicy::PropertyObjectTrump);
  EXPECT_EQ(context->persistent_store_coordinator(), manager->store_manager()->current());
  EXPECT_FALSE(context->parent_context());
  EXPECT_EQ(manager->current(), context);
  EXPECT_EQ(manager->all().size(), 1u);
  EXPECT_EQ(manager->observed_context(), context);
  // Once set up, a thread with an empty stack has no current context.
  EXPECT_FALSE(on_other_thread([&] { return manager->current(); }));
}

TEST(ZoqContexts, InvalidStoreManagerMakesNoFirstContext) {
  // No model called "none" exists, so the store manager built on these models has no coordinator
  // to offer.
  auto models = std::make_shared<ZOQ::ZOQModelManager>(ZOQ::ModelManagerOptions{
      ZOQ::ZOQConfig::create(pf::Value(pf::Dictionary{{"model_name", pf::Value("none")}}))});
  auto manager = std::make_shared<ZOQContextManager>(
      std::make_shared<ZOQ::ZOQStoreManager>(ZOQ::StoreManagerOptions{library_config(), models}));
  try {
    manager->create(ContextWord::Main);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "store coordinator not found. Cannot create the first context without one.");
  }
  EXPECT_TRUE(manager->all().empty());
  // Here current gives null where create throws, and the failed attempt has left nothing on the
  // stack.
  EXPECT_FALSE(manager->current());
}

TEST(ZoqContexts, BlockFormsRestoreTheStack) {
  auto manager = std::make_shared<ZOQContextManager>(store_manager());
  auto root = manager->current();
  auto other = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  other->set_parent_context(root);
  ps::ManagedObjectContextPtr inside;
  // Given a block, push makes the context current just while the block runs and answers that
  // context.
  auto answered = manager->push(other, {}, [&] {
    inside = manager->current();
    manager->push(ContextWord::Private);  // without its own block: gone afterwards
    manager->pop();
    // This takes off other itself, one pop more than the block pushed. The stack still has to end
    // as it began, so it is restored to its former state and not merely popped once.
    manager->pop();
  });
  EXPECT_EQ(answered, other);
  EXPECT_EQ(inside, other);
  EXPECT_EQ(manager->all(), std::vector<ps::ManagedObjectContextPtr>{root});

  // The exception passes through to the caller, but the stack is restored first.
  EXPECT_THROW(manager->push(other, {}, [] { throw std::logic_error("block failed"); }),
               std::logic_error);
  EXPECT_EQ(manager->all(), std::vector<ps::ManagedObjectContextPtr>{root});

  // Without a block the context stays on the stack, and its parent is the context that was on top.
  auto child = manager->push(ContextWord::PrivateQueue);
  EXPECT_EQ(child->parent_context(), root);
  // With a block, pop removes the top for the duration only: root is current inside, and child is
  // back afterwards.
  EXPECT_EQ(manager->pop([&] { inside = manager->current(); }), child);
  EXPECT_EQ(inside, root);
  EXPECT_EQ(manager->current(), child);

  auto copy = manager->all();
  // Clearing the answer must not touch the manager's own stack, which still holds root and child.
  copy.clear();
  EXPECT_EQ(manager->all().size(), 2u);
  manager->pop();
  manager->pop();
  EXPECT_FALSE(manager->pop());
  EXPECT_TRUE(manager->all().empty());
  // An emptied stack does not get a new root context by itself.
  EXPECT_FALSE(manager->current());
}

TEST(ZoqContexts, StacksBelongToTheirThreadAndManager) {
  auto stores = store_manager();
  auto one = std::make_shared<ZOQContextManager>(stores);
  auto two = std::make_shared<ZOQContextManager>(stores);
  auto mine = one->current();
  EXPECT_NE(two->current(), mine);
  // The other thread starts with an empty stack, so its push gives a size of 1 and not 2, and this
  // thread's stack stays as it was.
  auto theirs = on_other_thread([&] {
    one->push(ContextWord::Private);
    return one->all().size();
  });
  EXPECT_EQ(theirs, 1u);
  EXPECT_EQ(one->all(), std::vector<ps::ManagedObjectContextPtr>{mine});
  one->reset_now();
  EXPECT_TRUE(one->all().empty());
  EXPECT_FALSE(one->current());
  // Both managers use the same store manager, yet resetting one leaves the other's context in
  // place.
  EXPECT_EQ(two->all().size(), 1u);
}

// Names are shared by every manager for the rest of the process, so one test holds them all.
TEST(ZoqContexts, NamedContexts) {
  auto stores = store_manager();
  auto manager = std::make_shared<ZOQContextManager>(stores);
  auto main = manager->create(ContextWord::Main);
  // A named context is reached by sending its name as if it were a method, which is why names may
  // not clash with existing methods.
  EXPECT_EQ(manager->send("main").object_as<ps::ManagedObjectContext>(), main);
  try {
    manager->create(ContextWord::Main);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot name a context 'main': conflicts with existing method");
  }
  ZOQ::ContextOptions unnamed;
  // Setting the option to its empty value asks for no name at all. Left unset, the context is
  // named after its word, and a second "main" would be refused as above.
  unnamed.named.emplace();
  EXPECT_EQ(manager->create(ContextWord::Main, unnamed)->name(), "");

  // Create alone does not put main on the stack; once pushed, it becomes the parent of the next
  // context.
  manager->push(main);
  auto root_named = manager->create(ContextWord::Root);
  EXPECT_EQ(root_named->concurrency_type(), ps::ConcurrencyType::PrivateQueue);
  EXPECT_EQ(root_named->parent_context(), main);
  EXPECT_EQ(root_named->name(), "root");

  // The first five already answer as methods, and "root" was taken by the context created just
  // above.
  for (const char* taken : {"current", "push", "stack", "save", "class", "root"}) {
    ZOQ::ContextOptions options;
    options.named = std::optional<std::string>(taken);
    EXPECT_THROW(manager->push(ContextWord::Private, options), std::runtime_error) << taken;
  }
  // Another manager answers the same names; `on` accepts a name in place of a context.
  auto other = std::make_shared<ZOQContextManager>(stores);
  EXPECT_EQ(other->send("root").object_as<ps::ManagedObjectContext>(), root_named);
  std::thread::id ran_on;
  other->on(std::string("root"), {true}, [&] { ran_on = std::this_thread::get_id(); });
  // The true option makes the call wait, so ran_on is written by now, and a private-queue context
  // runs its block off this thread.
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_THROW(other->on(std::string("nobody"), {true}, [] {}), pf::NoMethodError);
}

TEST(ZoqContexts, BackgroundBlocksRunOnTheirOwnContext) {
  auto manager = std::make_shared<ZOQContextManager>(store_manager());
  auto main = manager->current();
  ps::ManagedObjectContextPtr seen;
  // Waiting for the block is what allows seen to be read on the next line.
  manager->background({true}, [&] { seen = manager->current(); });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->concurrency_type(), ps::ConcurrencyType::PrivateQueue);
  EXPECT_EQ(seen->parent_context(), main);  // from the main thread after set-up: a child
  EXPECT_EQ(manager->all(), std::vector<ps::ManagedObjectContextPtr>{main});

  // From a queue whose stack is empty: a root context of its own, without waiting.
  std::atomic<bool> release{false}, ran{false};
  ps::ManagedObjectContextPtr root_seen;
  auto queue = pf::DispatchQueue::create("test.page-building");
  queue->sync([&] {
    manager->background({}, [&] {
      while (!release)
        std::this_thread::yield();
      root_seen = manager->current();
      // Set last, after root_seen is stored, so whoever sees ran as true can read root_seen.
      ran = true;
    });
  });
  EXPECT_FALSE(ran);
  release = true;
  ASSERT_TRUE(radodora::testing::run_until([&] { return ran.load(); }));
  ASSERT_TRUE(root_seen);
  EXPECT_FALSE(root_seen->parent_context());
  EXPECT_EQ(root_seen->persistent_store_coordinator(), main->persistent_store_coordinator());
  // The newest root context takes over as the one that receives imports.
  EXPECT_EQ(manager->observed_context(), root_seen);
}

TEST(ZoqContexts, ImportRegistrationsStayOnePerManager) {
  auto& center = pf::NotificationCenter::default_center();
  const size_t before = center.observer_count();
  {
    auto manager = std::make_shared<ZOQContextManager>(store_manager());
    manager->current();
    auto queue = pf::DispatchQueue::create("test.backgrounds");
    // The queue's stack is empty, so each round makes a root context that becomes the observed
    // one. After fifty of them there must still be a single registration, so each new one has to
    // replace the last.
    for (int i = 0; i < 50; ++i)
      queue->sync([&] { manager->background({true}, [] {}); });
    EXPECT_EQ(center.observer_count(), before + 1);
  }
  // The manager is gone with its scope, and its registration with it.
  EXPECT_EQ(center.observer_count(), before);
}

TEST(ZoqContexts, ImportsAreMergedIntoTheLatestRootContext) {
  auto manager = std::make_shared<ZOQContextManager>(store_manager());
  auto main = manager->current();
  auto note = new_note(main, "before");
  // The row has to be in the store before a second context can load it by its identifier.
  ASSERT_TRUE(main->save());
  // Another connection changes the row, as an import would.
  auto writer = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  // Bound straight to the coordinator and not to main as a parent, so its save bypasses main and
  // leaves the note there with the old name.
  writer->set_persistent_store_coordinator(main->persistent_store_coordinator());
  writer->existing_object_with_id(note->object_id())->set_value("name", pf::Value("imported"));
  ASSERT_TRUE(writer->save());

  std::vector<pf::Notification> posted;
  auto token = pf::NotificationCenter::default_center().add_observer(
      ZOQContextManager::DID_FINISH_IMPORT_NOTIFICATION, {}, nullptr,
      [&](const pf::Notification& n) { posted.push_back(n); });
  // The changed objects are named by their URIs under "updated". The checks follow directly, so
  // the merge has to be done by the time post returns.
  pf::NotificationCenter::default_center().post(
      ZOQContextManager::IMPORT_NOTIFICATION, {},
      pf::Value(pf::Dictionary{
          {"updated", pf::Value(pf::Array{pf::Value(note->object_id().uri_representation())})}}));
  // The observer writes to a local vector by reference and must not outlive this test.
  pf::NotificationCenter::default_center().remove_observer(token);
  // The same object in main now shows the new name, without being fetched again.
  EXPECT_EQ(note->value("name"), pf::Value("imported"));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].object.as_object(), manager);
  EXPECT_EQ(posted[0].user_info["context"].as_object(), main);
}

}  // namespace
