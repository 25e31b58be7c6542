/*
 * Drives repeating timers on the main queue and on created queues, counting firings in locals that
 * the handlers capture by reference. Each timer test waits with run_until for enough firings and
 * then looks at what was recorded, often after a further pause in which the count must stay put.
 * Handlers on the main queue use plain variables, while those on created queues share atomics or a
 * mutex with the test's thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/DispatchRepeatingTimer.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

TEST(DispatchRepeatingTimer, FiresEveryIntervalOnItsQueueUntilCancelled) {
  int fired = 0;
  bool always_main = true;
  auto timer = pf::DispatchRepeatingTimer::start(pf::DispatchQueue::main(), 0.03, [&] {
    ++fired;
    always_main = always_main && pf::DispatchQueue::is_main_thread();
  });
  EXPECT_EQ(fired, 0);  // the first firing comes one interval later
  EXPECT_TRUE(run_until([&] { return fired >= 3; }));
  timer->cancel();
  const int at_cancel = fired;
  run_for(0.15);
  EXPECT_EQ(fired, at_cancel);
  EXPECT_TRUE(always_main);
  EXPECT_TRUE(timer->is_cancelled());
}

TEST(DispatchRepeatingTimer, ACancelFromTheHandlerStopsAtOnceAndASerialQueueIsKept) {
  auto q = pf::DispatchQueue::create("test.repeating");
  std::atomic<int> fired{0};
  std::atomic<bool> on_q{true};
  std::shared_ptr<pf::DispatchRepeatingTimer> timer;
  std::mutex m;
  {
    // The handler runs on q and could reach its second firing before the result of start is
    // assigned. Holding m over the assignment makes it wait, so timer->cancel() finds the pointer
    // set.
    std::lock_guard lock(m);
    timer = pf::DispatchRepeatingTimer::start(q, 0.01, [&] {
      on_q = on_q && q->is_current();
      if (++fired == 2) {
        std::lock_guard lock(m);
        timer->cancel();
      }
    });
  }
  EXPECT_TRUE(run_until([&] { return fired >= 2; }));
  // The wait above can end between the second increment and the cancel, so the count is checked
  // only after about ten more intervals.
  run_for(0.1);
  EXPECT_EQ(fired.load(), 2);
  EXPECT_TRUE(on_q);
}

TEST(DispatchRepeatingTimer, AThrowingHandlerIsLoggedAndTheTimerGoesOn) {
  radodora::testing::LogCapture logs;
  int fired = 0;
  auto timer = pf::DispatchRepeatingTimer::start(pf::DispatchQueue::main(), 0.01, [&] {
    ++fired;
    throw std::runtime_error("tick failed");
  });
  EXPECT_TRUE(run_until([&] { return fired >= 3; }));
  timer->cancel();
  EXPECT_TRUE(logs.contains("tick failed"));
}

TEST(DispatchRepeatingTimer, TheLastOwnerLettingGoStopsItAndNegativeIntervalsAreRefused) {
  int fired = 0;
  auto timer = pf::DispatchRepeatingTimer::start(pf::DispatchQueue::main(), 0.01, [&] { ++fired; });
  EXPECT_TRUE(run_until([&] { return fired >= 1; }));
  // The handler captures only fired, not timer, so it holds no reference that would keep the timer
  // alive after this reset.
  timer.reset();
  const int at_release = fired;
  run_for(0.08);
  EXPECT_EQ(fired, at_release);
  EXPECT_THROW(pf::DispatchRepeatingTimer::start(pf::DispatchQueue::main(), -1, [] {}),
               std::invalid_argument);
}

TEST(DispatchRepeatingTimer, ASlowHandlerFoldsMissedDeadlinesInsteadOfPilingThemUp) {
  using Clock = std::chrono::steady_clock;
  auto q = pf::DispatchQueue::create("test.slow");
  std::mutex m;
  std::vector<Clock::time_point> starts;
  Clock::time_point slow_done;
  std::atomic<int> running{0}, overlap{0};
  auto timer = pf::DispatchRepeatingTimer::start(q, 0.01, [&] {
    if (++running > 1) ++overlap;
    size_t n;
    {
      std::lock_guard lock(m);
      starts.push_back(Clock::now());
      n = starts.size();
    }
    if (n == 1) {  // the first firing takes as long as ten intervals
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard lock(m);
      slow_done = Clock::now();
    }
    --running;
  });
  // slow_done starts at the clock's epoch, so its age alone proves nothing. Asking for a second
  // start guards it: on a serial queue that start comes after the first handler has set slow_done.
  // The 40 ms then outlast the 20 ms window counted below.
  EXPECT_TRUE(run_until([&] {
    std::lock_guard lock(m);
    return starts.size() >= 2 && Clock::now() - slow_done > std::chrono::milliseconds(40);
  }));
  timer->cancel();
  std::lock_guard lock(m);
  // Right after the slow firing: one firing for the missed deadlines, then the regular ones, not
  // a burst of ten.
  const auto soon = std::count_if(starts.begin(), starts.end(), [&](Clock::time_point t) {
    return t >= slow_done && t < slow_done + std::chrono::milliseconds(20);
  });
  // At 10 ms apart, the 20 ms window has room for the one folded firing and about two regular
  // ones.
  EXPECT_LE(soon, 3);
  EXPECT_EQ(overlap.load(), 0);
}

TEST(DispatchQueue, TheCurrentQueueIsAValueThatTakesWorkLater) {
  auto q = pf::DispatchQueue::create("test.later");
  std::shared_ptr<pf::DispatchQueue> taken;
  q->sync([&] { taken = pf::DispatchQueue::current(); });
  std::atomic<bool> ran_on_q{false};
  taken->async([&] { ran_on_q = q->is_current(); });
  EXPECT_TRUE(run_until([&] { return ran_on_q.load(); }));
}
