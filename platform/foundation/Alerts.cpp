#include "platform/foundation/Alerts.h"

#include <mutex>

#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {
struct State {
  std::mutex mutex;
  Alerts::Handler interceptor;
  Alerts::Handler presenter;
};
State& state() {
  static State* s = new State;
  return *s;
}
}  // namespace

int Alerts::run(const AlertRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(state().mutex);
    handler = state().interceptor ? state().interceptor : state().presenter;
  }
  if (handler) return handler(request);
  Logger("alerts", "Alerts")
      .info("Alert: " + request.message +
            (request.informative.empty() ? "" : " - " + request.informative));
  if (request.completion) {
    request.completion(0);
    return -1;
  }
  return 0;
}

int Alerts::default_answer(const AlertRequest& request) {
  if (!request.has_default_button) return -1;
  const int count = request.buttons.empty() ? 1 : static_cast<int>(request.buttons.size());
  return request.default_button >= 0 && request.default_button < count ? request.default_button
                                                                        : 0;
}

int Alerts::escape_answer(const AlertRequest& request) {
  for (size_t i = 0; i < request.buttons.size(); ++i)
    if (request.buttons[i] == "Cancel") return static_cast<int>(i);
  return request.escape_answers_default ? default_answer(request) : -1;
}

void Alerts::set_interceptor(Handler handler) {
  std::lock_guard lock(state().mutex);
  state().interceptor = std::move(handler);
}

void Alerts::set_presenter(Handler handler) {
  std::lock_guard lock(state().mutex);
  state().presenter = std::move(handler);
}

}  // namespace platform::foundation
