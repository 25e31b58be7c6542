/*
 * Runs callables later, by one-shot timer, periodic timer or queue submission, and logs the
 * exceptions they raise. `add_timer` and `add_periodic_timer` create a started timer, subscribe a
 * table removal to its events and enter it under its handle. Cancelling by handle goes through the
 * timer's own `cancel`, whose `cancelled` event takes the entry out. The table's mutex must not be
 * held while a timer triggers, since that removal locks it too. Scheduled work passes through
 * `submit`, deferred work through `defer_on`.
 */
#include "libs/kamuvet/reactor/Reactor.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Log.h"

namespace Kamuvet::Reactor {

namespace {

// One-shot and periodic timers draw from this one counter, so a handle never stands for one of
// each.
std::atomic<int64_t> g_next_handle{1};

struct Table {
  std::mutex mutex;
  std::map<int64_t, std::shared_ptr<Eventable>> timers;
};
Table& table() {
  // Allocated once and never destroyed, so a timer that fires while static objects are torn down
  // at exit still finds the table and its mutex.
  static Table* t = new Table;
  return *t;
}

void remove_entry(int64_t handle) {
  // Declared before the lock and therefore destroyed after it: if this is the last reference, the
  // destructors of the timer and its callbacks run with the mutex free.
  std::shared_ptr<Eventable> keep;  // released outside the lock
  std::lock_guard lock(table().mutex);
  auto it = table().timers.find(handle);
  if (it != table().timers.end()) {
    keep = std::move(it->second);
    table().timers.erase(it);
  }
}

void enter(int64_t handle, std::shared_ptr<Eventable> timer) {
  std::lock_guard lock(table().mutex);
  table().timers[handle] = std::move(timer);
}

// Internal event for a one-shot timer whose callback threw. It lets `add_timer` drop the table
// entry although `fired` is not triggered.
const char* kFailed = "__failed";

}  // namespace

Timer::Timer(CallableRef callable, CallableRef closure, int64_t handle)
    : callable_(std::move(callable)), closure_(std::move(closure)), handle_(handle) {}

std::shared_ptr<Timer> Timer::create(std::optional<double> delay, CallableRef callable,
                                     CallableRef closure) {
  auto timer = std::make_shared<Timer>(std::move(callable), std::move(closure), g_next_handle++);
  // The block holds the timer strongly, so the timer lives at least as long as the block, even if
  // the caller drops the returned pointer.
  timer->source_ =
      pf::DispatchTimer::start(pf::DispatchQueue::current(), delay, [timer] { timer->fire(); });
  return timer;
}

void Timer::fire() {
  const bool ran = run_at_boundary("A timer's block", [this] {
    if (callable_)
      callable_->call({});
    else if (closure_)
      closure_->call({});
  });
  trigger(ran ? "fired" : kFailed);
}

bool Timer::cancel() {
  if (source_) source_->cancel();
  trigger("cancelled");
  return true;
}

PeriodicTimer::PeriodicTimer(double interval, CallableRef callback, int64_t handle)
    : interval_(interval), callback_(std::move(callback)), handle_(handle) {}

std::shared_ptr<PeriodicTimer> PeriodicTimer::create(double interval, CallableRef callable,
                                                     CallableRef closure,
                                                     const pf::Dictionary& options,
                                                     std::weak_ptr<const void> owner) {
  CallableRef callback = callable ? std::move(callable) : std::move(closure);
  if (!callback) throw std::invalid_argument("No callback or block supplied to periodic timer");
  callback = weak_callback(std::move(callback), std::move(owner));
  if (options.get("common_modes").truthy())
    pf::Log::nslog("[DEPRECATED - Option :common_modes] a Run Loop Mode is no longer needed.");
  // Zero is accepted. The check comes before a handle is drawn, so a rejected timer uses none up.
  if (interval < 0) throw std::invalid_argument("negative delay specified");
  auto timer = std::make_shared<PeriodicTimer>(interval, std::move(callback), g_next_handle++);
  // A strong capture would form a cycle from timer to source to block and back, and letting go of
  // the last outside reference would no longer stop the timer. Once locked, `self` keeps the timer
  // alive through the firing, even if the callback cancels it.
  std::weak_ptr<PeriodicTimer> weak = timer;
  timer->source_ =
      pf::DispatchRepeatingTimer::start(pf::DispatchQueue::current(), interval, [weak] {
        if (auto self = weak.lock()) self->fire();
      });
  return timer;
}

void PeriodicTimer::fire() {
  if (run_at_boundary("A periodic timer's block", [this] { callback_->call({}); }))
    trigger("fired");
}

pf::Array PeriodicTimer::cancel() {
  if (source_) source_->cancel();
  return trigger("cancelled");
}

int64_t add_timer(std::optional<double> delay, CallableRef callable, CallableRef closure) {
  auto timer = Timer::create(delay, std::move(callable), std::move(closure));
  const int64_t handle = timer->handle();
  // Captures the handle because the timer stores this closure: capturing the timer would make it
  // own itself. The `Reactor::` qualifier is needed since the parameter `closure` hides the
  // function.
  auto remove = Reactor::closure([handle] { remove_entry(handle); });
  timer->on("fired", nullptr, remove);
  timer->on("cancelled", nullptr, remove);
  timer->on(kFailed, nullptr, remove);
  enter(handle, timer);
  return handle;
}

int64_t add_timer(double delay, std::function<void()> block) {
  return add_timer(delay, nullptr, closure(std::move(block)));
}

int64_t add_periodic_timer(double interval, CallableRef callable, CallableRef closure,
                           const pf::Dictionary& options, std::weak_ptr<const void> owner) {
  auto timer = PeriodicTimer::create(interval, std::move(callable), std::move(closure), options,
                                     std::move(owner));
  const int64_t handle = timer->handle();
  // `fired` is not subscribed here, because a periodic timer stays in the table between firings.
  timer->on("cancelled", nullptr, Reactor::closure([handle] { remove_entry(handle); }));
  enter(handle, timer);
  return handle;
}

int64_t add_periodic_timer(double interval, std::function<void()> block) {
  return add_periodic_timer(interval, nullptr, closure(std::move(block)));
}

bool cancel_timer(int64_t handle) {
  std::shared_ptr<Eventable> timer;
  {
    std::lock_guard lock(table().mutex);
    auto it = table().timers.find(handle);
    if (it == table().timers.end()) return false;
    // This copy keeps the timer alive while its `cancelled` handlers run, one of which erases the
    // table's reference. A second cancel with the same handle then finds no entry and answers
    // false.
    timer = it->second;
  }
  if (auto periodic = std::dynamic_pointer_cast<PeriodicTimer>(timer))
    return cancel_timer(periodic);
  return cancel_timer(std::dynamic_pointer_cast<Timer>(timer));
}

bool cancel_timer(const std::shared_ptr<Timer>& timer) {
  return timer ? timer->cancel() : false;
}

bool cancel_timer(const std::shared_ptr<PeriodicTimer>& timer) {
  if (!timer) return false;
  timer->cancel();
  return true;
}

std::map<int64_t, std::shared_ptr<Eventable>> timers() {
  std::lock_guard lock(table().mutex);
  return table().timers;
}

// ---- Scheduling -------------------------------------------------------------------------------

std::shared_ptr<pf::DispatchQueue> queue() {
  static std::shared_ptr<pf::DispatchQueue> made = [] {
    // Without a bundle identifier the label is just ".reactor".
    return pf::DispatchQueue::create(App::identifier().value_or("") + ".reactor",
                                     pf::DispatchQueue::Kind::Concurrent);
  }();
  return made;
}

namespace {

void submit(const std::shared_ptr<pf::DispatchQueue>& on, pf::Args args, CallableRef closure,
            std::weak_ptr<const void> owner) {
  // The weak-callbacks setting is read here, at submission; whether the owner still lives is
  // checked when the block runs.
  closure = weak_callback(std::move(closure), std::move(owner));
  on->async([args = std::move(args), closure = std::move(closure)] {
    if (closure) run_at_boundary("A scheduled block", [&] { closure->call(args); });
  });
}

void defer_on(const std::shared_ptr<pf::DispatchQueue>& on, CallableRef operation,
              CallableRef callback, CallableRef closure) {
  CallableRef work = operation ? std::move(operation) : std::move(closure);
  on->async([on, work = std::move(work), callback = std::move(callback)] {
    pf::Value result;
    const bool ran = run_at_boundary("A deferred operation", [&] {
      if (work) result = work->call({});
    });
    // With neither operation nor closure, the work counts as having run and the callback receives
    // an empty value. As a separate item, a callback that throws is logged as a scheduled block,
    // not as the operation.
    if (ran && callback) submit(on, {result}, callback, {});
  });
}

}  // namespace

void schedule(pf::Args args, CallableRef closure, std::weak_ptr<const void> owner) {
  submit(queue(), std::move(args), std::move(closure), std::move(owner));
}

void schedule(std::function<void()> work) {
  schedule({}, closure(std::move(work)));
}

void schedule_on_main(pf::Args args, CallableRef closure, std::weak_ptr<const void> owner) {
  submit(pf::DispatchQueue::main(), std::move(args), std::move(closure), std::move(owner));
}

void schedule_on_main(std::function<void()> work) {
  schedule_on_main({}, closure(std::move(work)));
}

void defer(CallableRef operation, CallableRef callback, CallableRef closure) {
  defer_on(queue(), std::move(operation), std::move(callback), std::move(closure));
}

// Work submitted to the main queue while the operation runs comes before the callback: if X is
// submitted meanwhile, the order is operation, X, callback.
void defer_on_main(CallableRef operation, CallableRef callback, CallableRef closure) {
  defer_on(pf::DispatchQueue::main(), std::move(operation), std::move(callback),
           std::move(closure));
}

}  // namespace Kamuvet::Reactor
