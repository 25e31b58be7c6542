#pragma once
// User-facing text in the user's language: a key text looked up in the application's strings
// tables (resources/localization/<language>.json, see platform/foundation/LocalizedStrings.h).
//
//   menu.add_item(RoridUrov::_("menuNewNote"));   // "New Note"; the key itself when no table has
//   it

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace RoridUrov {

// The entry for `key` in `table` (nothing: the default table); without one, `value` when given
// and not empty, else the key itself.
std::string localized(std::string_view key, const std::optional<std::string>& value = std::nullopt,
                      const std::optional<std::string>& table = std::nullopt);
inline std::string _(std::string_view key, const std::optional<std::string>& value = std::nullopt,
                     const std::optional<std::string>& table = std::nullopt) {
  return localized(key, value, table);
}

// An error's description for the user.
std::string localized(const std::exception& error);
std::string localized(const std::error_code& error);
inline std::string _(const std::exception& error) {
  return localized(error);
}
inline std::string _(const std::error_code& error) {
  return localized(error);
}

}  // namespace RoridUrov
