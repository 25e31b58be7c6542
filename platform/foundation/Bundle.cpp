/*
 * Answers facts about the running program. The information dictionary and the resources folder
 * each come from a test override when one is set, otherwise from the generated dictionary or from
 * the executable's place on disk. One mutex guards both overrides.
 */
#include "platform/foundation/Bundle.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>

#include "platform/foundation/BundleInfo.h"

namespace platform::foundation {

struct Bundle::State {
  std::mutex mutex;
  std::optional<Dictionary> info_override;
  std::optional<std::string> resources_override;
};

Bundle::Bundle() : state_(new State) {}

// Allocated once and not deleted, so it stays usable while other static objects are destroyed at
// exit.
Bundle& Bundle::main() {
  static Bundle* bundle = new Bundle;
  return *bundle;
}

Dictionary Bundle::info_dictionary() const {
  std::lock_guard lock(state_->mutex);
  // Copied while the lock is held, so the caller's dictionary is unaffected by a later override.
  if (state_->info_override) return *state_->info_override;
  return generated_info_dictionary();
}

std::optional<std::string> Bundle::info_string(std::string_view key) const {
  return info_dictionary().get(key).text();
}

std::optional<std::string> Bundle::bundle_identifier() const {
  return info_string("CFBundleIdentifier");
}

// The program's file stays where it was started from while it runs: it is looked up once (pages
// ask for resources on every build).
std::string Bundle::executable_path() const {
  static const std::string path = [] {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // `readlink` writes no terminating zero, so the length comes from its result; a failure gives
    // an empty path.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }();
  return path;
}

std::string Bundle::resource_path() const {
  {
    std::lock_guard lock(state_->mutex);
    // Tested before the cached folder on each call, so an override works even after the first
    // lookup.
    if (state_->resources_override) return *state_->resources_override;
  }
  static const std::string installed = [this] {
    const std::filesystem::path exe(executable_path());
    // "/opt/x/bin/app" gives "/opt/x/share/radodora/resources".
    return (exe.parent_path().parent_path() / "share" / "radodora" / "resources").string();
  }();
  return installed;
}

void Bundle::set_info_dictionary_for_testing(Dictionary info) {
  std::lock_guard lock(state_->mutex);
  state_->info_override = std::move(info);
}

void Bundle::set_resource_path_for_testing(std::string path) {
  std::lock_guard lock(state_->mutex);
  state_->resources_override = std::move(path);
}

void Bundle::reset_for_testing() {
  std::lock_guard lock(state_->mutex);
  state_->info_override.reset();
  state_->resources_override.reset();
}

}  // namespace platform::foundation
