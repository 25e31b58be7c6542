#pragma once
// One-shot delayed calls. `EM.add_timer` runs a callable (or closure) once, a number of seconds
// from now, on the queue that was current at the call, and answers a handle; `EM.cancel_timer`
// withdraws it. Handles come from a counter and are never reused, so a stale handle never cancels
// a newer timer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "libs/kamuvet/reactor/Eventable.h"
#include "platform/foundation/Dispatch.h"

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

int64_t add_timer(std::optional<double> delay, CallableRef callable, CallableRef closure = nullptr);
int64_t add_timer(double delay, std::function<void()> block);
// A handle in the table: cancels that timer and answers its result; any other handle: false.
bool cancel_timer(int64_t handle);
// A timer object is cancelled directly, whether or not it is in the table.
bool cancel_timer(const std::shared_ptr<Timer>& timer);
// The pending timers by handle (a snapshot).
std::map<int64_t, std::shared_ptr<Timer>> timers();

}  // namespace Kamuvet::Reactor

namespace EM = Kamuvet::Reactor;
