#include "platform/foundation/SoftwareUpdater.h"

#include <atomic>
#include <cmath>

namespace platform::foundation {

namespace {
std::atomic<double>& interval() {
  static std::atomic<double> seconds{SoftwareUpdater::kDefaultCheckInterval};
  return seconds;
}
}  // namespace

SoftwareUpdater& SoftwareUpdater::shared() {
  static SoftwareUpdater updater;
  return updater;
}

bool SoftwareUpdater::automatically_checks_for_updates() const {
  return false;
}

void SoftwareUpdater::set_automatically_checks_for_updates(bool) {}

double SoftwareUpdater::update_check_interval() const {
  return interval().load();
}

void SoftwareUpdater::set_update_check_interval(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) interval().store(seconds);
}

void SoftwareUpdater::reset_for_testing() {
  interval().store(kDefaultCheckInterval);
}

}  // namespace platform::foundation
