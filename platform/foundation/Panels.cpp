#include "platform/foundation/Panels.h"

#include <mutex>

#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

struct State {
  std::mutex mutex;
  Panels::Handler interceptor;
  Panels::Handler presenter;
};

State& state() {
  static State* s = new State;
  return *s;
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
  Handler handler;
  {
    std::lock_guard lock(state().mutex);
    handler = state().interceptor ? state().interceptor : state().presenter;
  }
  if (handler) {
    handler(request);
    return;
  }
  Logger("panels", "Panels")
      .info(std::string("No ") + kind_name(request.kind) + " panel can be shown: cancelled");
  if (request.completion) request.completion(PanelResponse{});
}

void Panels::set_interceptor(Handler handler) {
  std::lock_guard lock(state().mutex);
  state().interceptor = std::move(handler);
}

void Panels::set_presenter(Handler handler) {
  std::lock_guard lock(state().mutex);
  state().presenter = std::move(handler);
}

}  // namespace platform::foundation
