/*
 * Checks with real sleeps that a callback runs once after a quiet period following the last use,
 * is put off while uses continue, and is dropped when its owner is destroyed. An atomic counter
 * records the runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/js/EngineMemory.h"

namespace js = platform::js;
using namespace std::chrono_literals;

namespace {

// In seconds; multiplied by 1s it becomes a duration, so 4 * kDelay is 200 ms.
constexpr double kDelay = 0.05;

// Waits (at most 5 s) until the count reaches `at_least`.
bool count_reaches(const std::atomic<int>& count, int at_least) {
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(5ms))
    if (count.load() >= at_least) return true;
  return false;
}

}  // namespace

TEST(IdleRelease, RunsOnceAfterTheLastUseAndNotAgainUntilTheNextUse) {
  std::atomic<int> runs{0};
  js::IdleRelease release([&runs] { ++runs; }, kDelay);
  std::this_thread::sleep_for(4 * kDelay * 1s);
  EXPECT_EQ(runs.load(), 0) << "nothing runs before a first use";

  for (int i = 0; i < 1000; ++i)
    release.note_use();
  ASSERT_TRUE(count_reaches(runs, 1));
  // Six further delays give a wrongly repeated run time to show.
  std::this_thread::sleep_for(6 * kDelay * 1s);
  EXPECT_EQ(runs.load(), 1);

  release.note_use();
  ASSERT_TRUE(count_reaches(runs, 2));
  std::this_thread::sleep_for(6 * kDelay * 1s);
  EXPECT_EQ(runs.load(), 2);
}

TEST(IdleRelease, WaitsWhileUsesGoOn) {
  // A longer delay here, so that a busy machine's pause between two uses never spans one.
  constexpr double delay = 0.4;
  std::atomic<int> runs{0};
  js::IdleRelease release([&runs] { ++runs; }, delay);
  // Uses go on for 1.6 s, four delays, but only about 10 ms apart, so no gap reaches 0.4 s.
  const auto end = std::chrono::steady_clock::now() + 4 * delay * 1s;
  while (std::chrono::steady_clock::now() < end) {
    release.note_use();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(runs.load(), 0);
  EXPECT_TRUE(count_reaches(runs, 1));
}

TEST(IdleRelease, NothingRunsOnceItIsGone) {
  std::atomic<int> runs{0};
  {
    js::IdleRelease release([&runs] { ++runs; }, kDelay);
    release.note_use();
  }
  std::this_thread::sleep_for(6 * kDelay * 1s);
  EXPECT_EQ(runs.load(), 0);
}
