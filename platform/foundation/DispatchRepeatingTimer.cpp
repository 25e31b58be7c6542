/*
 * Turns one-shot timers into a repeating one: `arm` starts the next one-shot, whose block calls
 * `fire`, and `fire` runs the handler and then arms again. The next deadline comes from the start
 * time and a count of passed deadlines. `mutex_` guards that count, the cancelled flag, the
 * pending timer and the handler, and is not held while the handler runs.
 */
#include "platform/foundation/DispatchRepeatingTimer.h"

#include <algorithm>
#include <stdexcept>

namespace platform::foundation {

namespace {
// 2^63 nanoseconds: from there on a timer never fires.
constexpr double kForeverSeconds = 9223372036.854775807;
}  // namespace

DispatchRepeatingTimer::DispatchRepeatingTimer(std::shared_ptr<DispatchQueue> queue,
                                               double interval_seconds,
                                               std::function<void()> handler)
    : queue_(std::move(queue)),
      handler_(std::move(handler)),
      start_(std::chrono::system_clock::now()),
      never_(interval_seconds >= kForeverSeconds) {
  // A timer that never fires leaves `interval_` unset; `arm` returns before reading it.
  if (!never_)
    interval_ = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(interval_seconds));
}

std::shared_ptr<DispatchRepeatingTimer> DispatchRepeatingTimer::start(
    std::shared_ptr<DispatchQueue> queue, double interval_seconds, std::function<void()> handler) {
  // Written as a negation so that NaN is refused too.
  if (!(interval_seconds >= 0)) throw std::invalid_argument("negative interval");
  auto timer = std::make_shared<DispatchRepeatingTimer>(std::move(queue), interval_seconds,
                                                        std::move(handler));
  // `arm` needs the lock: with a short interval the block can reach `fire` on another thread
  // before `pending_` is assigned, and then waits there until it is.
  std::lock_guard lock(timer->mutex_);
  timer->arm();
  return timer;
}

DispatchRepeatingTimer::~DispatchRepeatingTimer() {
  if (pending_) pending_->cancel();
}

void DispatchRepeatingTimer::arm() {
  if (cancelled_ || never_) return;
  const auto deadline = start_ + interval_ * static_cast<int64_t>(ticks_ + 1);
  const double delay = std::max(
      0.0, std::chrono::duration<double>(deadline - std::chrono::system_clock::now()).count());
  std::weak_ptr<DispatchRepeatingTimer> weak = weak_from_this();
  pending_ = DispatchTimer::start(queue_, delay, [weak] {
    if (auto self = weak.lock()) self->fire();
  });
}

void DispatchRepeatingTimer::fire() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    const auto elapsed = std::chrono::system_clock::now() - start_;
    const uint64_t passed = interval_.count() > 0
                                ? static_cast<uint64_t>(std::max<int64_t>(0, elapsed / interval_))
                                : 0;
    // At an interval of 10 s, a first firing held up until second 34 gives passed = 3, so the next
    // deadline is start + 40 s. The count moves by at least one even when the clock was set back
    // or the interval is 0.
    ticks_ = std::max(ticks_ + 1, passed);
    ++firings_;
    pending_.reset();
    handler = handler_;
  }
  // The next deadline is armed once the handler has returned (or thrown), so that a slow handler
  // never overlaps itself.
  struct Rearm {
    DispatchRepeatingTimer* self;
    ~Rearm() {
      std::lock_guard lock(self->mutex_);
      if (!self->pending_) self->arm();
    }
  } rearm{this};
  if (handler) handler();
}

void DispatchRepeatingTimer::cancel() {
  std::shared_ptr<DispatchTimer> pending;
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    pending = std::move(pending_);
    handler = std::move(handler_);  // released outside the lock
    handler_ = nullptr;
  }
  if (pending) pending->cancel();
}

bool DispatchRepeatingTimer::is_cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

uint64_t DispatchRepeatingTimer::firings() const {
  std::lock_guard lock(mutex_);
  return firings_;
}

}  // namespace platform::foundation
