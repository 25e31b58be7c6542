#pragma once
// The reactor: delayed calls, periodic timers and work scheduled on queues.
//
// `EM.add_timer` runs a callable (or closure) once, a number of seconds from now, on the queue
// that was current at the call, and answers a handle; `EM.add_periodic_timer` runs one every
// interval; `EM.cancel_timer` withdraws either. Handles come from a counter and are never reused,
// so a stale handle never cancels a newer timer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "libs/kamuvet/reactor/Eventable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/DispatchRepeatingTimer.h"

namespace Kamuvet::Reactor {

// A started one-shot timer. Triggers `fired` after its callback returned and `cancelled` when
// cancelled. An exception from the callback is logged; `fired` is then not triggered.
class Timer : public Eventable, public std::enable_shared_from_this<Timer> {
 public:
  // A delay of nothing fires at once; 2^63 nanoseconds or more never fires. The callable is used
  // when given, else the closure.
  static std::shared_ptr<Timer> create(std::optional<double> delay, CallableRef callable,
                                       CallableRef closure = nullptr);
  // Cancels the source (a firing not yet delivered never happens), triggers `cancelled`, answers
  // true, every time it is called.
  bool cancel();
  int64_t handle() const { return handle_; }

  Timer(CallableRef callable, CallableRef closure, int64_t handle);

 private:
  void fire();
  std::shared_ptr<pf::DispatchTimer> source_;
  CallableRef callable_;
  CallableRef closure_;
  int64_t handle_;
};

// A started periodic timer: calls its callback every interval on the queue that was current at
// its creation until it is cancelled, triggering `fired` after each call and `cancelled` when
// cancelled. An exception from the callback is logged and skips that firing's `fired`; the timer
// goes on. The timer lives as long as someone holds it (the table does for `add_periodic_timer`);
// the last owner letting go stops it.
class PeriodicTimer : public Eventable, public std::enable_shared_from_this<PeriodicTimer> {
 public:
  // The callable is used when given, else the closure; neither throws std::invalid_argument "No
  // callback or block supplied to periodic timer", a negative interval "negative delay
  // specified". The option `common_modes` (when truthy) only writes a deprecation line to the log.
  // Given an owner, the callback follows the library's weak-callbacks setting.
  static std::shared_ptr<PeriodicTimer> create(double interval, CallableRef callable,
                                               CallableRef closure = nullptr,
                                               const pf::Dictionary& options = {},
                                               std::weak_ptr<const void> owner = {});
  // Stops the source (no firing starts after this returns), triggers `cancelled` and answers the
  // handlers' results; every time it is called.
  pf::Array cancel();
  // The interval given at creation; setting it does not change how often the timer fires.
  double interval() const { return interval_; }
  void set_interval(double seconds) { interval_ = seconds; }
  int64_t handle() const { return handle_; }

  PeriodicTimer(double interval, CallableRef callback, int64_t handle);

 private:
  void fire();
  double interval_;
  CallableRef callback_;
  int64_t handle_;
  std::shared_ptr<pf::DispatchRepeatingTimer> source_;
};

int64_t add_timer(std::optional<double> delay, CallableRef callable, CallableRef closure = nullptr);
int64_t add_timer(double delay, std::function<void()> block);
// A periodic timer entered in the table under its handle until it is cancelled (throws as
// `PeriodicTimer::create` does; nothing is entered then).
int64_t add_periodic_timer(double interval, CallableRef callable, CallableRef closure = nullptr,
                           const pf::Dictionary& options = {},
                           std::weak_ptr<const void> owner = {});
int64_t add_periodic_timer(double interval, std::function<void()> block);
// A handle in the table: cancels that timer and answers true (a one-shot timer's result, or the
// list a periodic timer answers, which always counts as yes); any other handle: false.
bool cancel_timer(int64_t handle);
// A timer object is cancelled directly, whether or not it is in the table.
bool cancel_timer(const std::shared_ptr<Timer>& timer);
bool cancel_timer(const std::shared_ptr<PeriodicTimer>& timer);
// The pending timers by handle (a snapshot).
std::map<int64_t, std::shared_ptr<Eventable>> timers();

// Scheduling. `schedule` runs the closure with the arguments on the reactor's concurrent queue
// (labelled with the bundle identifier and ".reactor", made once, on first use); several work
// items may run at once. `schedule_on_main` runs it on the main queue, in the order of
// submission. Neither waits. Given an owner, the closure follows the weak-callbacks setting. An
// exception raised by the work is logged and dropped there; the next work item runs as usual.
void schedule(pf::Args args, CallableRef closure, std::weak_ptr<const void> owner = {});
void schedule(std::function<void()> work);
void schedule_on_main(pf::Args args, CallableRef closure, std::weak_ptr<const void> owner = {});
void schedule_on_main(std::function<void()> work);
// Runs the operation (else the closure) on the reactor's queue, then hands its result to the
// callback as a work item of its own on that queue. An operation that throws is logged and its
// callback is not scheduled.
void defer(CallableRef operation, CallableRef callback = nullptr, CallableRef closure = nullptr);
// The same on the main queue.
void defer_on_main(CallableRef operation, CallableRef callback = nullptr,
                   CallableRef closure = nullptr);
// The reactor's concurrent queue (made on the first call, once even when several threads ask
// at the same moment).
std::shared_ptr<pf::DispatchQueue> queue();
// Always true; `is_reactor_thread` is a second name.
inline bool is_reactor_running() {
  return true;
}
inline bool is_reactor_thread() {
  return is_reactor_running();
}

}  // namespace Kamuvet::Reactor

namespace EM = Kamuvet::Reactor;
