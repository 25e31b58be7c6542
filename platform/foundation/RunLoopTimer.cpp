#include "platform/foundation/RunLoopTimer.h"

#include <QTimer>

#include <cmath>

#include "platform/foundation/Log.h"

namespace platform::foundation {

struct RunLoopTimer::Impl {
  QTimer timer;
};

RunLoopTimer::~RunLoopTimer() = default;

std::shared_ptr<RunLoopTimer> RunLoopTimer::scheduled(double seconds, Block block) {
  std::shared_ptr<RunLoopTimer> t(new RunLoopTimer);
  t->impl_ = std::make_unique<Impl>();
  t->block_ = std::move(block);
  t->self_ = t;
  t->impl_->timer.setSingleShot(true);
  t->impl_->timer.setTimerType(Qt::PreciseTimer);
  RunLoopTimer* raw = t.get();
  QObject::connect(&t->impl_->timer, &QTimer::timeout, [raw] {
    if (!raw->valid_) return;
    raw->valid_ = false;
    auto keep = std::move(raw->self_);
    auto block = std::move(raw->block_);
    // Run from the event loop: no exception may leave the timer.
    try {
      if (block) block(*raw);
    } catch (const std::exception& e) {
      Logger("runloop", "RunLoopTimer").error(std::string("A timer's block failed: ") + e.what());
    } catch (...) {
      Logger("runloop", "RunLoopTimer").error("A timer's block failed");
    }
    // Released after the signal has returned: the timer must not be destroyed inside it.
    QTimer::singleShot(0, [keep = std::move(keep)] {});
  });
  const double ms = std::max(0.0, seconds * 1000.0);
  t->impl_->timer.start(static_cast<int>(std::min(ms, 2147483647.0)));
  return t;
}

void RunLoopTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  impl_->timer.stop();
  block_ = nullptr;
  auto keep = std::move(self_);
}

}  // namespace platform::foundation
