#pragma once
// Waiting on the main thread for something that the event loop brings (an engine's answer, a
// callback): the loop runs without user input, which stays queued for afterwards, until `end` is
// called or the limit has passed. Shared with the callback that ends it, which may also come after
// the wait gave up (it then does nothing).

#include <QEventLoop>
#include <QPointer>

namespace platform::foundation {

class EventWait {
 public:
  void end();
  // Whether it was ended within the limit (at once when it already was). `flags` may keep more
  // than user input waiting (socket notifiers, say).
  bool run(double limit_seconds,
           QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);
  bool has_ended() const { return ended_; }

 private:
  bool ended_ = false;
  QPointer<QEventLoop> loop_;
};

}  // namespace platform::foundation
