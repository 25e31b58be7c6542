#pragma once
// The build mode: "release", "development" or "test". Each executable's main fixes it before
// anything else runs (the application from its CMake setting, the tests "test"); it never changes
// afterwards.

#include <string>
#include <string_view>

namespace platform::foundation {

class BuildMode {
 public:
  static void set(std::string_view mode);
  static const std::string& get();
  static bool is(std::string_view mode) { return get() == mode; }
};

}  // namespace platform::foundation
