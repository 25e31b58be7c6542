#pragma once
// The crash and error reporter. It does nothing until it is started, which the application does
// only after the user agreed. Once started, it keeps every report as a file of its own in the
// application's data folder ("<data>/<bundle identifier>/reports"): messages, exceptions that
// reached an event handler, the test crash, and fatal signals and unhandled exceptions of the
// process. Nothing is ever sent anywhere; the endpoint is recorded in each report as configured.
//
// Report files are JSON: {"format": "radodora-report", "version": 1, "id", "kind" ("message",
// "exception", "crash"), "time" (seconds since 1970), "endpoint", "text", "release"}.

#include <string>
#include <string_view>

namespace platform::foundation {

class CrashReporter {
 public:
  struct Options {
    std::string endpoint;  // where reports would be delivered; may be empty
    bool debug = false;    // the reporter logs what it does
  };

  // Starts the reporter once; later calls change nothing. Installs the handlers for fatal signals
  // and for exceptions nobody handles.
  static void start(const Options& options);
  static bool is_started();
  static std::string endpoint();

  // A message event; answers its identifier, or "" when the reporter is not started.
  static std::string capture_message(std::string_view text);
  // An exception caught at the edge of an event handler (`where` names the handler).
  static std::string capture_exception(std::string_view what, std::string_view where);
  // Ends the process with a test crash, after writing its report (when started).
  [[noreturn]] static void crash();

  static std::string reports_folder();
  // Forgets the started state (the installed process handlers stay, and do nothing meanwhile).
  static void reset_for_testing();
};

}  // namespace platform::foundation
