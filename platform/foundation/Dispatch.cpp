/*
 * Hands blocks to queues and arms one-shot timers on top of them. `async` picks the route by kind:
 * main blocks go through the Qt event loop, serial ones through the queue's own list, drained by
 * one pool job at a time, and concurrent ones straight to the pool. Each route ends in
 * `run_guarded`, which puts the queue on a per-thread stack that `current` and `is_current` read.
 * Timers wait in one map under one lock; a single thread sleeps until the earliest deadline and
 * then passes the firing to the timer's queue, so no handler runs on the timer thread.
 */
#include "platform/foundation/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

// Innermost queue last. It is a stack because `sync` may run a block in place: a block of A that
// syncs to a concurrent queue B leaves A, B here, and A alone once B's block has returned.
thread_local std::vector<DispatchQueue*> t_current_stack;

struct CurrentScope {
  explicit CurrentScope(DispatchQueue* q) { t_current_stack.push_back(q); }
  ~CurrentScope() { t_current_stack.pop_back(); }
};

void log_block_exception(const std::string& label, const char* what) {
  Logger("dispatch", "Dispatch")
      .error("An exception escaped a block on queue " + label + ": " + (what ? what : "unknown"));
}

// An exception stops here, since neither the pool nor the event loop can take one from a block.
// The scope object also pops the queue when the block throws.
void run_guarded(DispatchQueue* q, const DispatchQueue::Task& task) {
  CurrentScope scope(q);
  try {
    task();
  } catch (const std::exception& e) {
    log_block_exception(q->label(), e.what());
  } catch (...) {
    log_block_exception(q->label(), nullptr);
  }
}

QThreadPool& pool() {
  // Allocated once and left undeleted, so no pool destructor runs, and waits for its threads,
  // while the program's statics are destroyed.
  static QThreadPool* p = [] {
    auto* tp = new QThreadPool;
    // Blocks may wait on one another with sync; keep enough threads that such waits resolve.
    tp->setMaxThreadCount(64);
    tp->setExpiryTimeout(10000);
    return tp;
  }();
  return *p;
}

}  // namespace

bool DispatchQueue::wait_for_background_work(double seconds) {
  return pool().waitForDone(static_cast<int>(seconds * 1000));
}

class DispatchQueueAccess {
 public:
  static void run(DispatchQueue* q, const DispatchQueue::Task& task) { run_guarded(q, task); }
};

namespace {

class MainQueue final : public DispatchQueue {
 public:
  MainQueue() : DispatchQueue("com.apple.main-thread", Kind::Main) {}
};

class ConcurrentQueue final : public DispatchQueue {
 public:
  ConcurrentQueue(std::string label) : DispatchQueue(std::move(label), Kind::Concurrent) {}
};

class SerialQueue final : public DispatchQueue {
 public:
  explicit SerialQueue(std::string label) : DispatchQueue(std::move(label), Kind::Serial) {}

  // `running_` is true from the first push until a drain finds the list empty, and changes only
  // under the lock. That leaves at most one drain at a time, which keeps the blocks in order and
  // apart; a push meanwhile only appends.
  void push(Task task) {
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      if (!running_) {
        running_ = true;
        start = true;
      }
    }
    if (start) schedule_drain();
  }

 private:
  void schedule_drain() {
    // The job owns the queue, so a queue whose last outside owner lets go still runs what was
    // pushed.
    auto self = std::static_pointer_cast<SerialQueue>(shared_from_this());
    pool().start([self] { self->drain(); });
  }

  void drain() {
    // Run a bounded batch, then give the pool thread back so other queues get their turn.
    for (int n = 0; n < 64; ++n) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          // Cleared under the same lock as the emptiness test; otherwise a push in between would
          // count on a drain that is about to end, and its block would be left lying.
          running_ = false;
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      run_guarded(this, task);
    }
    // `running_` stays true across the hand-over. With 100 blocks waiting this drain runs 64 and
    // the next 36; with exactly 64 the next one finds nothing and clears the flag.
    schedule_drain();
  }

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool running_ = false;
};

}  // namespace

DispatchQueue::~DispatchQueue() = default;

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
  // The deleter does nothing, so the object outlives this pointer; blocks posted to the event loop
  // hold it as a bare `this`.
  static auto q = std::shared_ptr<DispatchQueue>(new MainQueue, [](DispatchQueue*) {});
  return q;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global() {
  static auto q = std::shared_ptr<DispatchQueue>(new ConcurrentQueue("com.apple.root.default-qos"),
                                                 [](DispatchQueue*) {});
  return q;
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label, Kind kind) {
  switch (kind) {
    case Kind::Serial:
      return std::make_shared<SerialQueue>(std::move(label));
    case Kind::Concurrent:
      return std::make_shared<ConcurrentQueue>(std::move(label));
    case Kind::Main:
      return main();
  }
  return main();
}

bool DispatchQueue::is_main_thread() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  return QThread::currentThread() == app->thread();
}

std::shared_ptr<DispatchQueue> DispatchQueue::current() {
  if (!t_current_stack.empty()) return t_current_stack.back()->shared_from_this();
  return is_main_thread() ? main() : global();
}

bool DispatchQueue::is_current() const {
  if (kind_ == Kind::Main) return is_main_thread();
  // The whole stack counts, not just its top: a block of A that has synced to a concurrent B is
  // still inside A, and a `sync` to A from there must run in place.
  for (auto* q : t_current_stack)
    if (q == this) return true;
  return false;
}

void DispatchQueue::async(Task task) {
  switch (kind_) {
    case Kind::Main: {
      auto* app = QCoreApplication::instance();
      if (!app) {
        Logger("dispatch", "Dispatch")
            .error("No application object: a block for the main queue was dropped");
        return;
      }
      QMetaObject::invokeMethod(
          app, [this, task = std::move(task)] { run_guarded(this, task); }, Qt::QueuedConnection);
      return;
    }
    case Kind::Serial:
      static_cast<SerialQueue*>(this)->push(std::move(task));
      return;
    case Kind::Concurrent: {
      auto self = shared_from_this();
      pool().start([self, task = std::move(task)] { run_guarded(self.get(), task); });
      return;
    }
  }
}

void DispatchQueue::sync(const Task& task) {
  if (is_current() || (kind_ == Kind::Concurrent)) {
    // A concurrent queue runs a synchronous block on the caller's thread.
    CurrentScope scope(this);
    task();
    return;
  }
  // The block catches its own exception, so `run_guarded` has none to log; `get` rethrows it to
  // the caller.
  std::promise<void> done;
  auto future = done.get_future();
  async([&] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  future.get();
}

// ---- Timers -----------------------------------------------------------------------------------

class TimerService {
 public:
  static TimerService& shared() {
    static TimerService service;
    return service;
  }

  // Deadlines are on the wall clock, so that a delay also counts the time the machine slept.
  void schedule(std::chrono::system_clock::time_point when, std::shared_ptr<DispatchTimer> timer) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    // Ids start at 1; a timer that was never scheduled keeps 0, so `remove` finds no entry for it.
    timer->id_ = next_id_++;
    entries_.emplace(Key{when, timer->id_}, std::move(timer));
    cv_.notify_all();
  }

  void remove(uint64_t id) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first.id == id) {
        entries_.erase(it);
        return;
      }
    }
  }

  ~TimerService() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Key {
    std::chrono::system_clock::time_point when;
    uint64_t id;
    // Ordered by deadline, then by id, so that two timers due at the same instant both fit in the
    // map and are handed over in the order they were scheduled.
    bool operator<(const Key& o) const { return when != o.when ? when < o.when : id < o.id; }
  };

  void run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (entries_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = entries_.begin();
      // A copy: `remove` may erase the entry while this thread waits, and the wait reads the
      // deadline again when it wakes.
      const auto when = first->first.when;
      if (when > std::chrono::system_clock::now()) {
        cv_.wait_until(lock, when);
        continue;
      }
      auto timer = std::move(first->second);
      entries_.erase(first);
      lock.unlock();
      auto queue = timer->queue_;
      queue->async([timer] { timer->deliver(); });
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<Key, std::shared_ptr<DispatchTimer>> entries_;
  std::thread thread_;
  uint64_t next_id_ = 1;
  bool stop_ = false;
};

DispatchTimer::DispatchTimer(std::shared_ptr<DispatchQueue> queue, std::function<void()> handler)
    : queue_(std::move(queue)), handler_(std::move(handler)) {}

std::shared_ptr<DispatchTimer> DispatchTimer::start(std::shared_ptr<DispatchQueue> queue,
                                                    std::optional<double> delay_seconds,
                                                    std::function<void()> handler) {
  auto timer = std::make_shared<DispatchTimer>(std::move(queue), std::move(handler));
  const double delay = delay_seconds.value_or(0.0);
  // 2^63 nanoseconds and beyond is "forever": the timer stays armed and never fires.
  if (delay >= 9223372036.854775807) return timer;
  auto now = std::chrono::system_clock::now();
  auto when = delay <= 0 ? now
                         : now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double>(delay));
  TimerService::shared().schedule(when, timer);
  return timer;
}

void DispatchTimer::cancel() {
  int expected = kArmed;
  // Just one of `cancel` and `deliver` can move the state away from kArmed, and the winner alone
  // touches `handler_`. A cancel that loses does nothing, even to a handler still running.
  if (state_.compare_exchange_strong(expected, kCancelled)) {
    TimerService::shared().remove(id_);
    handler_ = nullptr;  // safe: delivery checks the state first and never touches it now
  }
}

void DispatchTimer::deliver() {
  int expected = kArmed;
  if (!state_.compare_exchange_strong(expected, kFiring)) return;
  auto handler = std::move(handler_);
  handler_ = nullptr;
  // Stores 2, which is kDone, when the scope ends, whether the handler returned or threw.
  struct Done {
    std::atomic<int>& s;
    ~Done() { s.store(2); }
  } done{state_};
  if (handler) handler();
}

}  // namespace platform::foundation
