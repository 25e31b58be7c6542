#pragma once
// Locales by identifier ("en_US") and the user's preferred languages ("en-US", first first).

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class Locale {
 public:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }
  // The locale of the user's formatting settings.
  static Locale current();
  // Tests replace the current locale (nothing: the system's again).
  static void set_current_for_testing(std::optional<std::string> identifier);
  static std::vector<std::string> preferred_languages();
  // Tests replace the list; nothing restores the system's list.
  static void set_preferred_languages_for_testing(std::optional<std::vector<std::string>> list);

 private:
  std::string identifier_;
};

}  // namespace platform::foundation
