/*
 * Keeps one process-wide mode string, "release" until `set` replaces it; `get` returns a reference
 * to that storage.
 */
#include "platform/foundation/BuildMode.h"

namespace platform::foundation {

namespace {
std::string& mode_storage() {
  static std::string mode = "release";
  return mode;
}
}  // namespace

void BuildMode::set(std::string_view mode) {
  mode_storage() = std::string(mode);
}
const std::string& BuildMode::get() {
  return mode_storage();
}

}  // namespace platform::foundation
