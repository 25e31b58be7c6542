/*
 * Passes an alert to whichever handler is current, or logs it and answers index 0 itself; the
 * Return and Escape rules depend on the request alone and need no handler.
 */
#include "platform/foundation/Alerts.h"

#include "platform/foundation/InterceptedHandler.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {
InterceptedHandler<Alerts::Handler>& handlers() {
  // Never deleted, so an alert raised during static destruction still finds its handlers.
  static auto* h = new InterceptedHandler<Alerts::Handler>;
  return *h;
}
}  // namespace

int Alerts::run(const AlertRequest& request) {
  if (const Handler handler = handlers().current()) return handler(request);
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
  // An empty list counts as one button, the implied OK; with two buttons, a default_button of 2
  // falls back to 0.
  const int count = request.buttons.empty() ? 1 : static_cast<int>(request.buttons.size());
  return request.default_button >= 0 && request.default_button < count ? request.default_button
                                                                        : 0;
}

int Alerts::escape_answer(const AlertRequest& request) {
  for (size_t i = 0; i < request.buttons.size(); ++i)
    if (request.buttons[i] == "Cancel") return static_cast<int>(i);
  // Still -1 when the request has no default button.
  return request.escape_answers_default ? default_answer(request) : -1;
}

void Alerts::set_interceptor(Handler handler) {
  handlers().set_interceptor(std::move(handler));
}

void Alerts::set_presenter(Handler handler) {
  handlers().set_presenter(std::move(handler));
}

}  // namespace platform::foundation
