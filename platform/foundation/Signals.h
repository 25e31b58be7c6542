#pragma once
// Termination signals (SIGTERM, SIGINT, SIGHUP) end the event loop cleanly, as a quit request.

namespace platform::foundation {
class Signals {
 public:
  static void quit_on_termination_signals();
};
}  // namespace platform::foundation
