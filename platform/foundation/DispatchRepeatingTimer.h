#pragma once
// A repeating timer source: runs its handler every interval on its queue, on the wall clock,
// until it is cancelled. Built on one-shot timer sources, one armed at a time.
//
// The deadlines are counted from the start (start + n × interval), so the firings do not drift
// with the time the handler takes; deadlines missed while the queue was busy are folded into one
// firing, and the handler never runs twice at once. Once `cancel` has returned no firing starts
// any more (one already running on another thread finishes). The source holds itself only
// weakly: the last owner letting go cancels it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Dispatch.h"

namespace platform::foundation {

class DispatchRepeatingTimer : public std::enable_shared_from_this<DispatchRepeatingTimer> {
 public:
  // Starts at once; the first firing comes one interval from now. An interval of 2^63
  // nanoseconds or more never fires. Throws std::invalid_argument for a negative interval.
  static std::shared_ptr<DispatchRepeatingTimer> start(std::shared_ptr<DispatchQueue> queue,
                                                       double interval_seconds,
                                                       std::function<void()> handler);
  ~DispatchRepeatingTimer();
  DispatchRepeatingTimer(const DispatchRepeatingTimer&) = delete;
  DispatchRepeatingTimer& operator=(const DispatchRepeatingTimer&) = delete;

  // Idempotent; may be called from the handler itself.
  void cancel();
  bool is_cancelled() const;
  // How many times the handler has been started.
  uint64_t firings() const;
  const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

  DispatchRepeatingTimer(std::shared_ptr<DispatchQueue> queue, double interval_seconds,
                         std::function<void()> handler);

 private:
  void arm();   // under mutex_
  void fire();  // on the queue
  std::shared_ptr<DispatchQueue> queue_;
  std::function<void()> handler_;
  std::chrono::system_clock::time_point start_;
  std::chrono::system_clock::duration interval_;
  bool never_ = false;
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  uint64_t ticks_ = 0;  // deadlines passed so far
  uint64_t firings_ = 0;
  std::shared_ptr<DispatchTimer> pending_;
};

}  // namespace platform::foundation
