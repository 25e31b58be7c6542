/*
 * Builds store errors and renders one as a single line of text, recursing into the errors behind
 * it.
 */
#include "platform/store/StoreError.h"

namespace platform::store {

// Empty parts are left out: code SaveFailed, description "Save failed" and path "/a" give: Error
// (code 5) "Save failed" path: /a. Sub-errors follow in brackets, separated by commas, each in
// this same form.
std::string StoreError::debug_description() const {
  std::string out =
      "Error (code " + std::to_string(static_cast<int>(code)) + ") \"" + description + "\"";
  if (!reason.empty()) out += " reason: " + reason;
  if (!path.empty()) out += " path: " + path;
  for (const auto& [key, value] : metadata)
    out += " " + key + ": " + value.inspect();
  if (!detailed_errors.empty()) {
    out += " detailed errors: [";
    for (size_t i = 0; i < detailed_errors.size(); ++i)
      out += (i ? ", " : "") + detailed_errors[i].debug_description();
    out += "]";
  }
  return out;
}

StoreError StoreError::make(StoreErrorCode code, std::string description, std::string reason,
                            std::string path) {
  StoreError e;
  e.code = code;
  e.description = std::move(description);
  e.reason = std::move(reason);
  e.path = std::move(path);
  return e;
}

}  // namespace platform::store
