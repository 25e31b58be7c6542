#pragma once
// The software-update checker's shared updater. This build has no update checker: nothing is ever
// checked or downloaded, automatic checking reads off and cannot be switched on, and only the
// check interval is kept (in memory), so that the settings that drive a checker have one to talk
// to. A build that ships a checker replaces this class.

namespace platform::foundation {

class SoftwareUpdater {
 public:
  // One day, the interval a checker starts with.
  static constexpr double kDefaultCheckInterval = 86400;

  static SoftwareUpdater& shared();

  // Whether this build has a working checker: never.
  static constexpr bool is_available() { return false; }

  // Off in this build, whatever was asked.
  bool automatically_checks_for_updates() const;
  // Asking for automatic checks is accepted and changes nothing here.
  void set_automatically_checks_for_updates(bool on);
  double update_check_interval() const;
  // Seconds; a value that is not a positive number is ignored.
  void set_update_check_interval(double seconds);

  // Back to the start state (a new launch, for tests).
  static void reset_for_testing();

 private:
  SoftwareUpdater() = default;
};

}  // namespace platform::foundation
