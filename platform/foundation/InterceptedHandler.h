#pragma once
// Where a kind of dialog goes (alerts, file and print panels, progress indications): to the
// interceptor a test harness sets, else to the presenter the view layer installs, else to
// neither (the caller logs and answers as if cancelled). Safe on any thread.

#include <mutex>
#include <utility>

namespace platform::foundation {

template <class Handler>
class InterceptedHandler {
 public:
  void set_interceptor(Handler handler) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(handler);
  }
  void set_presenter(Handler handler) {
    std::lock_guard lock(mutex_);
    presenter_ = std::move(handler);
  }
  // The interceptor when one is set, else the presenter (empty when neither is).
  Handler current() const {
    std::lock_guard lock(mutex_);
    return interceptor_ ? interceptor_ : presenter_;
  }

 private:
  mutable std::mutex mutex_;
  Handler interceptor_;
  Handler presenter_;
};

}  // namespace platform::foundation
