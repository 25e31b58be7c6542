/*
 * Passes each panel request to the handler currently installed or, when there is none, logs it and
 * completes it with a default response, which counts as Cancel.
 */
#include "platform/foundation/Panels.h"

#include "platform/foundation/InterceptedHandler.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

InterceptedHandler<Panels::Handler>& handlers() {
  static auto* h = new InterceptedHandler<Panels::Handler>;
  return *h;
}

const char* kind_name(PanelKind kind) {
  switch (kind) {
    case PanelKind::Save:
      return "save";
    case PanelKind::PDF:
      return "PDF";
    case PanelKind::Print:
      return "print";
    case PanelKind::Open:
      return "open";
    case PanelKind::Folder:
      return "folder";
  }
  return "file";
}

}  // namespace

void Panels::run(PanelRequest request) {
  // Held in a local object, so a handler that installs another while it runs is not destroyed
  // under itself.
  if (const Handler handler = handlers().current()) {
    handler(request);
    return;
  }
  Logger("panels", "Panels")
      .info(std::string("No ") + kind_name(request.kind) + " panel can be shown: cancelled");
  // The completion is optional; calling an empty std::function would throw.
  if (request.completion) request.completion(PanelResponse{});
}

void Panels::set_interceptor(Handler handler) {
  handlers().set_interceptor(std::move(handler));
}

void Panels::set_presenter(Handler handler) {
  handlers().set_presenter(std::move(handler));
}

}  // namespace platform::foundation
