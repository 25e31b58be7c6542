#pragma once
// The crash and error reporter's front: starts it with the configured endpoint and its debug
// switch, hands it messages, and can end the process with a test crash. Only the analytics gate
// (`AnalyticsService`) starts it, after the user agreed.

#include <string>
#include <string_view>

class SentryService {
 public:
  // The endpoint configured for this build ("" when none).
  static std::string dsn();
  static void install();
  // The event's identifier ("" when the reporter is not started).
  static std::string capture_message(std::string_view message);
  [[noreturn]] static void crash();
};
