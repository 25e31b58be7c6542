/*
 * Reads processor times and the time of day from the system, unless a test has set a reading for
 * that one, which then answers instead.
 */
#include "platform/foundation/ProcessClock.h"

#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include <mutex>

namespace platform::foundation::ProcessClock {

namespace {
std::mutex g_mutex;
std::function<ProcessTimes()> g_times;
std::function<double()> g_wall_clock;
}  // namespace

ProcessTimes times() {
  {
    // The test's reading runs with the lock held, so it must not call back into these functions,
    // which take the same lock.
    std::lock_guard lock(g_mutex);
    if (g_times) return g_times();
  }
  struct tms t {};
  ::times(&t);
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  // At 100 ticks a second, a count of 250 gives 2.5 seconds.
  return {static_cast<double>(t.tms_utime) / ticks, static_cast<double>(t.tms_stime) / ticks,
          static_cast<double>(t.tms_cutime) / ticks, static_cast<double>(t.tms_cstime) / ticks};
}

double wall_clock() {
  {
    std::lock_guard lock(g_mutex);
    if (g_wall_clock) return g_wall_clock();
  }
  struct timeval tv {};
  ::gettimeofday(&tv, nullptr);
  // 5 seconds and 250000 microseconds give 5.25.
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

void set_times_for_testing(std::function<ProcessTimes()> reading) {
  std::lock_guard lock(g_mutex);
  g_times = std::move(reading);
}

void set_wall_clock_for_testing(std::function<double()> reading) {
  std::lock_guard lock(g_mutex);
  g_wall_clock = std::move(reading);
}

}  // namespace platform::foundation::ProcessClock
