#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/CompactMutex.h"

namespace pf = platform::foundation;

// Many threads adding to a plain counter under the lock, with short holds so that waiters
// sleep and are woken over and over: a lost increment means two held it at once, a lost
// wake-up hangs the test.
TEST(CompactMutex, KeepsThreadsOutOfEachOthersWayAndWakesEveryWaiter) {
  pf::CompactMutex mutex;
  long counter = 0;
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard lock(mutex);
        const long seen = counter;
        if (i % 64 == 0) std::this_thread::yield();  // held across a reschedule
        counter = seen + 1;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

TEST(CompactMutex, TryLockFailsWhileHeldAndAWaiterGetsItOnceLetGo) {
  pf::CompactMutex mutex;
  mutex.lock();
  EXPECT_FALSE(mutex.try_lock());
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    std::unique_lock lock(mutex);
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got.load());
  mutex.unlock();
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
  EXPECT_EQ(sizeof(pf::CompactMutex), 4u);
}
