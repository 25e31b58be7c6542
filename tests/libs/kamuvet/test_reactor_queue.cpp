/*
 * Drives the reactor queue through its asynchronous push and pop: both calls may return before
 * their effect shows, so the tests poll waiting(), size() and a call log with run_until before
 * they check anything. A closure handed to pop waits until an item arrives, then runs with that
 * item first and the pop's further arguments behind it. Several tests wait for one call to be
 * counted before they make the next, because the pairing of closures with items depends on that
 * order. The last two cover many threads at once and a closure that throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "libs/kamuvet/reactor/Queue.h"
#include "libs/kamuvet/reactor/Reactor.h"
#include "tests/libs/kamuvet/CallLog.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = Kamuvet::Reactor;
using pf::Value;
using radodora::testing::run_for;
using radodora::testing::run_until;
using Received = kamuvet_testing::CallLog;

TEST(ReactorQueue, APopWaitsUntilAPushBringsAnItem) {
  auto q = R::Queue::create();
  Received got;
  q->pop(got.block("a"));
  // Without this wait the push could take effect before the pop, and the case of a closure that
  // waits would not be tested.
  EXPECT_TRUE(run_until([&] { return q->waiting() == 1; }));
  EXPECT_EQ(q->size(), 0u);
  EXPECT_TRUE(q->is_empty());
  q->push({Value("x")});
  EXPECT_TRUE(run_until([&] { return got.size() == 1; }));
  EXPECT_EQ(got.args(0), (pf::Args{Value("x")}));
  EXPECT_EQ(q->waiting(), 0u);
  EXPECT_EQ(q->size(), 0u);
}

TEST(ReactorQueue, TwoWaitingClosuresThenThreeItemsLeaveTheThirdStored) {
  auto q = R::Queue::create();
  Received got;
  q->pop(got.block("first"));
  ASSERT_TRUE(run_until([&] { return q->waiting() == 1; }));
  // The second pop starts once the first is counted, which fixes the order of the two closures and
  // so which item each one gets.
  q->pop(got.block("second"));
  ASSERT_TRUE(run_until([&] { return q->waiting() == 2; }));
  q->push({Value(1), Value(2), Value(3)});
  EXPECT_TRUE(run_until([&] { return got.size() == 2 && q->size() == 1; }));
  // The log's calls are read directly from here on, so its mutex is held until the test ends.
  std::lock_guard lock(got.mutex);
  std::map<std::string, Value> by_name;
  for (auto& [name, args] : got.calls)
    by_name[name] = args.at(0);
  EXPECT_EQ(by_name["first"], Value(1));
  EXPECT_EQ(by_name["second"], Value(2));
  EXPECT_EQ(q->waiting(), 0u);
}

TEST(ReactorQueue, StoredItemsGoOutInOrderAndFurtherArgumentsFollowTheItem) {
  auto q = R::Queue::create();
  q->push({Value("a"), Value()});  // nil counts as an item
  ASSERT_TRUE(run_until([&] { return q->size() == 2; }));
  Received got;
  q->pop(got.block("p"), {Value("extra")});
  EXPECT_TRUE(run_until([&] { return got.size() == 1 && q->size() == 1; }));
  EXPECT_EQ(got.args(0), (pf::Args{Value("a"), Value("extra")}));
  // The stored nil is next: the closure must get one argument that is nil, not an empty argument
  // list.
  q->pop(got.block("p"));
  EXPECT_TRUE(run_until([&] { return got.size() == 2 && q->is_empty(); }));
  EXPECT_EQ(got.args(1), (pf::Args{Value()}));
  q->push({});  // nothing: no change
  // An empty push leaves no change to poll for, so the reactor runs for a fixed time in which a
  // wrong change could show.
  run_for(0.05);
  EXPECT_EQ(q->size(), 0u);
}

TEST(ReactorQueue, APopRightAfterAPushGetsTheFirstItemWhicheverStepRunsFirst) {
  for (int round = 0; round < 20; ++round) {
    auto q = R::Queue::create();
    Received got;
    // The -1 is a decoy: a closure given the second item instead of the first would report it in
    // place of the round's number.
    q->push({Value(round), Value(-1)});
    q->pop(got.block("p"));
    ASSERT_TRUE(run_until([&] { return got.size() == 1; }));
    EXPECT_EQ(got.args(0).at(0), Value(round));
  }
}

TEST(ReactorQueue, ClosuresRunOnTheReactorQueueAndMayUseTheirOwnQueue) {
  auto q = R::Queue::create();
  std::atomic<bool> on_reactor{false}, done{false};
  // 99 cannot come from this queue, so reading 0 later proves that the closure ran and stored what
  // it saw.
  std::atomic<size_t> size_seen{99};
  q->pop(R::closure([&](const pf::Args&) {
    on_reactor = EM::queue()->is_current();
    size_seen = q->size();      // no deadlock with the step that called us
    q->push({Value("again")});  // nor with a push of our own
    // Set last, so that once the test sees it the two values above have been stored.
    done = true;
    return Value();
  }));
  q->push({Value("first")});
  EXPECT_TRUE(run_until([&] { return done.load() && q->size() == 1; }));
  EXPECT_TRUE(on_reactor);
  // The item had already left the queue when its closure ran; "again", pushed afterwards, accounts
  // for the final size of 1.
  EXPECT_EQ(size_seen.load(), 0u);
}

TEST(ReactorQueue, EightThreadsPushingAndPoppingHandEachItemToExactlyOneClosure) {
  // 10000 / 8 is 1250 without remainder, so thread t pushes t * 1250 to t * 1250 + 1249 and the
  // last thread ends at 9999. With a remainder, some indices would never be pushed and the wait
  // below would time out.
  constexpr int kThreads = 8, kItems = 10000, kPerThread = kItems / kThreads;
  auto q = R::Queue::create();
  std::vector<std::atomic<int>> hits(kItems);
  std::atomic<int> delivered{0};
  auto taker = R::closure([&](const pf::Args& args) {
    ++hits[static_cast<size_t>(args.at(0).as_integer())];
    ++delivered;
    return Value();
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        q->push({Value(t * kPerThread + i)});
        q->pop(taker);
      }
    });
  for (auto& t : threads)
    t.join();
  ASSERT_TRUE(run_until([&] { return delivered.load() == kItems; }, 30.0));
  // The count has already reached the total; this extra time lets a duplicate delivery raise it
  // further.
  run_for(0.05);
  EXPECT_EQ(delivered.load(), kItems);
  for (int i = 0; i < kItems; ++i)
    ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << "item " << i;
  EXPECT_EQ(q->size(), 0u);
  EXPECT_EQ(q->waiting(), 0u);
}

TEST(ReactorQueue, AThrowingClosureIsLoggedAndThePairsNotHandedOverStayStored) {
  radodora::testing::LogCapture logs;
  auto q = R::Queue::create();
  Received got;
  q->pop(R::closure([]() { throw std::runtime_error("taker broke"); }));
  ASSERT_TRUE(run_until([&] { return q->waiting() == 1; }));
  q->pop(got.block("second"));
  ASSERT_TRUE(run_until([&] { return q->waiting() == 2; }));
  q->push({Value(1), Value(2)});
  EXPECT_TRUE(run_until([&] { return logs.contains("taker broke"); }));
  // The failing closure took item 1; the second closure and item 2 stay for a later step.
  EXPECT_TRUE(run_until([&] { return q->size() == 1 && q->waiting() == 1; }));
  EXPECT_EQ(got.size(), 0u);
  // This adds no item, yet it sets off another step, which pairs the stored item 2 with the
  // closure still waiting.
  q->push({});
  EXPECT_TRUE(run_until([&] { return got.size() == 1; }));
  EXPECT_EQ(got.args(0), (pf::Args{Value(2)}));
}
