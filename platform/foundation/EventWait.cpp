/*
 * Waits in nested event loops, one after another, until `end` sets the flag or the limit runs out.
 */
#include "platform/foundation/EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace platform::foundation {

void EventWait::end() {
  ended_ = true;
  if (loop_) loop_->quit();
}

bool EventWait::run(double limit_seconds, QEventLoop::ProcessEventsFlags flags) {
  QDeadlineTimer deadline(static_cast<qint64>(limit_seconds * 1000));
  while (!ended_) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    loop_ = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // At least 1 ms, so that a remainder rounded down to 0 still gives the loop a turn.
    timer.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    loop.exec(flags);
    loop_ = nullptr;
  }
  return true;
}

}  // namespace platform::foundation
