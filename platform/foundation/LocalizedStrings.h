#pragma once
// The main bundle's localised strings.
//
// Each language has one file in the resources folder, "localization/<language>.json" ("en.json",
// "de.json", "pt-BR.json"), holding named tables of key-to-text entries:
//
//   {"format": "radodora-strings", "version": 1,
//    "tables": {"Localizable": {"menuOpen": "Open…", …}}}
//
// The language used is the first of the user's preferred languages that has a file (an exact
// match first, then its base language: "de-AT" finds "de"), else the development language "en".
// A key is looked up in that language's table, then in the development language's; a key that
// neither holds answers the given value when it is not empty, else the key itself, so the answer
// is always a text. Files are read once per resources folder and language list; a file that is
// not ours is ignored with a log line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class LocalizedStrings {
 public:
  // The default table's name, used when no table is given.
  static constexpr const char* kDefaultTable = "Localizable";
  // The language every key is written in first.
  static constexpr const char* kDevelopmentLanguage = "en";

  // The bundle's `localizedStringForKey:value:table:`.
  static std::string localized_string(std::string_view key,
                                      const std::optional<std::string>& value = std::nullopt,
                                      const std::optional<std::string>& table = std::nullopt);
  // The languages that have a strings file, sorted.
  static std::vector<std::string> localizations();
  // The language that lookups use now.
  static std::string preferred_localization();
  // Forgets the files read so far (tests that change the resources folder or the languages).
  static void reset();
};

}  // namespace platform::foundation
