#pragma once
// A progress indication for work the user waits for and may call off: a modal window that says
// what is waited for, with a Cancel button, until the work closes it. It goes through one place,
// as alerts and panels do, so that tests see it and press its Cancel: an interceptor (the test
// harness) takes each indication instead of a window; without one the presenter installed by the
// view layer shows it; without either it is only logged (and cannot be called off).
//
// The work holds the indication and changes it (`set_message`, `set_cancellable`, `close`); the
// window follows through the observer its presenter sets. Cancel, from the window or a test,
// closes the indication and calls the work's cancel handler once. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace platform::foundation {

class ProgressIndication {
 public:
  ProgressIndication(std::string title, std::string message, std::function<void()> cancelled)
      : title_(std::move(title)), message_(std::move(message)), cancelled_(std::move(cancelled)) {}

  // Shown at once (to the interceptor, else the presenter).
  static std::shared_ptr<ProgressIndication> show(std::string title, std::string message,
                                                  std::function<void()> cancelled);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  bool is_open() const { return open_; }
  // Whether Cancel can call the work off now (work that can no longer be called back says so).
  bool is_cancellable() const { return cancellable_; }

  void set_message(std::string message);
  void set_cancellable(bool cancellable);
  // The work is over: the indication goes; Cancel no longer calls anything.
  void close();
  // Cancel: closes it and calls the work's cancel handler, once; nothing while it cannot be
  // called off or is closed.
  void cancel();

  // The presenter's: called after every change (message, cancellable, closed).
  void set_observer(std::function<void()> observer) { observer_ = std::move(observer); }

  using Handler = std::function<void(const std::shared_ptr<ProgressIndication>&)>;
  static void set_interceptor(Handler handler);  // tests
  static void set_presenter(Handler handler);    // the view layer

 private:
  void changed();

  std::string title_;
  std::string message_;
  std::function<void()> cancelled_;
  std::function<void()> observer_;
  bool open_ = true;
  bool cancellable_ = true;
};

}  // namespace platform::foundation
