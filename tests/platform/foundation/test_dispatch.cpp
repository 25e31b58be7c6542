/*
 * Exercises DispatchQueue and DispatchTimer from the main thread, for serial order, thread
 * identity, exceptions and cancellation. Blocks sent to the main queue wait until the test turns
 * the event loop through run_until or run_for, so a test can act between queueing and running.
 * Counters touched by other threads are atomic.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

TEST(DispatchQueue, SerialQueueRunsBlocksInOrderOneAtATime) {
  auto q = pf::DispatchQueue::create("test.serial");
  std::vector<int> order;
  std::atomic<int> running{0}, max_running{0};
  for (int i = 0; i < 200; ++i) {
    // i is captured by value because the block may run after the loop has moved on; the rest
    // outlives the blocks thanks to the sync below.
    q->async([&, i] {
      // now stays 1 as long as no two blocks overlap; a second one running at once would see 2.
      int now = ++running;
      max_running = std::max(max_running.load(), now);
      order.push_back(i);
      --running;
    });
  }
  // An empty block queued behind the 200 returns only once they have finished, which also makes
  // the plain vector readable here.
  q->sync([] {});
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(order[i], i);
  EXPECT_EQ(max_running.load(), 1);
}

TEST(DispatchQueue, CurrentQueueInsideAndOutsideBlocks) {
  EXPECT_EQ(pf::DispatchQueue::current(), pf::DispatchQueue::main());
  auto q = pf::DispatchQueue::create("test.current");
  std::shared_ptr<pf::DispatchQueue> seen;
  bool on_main = true;
  q->sync([&] {
    seen = pf::DispatchQueue::current();
    on_main = pf::DispatchQueue::is_main_thread();
  });
  EXPECT_EQ(seen, q);
  std::shared_ptr<pf::DispatchQueue> from_thread;
  // A thread that belongs to no queue is answered with the global one.
  std::thread([&] { from_thread = pf::DispatchQueue::current(); }).join();
  EXPECT_EQ(from_thread, pf::DispatchQueue::global());
}

TEST(DispatchQueue, SyncPassesExceptionsAndAvoidsSelfDeadlock) {
  auto q = pf::DispatchQueue::create("test.sync");
  EXPECT_THROW(q->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
  int inner = 0;
  // The inner sync must run its block in place: queued, it would wait for the outer block, which
  // is waiting for it.
  q->sync([&] { q->sync([&] { inner = 1; }); });
  EXPECT_EQ(inner, 1);
}

TEST(DispatchQueue, MainQueueBlocksFromWorkersRunOnTheMainThread) {
  std::atomic<int> ran{0};
  std::atomic<bool> all_main{true};
  std::thread worker([&] {
    for (int i = 0; i < 10; ++i)
      pf::DispatchQueue::main()->async([&] {
        if (!pf::DispatchQueue::is_main_thread()) all_main = false;
        ++ran;
      });
  });
  // Joining first shows that async does not wait for the main thread, which is blocked here until
  // the worker ends.
  worker.join();
  EXPECT_TRUE(run_until([&] { return ran == 10; }));
  EXPECT_TRUE(all_main);
}

TEST(DispatchQueue, AnEscapingExceptionIsLoggedNotPropagated) {
  radodora::testing::LogCapture logs;
  bool after = false;
  pf::DispatchQueue::main()->async([] { throw std::runtime_error("escaped"); });
  // This second block shows that the queue goes on after the throw.
  pf::DispatchQueue::main()->async([&] { after = true; });
  EXPECT_TRUE(run_until([&] { return after; }));
  EXPECT_TRUE(logs.contains("escaped"));
}

TEST(DispatchTimer, FiresOnceOnItsQueueAfterTheDelay) {
  std::atomic<int> fired{0};
  bool on_main = false;
  auto start = std::chrono::steady_clock::now();
  auto t = pf::DispatchTimer::start(pf::DispatchQueue::main(), 0.05, [&] {
    on_main = pf::DispatchQueue::is_main_thread();
    ++fired;
  });
  EXPECT_TRUE(run_until([&] { return fired > 0; }));
  // The bound lies 5 ms under the 50 ms delay, so a slightly early firing still passes.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
  // Turning the loop for another delay's length would expose a second firing.
  run_for(0.05);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(on_main);
  EXPECT_TRUE(t->has_fired());
}

TEST(DispatchTimer, ACancelledTimerNeverFires) {
  std::atomic<int> fired{0};
  auto t = pf::DispatchTimer::start(pf::DispatchQueue::main(), 0.02, [&] { ++fired; });
  t->cancel();
  // Cancelling twice must be harmless.
  t->cancel();
  run_for(0.1);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(t->is_cancelled());
}

// The timer service waits for the earliest deadline; cancelling that timer takes its entry away
// while the service waits on it (as the change monitor does whenever it merges a rescan). The
// service must wake, and go on with the timers left, without reading what was taken away.
TEST(DispatchTimer, CancellingTheTimerTheServiceWaitsForIsSafe) {
  std::atomic<int> fired{0};
  for (int i = 0; i < 3; ++i) {
    auto t = pf::DispatchTimer::start(pf::DispatchQueue::main(), 0.3, [&] { ++fired; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the service waits for it now
    t->cancel();
    // A later timer wakes the service while the cancelled deadline is still its wait's.
    pf::DispatchTimer::start(pf::DispatchQueue::main(), 0.05, [&] { fired += 10; });
  }
  // Long enough to pass the cancelled 0.3 s deadlines too, so a firing that slipped through would
  // be counted.
  run_for(0.6);
  // Three rounds add 10 each; one cancelled timer firing anyway would make it 31.
  EXPECT_EQ(fired, 30);
}

TEST(DispatchTimer, CancelOnTheQueueAfterTheDeadlineStillWithdrawsTheFiring) {
  std::atomic<int> fired{0};
  auto t = pf::DispatchTimer::start(pf::DispatchQueue::main(), 0.0, [&] { ++fired; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the firing is queued, not yet run
  // Sleeping does not turn the loop, so this cancel comes before the block can run.
  t->cancel();
  run_for(0.05);
  EXPECT_EQ(fired, 0);
}

TEST(DispatchTimer, NegativeDelayIsNeverSynchronousAndForeverNeverFires) {
  int fired = 0;
  auto now = pf::DispatchTimer::start(pf::DispatchQueue::main(), -5.0, [&] { ++fired; });
  // Even an overdue timer must wait for the loop.
  EXPECT_EQ(fired, 0);
  // 1e12 seconds is 1e21 nanoseconds, beyond a signed 64-bit count, so the deadline must not wrap
  // into the past. Adding 100 tells this firing from the other.
  auto never = pf::DispatchTimer::start(pf::DispatchQueue::main(), 1e12, [&] { fired += 100; });
  EXPECT_TRUE(run_until([&] { return fired == 1; }));
  run_for(0.05);
  EXPECT_EQ(fired, 1);
  // The block refers to the local fired, so the timer is withdrawn before that goes away.
  never->cancel();
}

TEST(DispatchTimer, FiresOnASerialQueueWhenMadeThere) {
  auto q = pf::DispatchQueue::create("test.timerqueue");
  std::atomic<bool> on_queue{false}, done{false};
  q->sync([&] {
    // Started inside a block of q, so current() is q; the captured q keeps the queue alive until
    // the firing.
    pf::DispatchTimer::start(pf::DispatchQueue::current(), 0.01, [&, q] {
      on_queue = q->is_current();
      // Set last, so that whoever sees done also sees the final on_queue.
      done = true;
    });
  });
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  EXPECT_TRUE(on_queue);
}
