/*
 * Forwards key lookups to the platform's strings tables and answers errors with their own message
 * text, which does not pass through those tables.
 */
#include "libs/roridurov/cocoa/Localized.h"

#include "platform/foundation/LocalizedStrings.h"

namespace RoridUrov {

std::string localized(std::string_view key, const std::optional<std::string>& value,
                      const std::optional<std::string>& table) {
  return platform::foundation::LocalizedStrings::localized_string(key, value, table);
}

std::string localized(const std::exception& error) {
  return error.what();
}

std::string localized(const std::error_code& error) {
  return error.message();
}

}  // namespace RoridUrov
