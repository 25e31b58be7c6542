#include "platform/foundation/TestHooks.h"

#include <mutex>
#include <vector>

namespace platform::foundation {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

void TestHooks::add_fixture_reset(std::function<void()> reset) {
  std::lock_guard lock(g_mutex);
  resets().push_back(std::move(reset));
}

void TestHooks::run_fixture_resets() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(g_mutex);
    copy = resets();
  }
  for (auto& r : copy)
    r();
}

}  // namespace platform::foundation
