#include "libs/kamuvet/reactor/Reactor.h"

#include <atomic>
#include <mutex>

#include "platform/foundation/Log.h"

namespace Kamuvet::Reactor {

namespace {

std::atomic<int64_t> g_next_handle{1};

struct Table {
  std::mutex mutex;
  std::map<int64_t, std::shared_ptr<Timer>> timers;
};
Table& table() {
  static Table* t = new Table;
  return *t;
}

void remove_entry(int64_t handle) {
  std::shared_ptr<Timer> keep;  // released outside the lock
  std::lock_guard lock(table().mutex);
  auto it = table().timers.find(handle);
  if (it != table().timers.end()) {
    keep = std::move(it->second);
    table().timers.erase(it);
  }
}

const char* kFailed = "__failed";

}  // namespace

Timer::Timer(CallableRef callable, CallableRef closure, int64_t handle)
    : callable_(std::move(callable)), closure_(std::move(closure)), handle_(handle) {}

std::shared_ptr<Timer> Timer::create(std::optional<double> delay, CallableRef callable,
                                     CallableRef closure) {
  auto timer = std::make_shared<Timer>(std::move(callable), std::move(closure), g_next_handle++);
  timer->source_ =
      pf::DispatchTimer::start(pf::DispatchQueue::current(), delay, [timer] { timer->fire(); });
  return timer;
}

void Timer::fire() {
  try {
    if (callable_)
      callable_->call({});
    else if (closure_)
      closure_->call({});
  } catch (const std::exception& e) {
    pf::Logger("reactor", "Reactor").error(std::string("A timer's block failed: ") + e.what());
    trigger(kFailed);
    return;
  } catch (...) {
    pf::Logger("reactor", "Reactor").error("A timer's block failed");
    trigger(kFailed);
    return;
  }
  trigger("fired");
}

bool Timer::cancel() {
  if (source_) source_->cancel();
  trigger("cancelled");
  return true;
}

int64_t add_timer(std::optional<double> delay, CallableRef callable, CallableRef closure) {
  auto timer = Timer::create(delay, std::move(callable), std::move(closure));
  const int64_t handle = timer->handle();
  auto remove = Reactor::closure([handle] { remove_entry(handle); });
  timer->on("fired", nullptr, remove);
  timer->on("cancelled", nullptr, remove);
  timer->on(kFailed, nullptr, remove);
  {
    std::lock_guard lock(table().mutex);
    table().timers[handle] = timer;
  }
  return handle;
}

int64_t add_timer(double delay, std::function<void()> block) {
  return add_timer(delay, nullptr, closure(std::move(block)));
}

bool cancel_timer(int64_t handle) {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard lock(table().mutex);
    auto it = table().timers.find(handle);
    if (it == table().timers.end()) return false;
    timer = it->second;
  }
  return timer->cancel();
}

bool cancel_timer(const std::shared_ptr<Timer>& timer) {
  return timer ? timer->cancel() : false;
}

std::map<int64_t, std::shared_ptr<Timer>> timers() {
  std::lock_guard lock(table().mutex);
  return table().timers;
}

}  // namespace Kamuvet::Reactor
