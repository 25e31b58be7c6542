/*
 * Checks which text a key resolves to, depending on the preferred languages, a fallback value and
 * a table name, and how errors turn into text. The fixture points the main bundle at a directory
 * of test resources, and its tests then choose languages through prefer. Bundle, languages and
 * loaded strings are state of the whole process, so they are put back after each fixture test. The
 * test of the application's own table relies on that, as it runs without the fixture and reads
 * whatever resources the main bundle has.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "libs/roridurov/cocoa/Localized.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

class LocalizedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::Bundle::main().set_resource_path_for_testing(radodora::testing::source_dir() +
                                                     "/tests/libs/roridurov/fixtures/resources");
    // The reset comes after the path change, so that the strings are looked up afresh in the test
    // resources.
    pf::LocalizedStrings::reset();
  }
  void TearDown() override {
    // An empty optional removes the override; an empty list would be a different setting.
    pf::Locale::set_preferred_languages_for_testing(std::nullopt);
    pf::Bundle::main().reset_for_testing();
    pf::LocalizedStrings::reset();
  }
  // Replaces the whole list; the order given is the order of preference.
  static void prefer(std::vector<std::string> languages) {
    pf::Locale::set_preferred_languages_for_testing(std::move(languages));
  }
};

TEST_F(LocalizedFixture, FallbackRules) {
  struct Case {
    std::vector<std::string> languages;
    const char* key;
    // Optional, because an absent value and an empty one are separate inputs, even though both end
    // in the key.
    std::optional<std::string> value;
    std::optional<std::string> table;
    const char* expected;
  } cases[] = {
      {{"de-DE", "en-US"}, "menuNewNote", {}, {}, "Neue Notiz"},
      {{"de_AT"}, "menuOpen", {}, {}, "Öffnen…"},               // base language found
      {{"de-DE"}, "onlyInEnglish", {}, {}, "Only in English"},  // the development language
      {{"de-DE"}, "notText", {}, {}, "notText"},                // an entry that is no text
      {{"ja-JP"}, "menuNewNote", {}, {}, "New Note"},           // no such language
      {{"en-US"}, "menuMissing", {}, {}, "menuMissing"},        // no entry: the key
      {{"en-US"}, "menuMissing", "Fallback", {}, "Fallback"},   // no entry: the value
      {{"en-US"}, "menuMissing", "", {}, "menuMissing"},        // an empty value: the key
      {{"en-US"}, "menuOpen", "Ignored", {}, "Open…"},          // the entry wins
      {{"en-US"}, "General", {}, "Panes", "General settings"},  // a named table
      {{"en-US"}, "menuOpen", {}, "Panes", "menuOpen"},         // ...holds only its own keys
      {{"en-US"}, "General", {}, "NoSuchTable", "General"},
  };
  // The two function names must give the same answer for every row. The failure message reads the
  // first language, so a row needs at least one.
  for (const auto& c : cases) {
    prefer(c.languages);
    EXPECT_EQ(RoridUrov::localized(c.key, c.value, c.table), c.expected)
        << c.key << " in " << c.languages.front();
    EXPECT_EQ(RoridUrov::_(c.key, c.value, c.table), c.expected);
  }
}

TEST_F(LocalizedFixture, ABrokenTableIsIgnoredWithALogLine) {
  // The capture has to exist before the first lookup, since the log line is written while the
  // broken table is being read.
  radodora::testing::LogCapture logs;
  prefer({"fr-FR"});
  // French remains the chosen localization although its table can't be read; only the text falls
  // back, to the English "New Note". The list of localizations below includes French for the same
  // reason.
  EXPECT_EQ(pf::LocalizedStrings::preferred_localization(), "fr");
  EXPECT_EQ(RoridUrov::_("menuNewNote"), "New Note");
  EXPECT_TRUE(logs.contains("strings file could not be read"));
  EXPECT_EQ(pf::LocalizedStrings::localizations(), (std::vector<std::string>{"de", "en", "fr"}));
}

TEST(LocalizedShipped, TheApplicationsTableNamesEveryMenuAndPaneKey) {
  // Pinned so that the expected English texts don't depend on the languages of the machine.
  pf::Locale::set_preferred_languages_for_testing(std::vector<std::string>{"en-US"});
  const std::pair<const char*, const char*> keys[] = {
      {"menuNewNote", "New Note"},
      {"menuNewFolder", "New Folder"},
      {"menuAddFolderToLibrary", "Add Folder to Library…"},
      {"menuOpen", "Open…"},
      {"General", "General"},
      {"Markdown", "Markdown"},
      {"Advanced", "Advanced"},
  };
  // A failed EXPECT lets the test go on, so the language override below is still removed; an
  // ASSERT would return before it.
  for (const auto& [key, text] : keys)
    EXPECT_EQ(RoridUrov::_(key), text) << key;
  pf::Locale::set_preferred_languages_for_testing(std::nullopt);
}

TEST(LocalizedErrors, AnErrorAnswersItsDescription) {
  const std::runtime_error error("The file could not be saved.");
  EXPECT_EQ(RoridUrov::_(error), "The file could not be saved.");
  const std::error_code code = std::make_error_code(std::errc::no_such_file_or_directory);
  // Compared with the code's own message, as the wording of system errors differs between
  // platforms.
  EXPECT_EQ(RoridUrov::localized(code), code.message());
}
