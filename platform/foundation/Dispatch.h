#pragma once
// Dispatch queues and one-shot timer sources.
//
// The main queue is the Qt main event loop. Serial queues run one block at a time, in order, on
// pool threads; concurrent queues (and the global queue) run blocks in parallel on the pool.
// "The current queue" is the queue whose block is running on this thread; outside any block it is
// the main queue on the main thread and the global queue elsewhere. An exception that escapes a
// block is logged and never crosses the event loop.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::foundation {

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Kind { Main, Serial, Concurrent };
  using Task = std::function<void()>;

  static std::shared_ptr<DispatchQueue> main();
  // The default-priority global concurrent queue.
  static std::shared_ptr<DispatchQueue> global();
  static std::shared_ptr<DispatchQueue> create(std::string label, Kind kind = Kind::Serial);
  static std::shared_ptr<DispatchQueue> current();
  static bool is_main_thread();
  // Waits until no block of any queue but the main one runs or waits to run, at most the given
  // time; answers whether they all finished. The process calls it before it ends, so that no
  // block still runs while the program's statics are destroyed.
  static bool wait_for_background_work(double seconds);

  // Queues the task; never runs it inside this call.
  void async(Task task);
  // Runs the task on the queue and waits for it; an exception reaches the caller. Called from a
  // block already running on this queue it runs the task at once instead of deadlocking.
  void sync(const Task& task);

  const std::string& label() const { return label_; }
  Kind kind() const { return kind_; }
  // True while a block of this queue runs on the calling thread (for the main queue: on the main
  // thread).
  bool is_current() const;

  virtual ~DispatchQueue();

 protected:
  DispatchQueue(std::string label, Kind kind) : label_(std::move(label)), kind_(kind) {}

 private:
  friend class DispatchQueueAccess;
  std::string label_;
  Kind kind_;
};

// A one-shot timer source: runs its handler once on its queue when the delay has passed on the wall
// clock, unless
// cancelled first. A cancel made on the timer's own (serial) queue before the firing block has
// run withdraws the firing completely.
class DispatchTimer : public std::enable_shared_from_this<DispatchTimer> {
 public:
  // A delay of nothing fires at once; a delay of 2^63 nanoseconds or more never fires; a negative
  // delay fires at the queue's next opportunity (never inside this call).
  static std::shared_ptr<DispatchTimer> start(std::shared_ptr<DispatchQueue> queue,
                                              std::optional<double> delay_seconds,
                                              std::function<void()> handler);
  // Idempotent; the handler never runs afterwards (unless it is already running).
  void cancel();
  bool is_cancelled() const { return state_.load() == kCancelled; }
  bool has_fired() const { return state_.load() >= kFiring && state_.load() != kCancelled; }
  const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

  DispatchTimer(std::shared_ptr<DispatchQueue> queue, std::function<void()> handler);

 private:
  friend class TimerService;
  enum : int { kArmed = 0, kFiring = 1, kDone = 2, kCancelled = 3 };
  void deliver();  // on the timer's queue
  std::shared_ptr<DispatchQueue> queue_;
  std::function<void()> handler_;
  std::atomic<int> state_{kArmed};
  uint64_t id_ = 0;
};

}  // namespace platform::foundation
