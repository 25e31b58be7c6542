#pragma once
// Bundle facts: the information dictionary generated at build time (display name, identifier,
// versions) and the resources folder, found relative to the executable.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::foundation {

class Bundle {
 public:
  static Bundle& main();

  // The information dictionary ("CFBundleDisplayName", "CFBundleName", "CFBundleIdentifier",
  // "CFBundleShortVersionString", "CFBundleVersion").
  Dictionary info_dictionary() const;
  std::optional<std::string> bundle_identifier() const;
  std::optional<std::string> info_string(std::string_view key) const;
  // The folder holding the application's resources: <executable>/../share/radodora/resources.
  std::string resource_path() const;
  std::string executable_path() const;

  // Tests may replace the facts and the resources folder; `reset_for_testing` restores them.
  void set_info_dictionary_for_testing(Dictionary info);
  void set_resource_path_for_testing(std::string path);
  void reset_for_testing();

 private:
  Bundle();
  struct State;
  State* state_;
};

}  // namespace platform::foundation
