/*
 * Creates progress indications, hands them to the current handler and keeps their state. Setters
 * change the state first and call the observer afterwards, so the observer reads the new values; a
 * call that changes nothing does not reach it. Once closed, an indication stays closed and ignores
 * further changes.
 */
#include "platform/foundation/Progress.h"

#include <utility>

#include "platform/foundation/InterceptedHandler.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

InterceptedHandler<ProgressIndication::Handler>& handlers() {
  static auto* h = new InterceptedHandler<ProgressIndication::Handler>;
  return *h;
}

}  // namespace

std::shared_ptr<ProgressIndication> ProgressIndication::show(std::string title, std::string message,
                                                             std::function<void()> cancelled) {
  auto indication = std::make_shared<ProgressIndication>(std::move(title), std::move(message),
                                                         std::move(cancelled));
  // Without a handler the indication is still returned open, so the work can update and close it
  // in the same way.
  if (const Handler handler = handlers().current())
    handler(indication);
  else
    Logger("progress", "Progress").info("No progress can be shown: " + indication->message());
  return indication;
}

void ProgressIndication::changed() {
  if (observer_) observer_();
}

void ProgressIndication::set_message(std::string message) {
  if (!open_ || message == message_) return;
  message_ = std::move(message);
  changed();
}

void ProgressIndication::set_cancellable(bool cancellable) {
  if (!open_ || cancellable == cancellable_) return;
  cancellable_ = cancellable;
  changed();
}

void ProgressIndication::close() {
  if (!open_) return;
  open_ = false;
  // Lets go of whatever the handler captured, even when the work ends without a cancel.
  cancelled_ = nullptr;
  changed();
}

void ProgressIndication::cancel() {
  if (!open_ || !cancellable_) return;
  // Taken out before close, which clears the field. The handler then runs last, when the
  // indication is already closed, so a close or cancel from inside it does nothing.
  auto cancelled = std::exchange(cancelled_, nullptr);
  close();
  if (cancelled) cancelled();
}

void ProgressIndication::set_interceptor(Handler handler) {
  handlers().set_interceptor(std::move(handler));
}

void ProgressIndication::set_presenter(Handler handler) {
  handlers().set_presenter(std::move(handler));
}

}  // namespace platform::foundation
