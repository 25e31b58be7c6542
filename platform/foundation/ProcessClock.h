#pragma once
// The process's processor times and the wall clock, behind one seam that tests fill with fixed
// readings (the timing tables print times, and a test needs them to be known).

#include <functional>

namespace platform::foundation {

// Seconds of processor time: of the process (all threads) and of its terminated children that
// it has waited for. The resolution is one clock tick.
struct ProcessTimes {
  double utime = 0.0;
  double stime = 0.0;
  double cutime = 0.0;
  double cstime = 0.0;
};

namespace ProcessClock {

// POSIX times(), each count divided by sysconf(_SC_CLK_TCK); or the test's reading.
ProcessTimes times();
// The time of day in seconds since 1970 (gettimeofday); or the test's reading.
double wall_clock();

// Tests: readings come from these functions until they are reset (empty functions).
void set_times_for_testing(std::function<ProcessTimes()> reading);
void set_wall_clock_for_testing(std::function<double()> reading);

}  // namespace ProcessClock

}  // namespace platform::foundation
