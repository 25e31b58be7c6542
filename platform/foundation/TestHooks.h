#pragma once
// Process state that tests reset at the start of each fixture (a new temporary HOME): layers
// register what must be forgotten so that the next use reads the new folders.

#include <functional>

namespace platform::foundation {

class TestHooks {
 public:
  static void add_fixture_reset(std::function<void()> reset);
  static void run_fixture_resets();
};

}  // namespace platform::foundation
