#pragma once
// Process state that tests reset at the start of each test (a new temporary HOME): layers
// register what must be forgotten so that the next use reads the new folders and no test sees what
// an earlier one in the same process left. Resets run in the order they were added; a layer's
// registration registers the layers it builds on first, so their resets run before its own (the
// foundation ends every observation before a later layer observes anew).

#include <functional>

namespace platform::foundation {

class TestHooks {
 public:
  static void add_fixture_reset(std::function<void()> reset);
  static void run_fixture_resets();
};

}  // namespace platform::foundation
