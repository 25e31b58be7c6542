#pragma once
// The user's folders, from the XDG folders (read afresh at every call).

#include <optional>
#include <string>

namespace platform::foundation {

class StandardPaths {
 public:
  static std::string home();
  static std::optional<std::string> documents();  // "Documents" of the user
  static std::string application_support();       // XDG_DATA_HOME (~/.local/share)
  static std::string caches();                    // XDG_CACHE_HOME (~/.cache)
  static std::string config();                    // XDG_CONFIG_HOME (~/.config)
  static std::string temporary();
};

}  // namespace platform::foundation
