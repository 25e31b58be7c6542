#pragma once
// What tests and benchmarks may read of the store's work, and the one limit tests may lower.

#include <cstdint>

namespace platform::store {

// The statements run on every connection of the process so far: each run of a prepared statement
// (its first step after a reset) and each direct execution counts one.
uint64_t statements_run();

// The most parameters one statement may bind: SQLite's limit for the connection, or, while set,
// this smaller figure (0 lifts it). A condition that would bind more is evaluated in memory.
void set_parameter_limit_for_testing(int limit);

}  // namespace platform::store
