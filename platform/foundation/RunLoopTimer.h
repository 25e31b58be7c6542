#pragma once
// A one-shot timer on the calling thread's event loop: its block runs on that thread, once, when
// the loop runs after the delay, unless the timer was invalidated first.

#include <functional>
#include <memory>

namespace platform::foundation {

class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
 public:
  using Block = std::function<void(RunLoopTimer&)>;
  static std::shared_ptr<RunLoopTimer> scheduled(double seconds, Block block);
  void invalidate();
  bool is_valid() const { return valid_; }
  ~RunLoopTimer();

 private:
  RunLoopTimer() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Block block_;
  bool valid_ = true;
  std::shared_ptr<RunLoopTimer> self_;  // kept alive until fired or invalidated
};

}  // namespace platform::foundation
