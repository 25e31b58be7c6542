#pragma once
// Deferrables: objects with a result that arrives later. An object is told that it succeeded or
// failed, with a list of values, and the closures registered for success (callbacks) or failure
// (errbacks) then run with those values, in the order they were registered. A closure registered
// once the result is known runs at once or is dropped. A time-out fails the object after a number
// of seconds.
//
// `Deferrable` is a base class over `Object` (virtually, so that it combines with `Future` and
// `KVO`). Its state is guarded by a lock, and closures always run outside it. Statuses are
// symbols: `succeeded`, `failed`, `unknown`, or any other the caller sets.
//
// `DefaultDeferrable` is a deferrable and nothing else; `ThreadAwareDeferrable` runs each closure
// as a task of its own on the queue that registered it; `DependentDeferrable::on` waits for
// several deferrables.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "libs/kamuvet/reactor/Eventable.h"
#include "libs/kamuvet/reactor/Reactor.h"
#include "platform/foundation/Dispatch.h"

namespace Kamuvet::Reactor {

class Deferrable : public virtual pf::Object {
 public:
  using Status = pf::Symbol;
  static const Status& succeeded();
  static const Status& failed();
  static const Status& unknown();

  Deferrable() = default;
  // A deferrable that goes away cancels its pending time-out first.
  ~Deferrable() override;
  Deferrable(const Deferrable&) = delete;
  Deferrable& operator=(const Deferrable&) = delete;

  // Registers a success closure. While the status is `succeeded` it runs now (through
  // `execute_block`) and its result is answered; while `failed` it is dropped; otherwise it is
  // queued. Nil for no closure (nothing changes then), and nil whenever it was queued or dropped.
  // The first registration of a fresh object makes its status `unknown`.
  virtual pf::Value callback(CallableRef block);
  // The mirror image for failure.
  virtual pf::Value errback(CallableRef block);

  void succeed(pf::Args values = {});
  void fail(pf::Args values = {});
  // Second names of this class's own `succeed` and `fail`.
  void set_deferred_success(pf::Args values = {});
  void set_deferred_failure(pf::Args values = {});
  // Cancels the time-out, stores the status and values, then for `succeeded` runs the queued
  // callbacks one by one in order (a closure changing the status ends the run) and drops the
  // errbacks; `failed` the reverse; any other status runs nothing. An exception from a closure
  // reaches the caller; the closures after it stay queued and the other list is kept.
  virtual void set_deferred_status(const Status& status, pf::Args values = {});

  // Fails the object with no values after that many seconds, on the queue current now;
  // replaces a pending time-out. Answers the timer.
  std::shared_ptr<Timer> timeout(double seconds);
  void cancel_timeout();

  // Forwarding the result: the other object succeeds (fails) with the same values. The
  // forwarding closures go through `callback` and `errback`, so a subclass's own are honoured.
  Deferrable& callback_delegate(std::shared_ptr<Deferrable> other);
  Deferrable& errback_delegate(std::shared_ptr<Deferrable> other);
  Deferrable& delegate(std::shared_ptr<Deferrable> other);

  // The status; a fresh object's becomes `unknown`.
  Status deferred_status();
  // The values of the latest status; nothing before any status was set.
  std::optional<pf::Args> deferred_args() const;
  // The queued closures in the order they will run; nothing before the first was queued.
  std::optional<std::vector<CallableRef>> callbacks() const;
  std::optional<std::vector<CallableRef>> errbacks() const;
  bool has_status() const;

  // Runs a closure of this object with the values of the latest status, here; answers its
  // result. The one place closures run: a subclass changes where by redefining it.
  virtual pf::Value execute_block(CallableRef block);

 protected:
  std::mutex& deferrable_mutex() const { return mutex_; }

 private:
  pf::Value register_block(CallableRef block, bool success);
  mutable std::mutex mutex_;
  std::optional<Status> status_;
  std::optional<pf::Args> args_;
  std::optional<std::deque<CallableRef>> callbacks_;
  std::optional<std::deque<CallableRef>> errbacks_;
  std::shared_ptr<Timer> timeout_;
};

class DefaultDeferrable : public Deferrable {
 public:
  static std::shared_ptr<DefaultDeferrable> create() {
    return std::make_shared<DefaultDeferrable>();
  }
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
};

class ThreadAwareDeferrable : public DefaultDeferrable {
 public:
  static std::shared_ptr<ThreadAwareDeferrable> create() {
    return std::make_shared<ThreadAwareDeferrable>();
  }
  // Record the current queue for the closure, then register it as the base does.
  pf::Value callback(CallableRef block) override;
  pf::Value errback(CallableRef block) override;
  // Records the queue current now for the closure (replacing an older entry for it); answers it.
  std::shared_ptr<pf::DispatchQueue> cache_block_queue(const CallableRef& block);
  // Takes the closure's queue out of the cache and runs the closure there as a task of its own,
  // with the values the object holds when the task runs; without an entry nothing runs. Always
  // nil.
  pf::Value execute_block(CallableRef block) override;
  // How many closures have a recorded queue.
  size_t cached_queues() const;

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

 private:
  struct Entry {
    CallableRef block;  // held, so that its identity stays its own
    std::shared_ptr<pf::DispatchQueue> queue;
  };
  mutable std::mutex cache_mutex_;
  std::unordered_map<const Callable*, Entry> queue_cache_;
};

class DependentDeferrable : public DefaultDeferrable {
 public:
  // A new instance of T that succeeds, with one value per child (the child's values as a list),
  // once every child has succeeded, and fails with the values of the first child that fails.
  // The children hold the instance weakly: one that nobody keeps is simply gone.
  template <class T = DependentDeferrable>
  static std::shared_ptr<T> on(std::vector<std::shared_ptr<Deferrable>> children) {
    auto made = std::make_shared<T>();
    made->watch(std::move(children));
    return made;
  }
  const std::vector<std::shared_ptr<Deferrable>>& children_deferrables() const { return children_; }

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

 private:
  void watch(std::vector<std::shared_ptr<Deferrable>> children);
  std::vector<std::shared_ptr<Deferrable>> children_;
};

}  // namespace Kamuvet::Reactor
