#pragma once
// Spelling by hunspell, with the dictionary of the user's locale (the language and country of
// LC_ALL, LC_MESSAGES or LANG, then any dictionary of that language), else American English.
// Dictionaries are the system's (/usr/share/hunspell, /usr/share/myspell).
//
// What is checked in Markdown: words of letters (with apostrophes inside) of two characters or
// more; words with digits or underscores, addresses and paths (a run holding "://", "@", "/",
// "\" or "](", or beginning with "www." or "<"), inline code between backticks and the lines of
// fenced code blocks are left alone. Positions are UTF-16 units.
//
// One checker serves the process. Loading a dictionary takes a moment: `shared()` loads on first
// use (call it off the main thread), `loaded()` never waits. Checking is thread-safe.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/TextRanges.h"

class Hunspell;

namespace platform::appkit {

class SpellChecker {
 public:
  using Range = platform::foundation::text::Utf16Range;

  ~SpellChecker();
  // The process's checker, loaded now if need be; null when no dictionary is installed.
  static std::shared_ptr<SpellChecker> shared();
  // The process's checker if it is loaded; never loads.
  static std::shared_ptr<SpellChecker> loaded();
  // The dictionary a checker would use: its files' path without the extension, or nothing.
  static std::optional<std::string> dictionary_for(const std::string& locale_name,
                                                   const std::vector<std::string>& folders);
  // Tests: the folders and locale to look in from now on (the next `shared` loads afresh).
  static void set_dictionary_source_for_testing(std::vector<std::string> folders,
                                                std::string locale_name);

  // The dictionary's name ("en_US").
  const std::string& language() const { return language_; }
  bool is_correct(std::u16string_view word) const;
  // The misspelt words among the characters of `range` (whole lines are read around it, and the
  // text before it for the code fences), in text order.
  std::vector<Range> misspelled_ranges(std::u16string_view text, Range range) const;

 private:
  SpellChecker(std::unique_ptr<Hunspell> hunspell, std::string language);
  std::string encode(std::u16string_view word) const;

  std::unique_ptr<Hunspell> hunspell_;
  std::string language_;
  bool utf8_ = true;
  mutable std::mutex mutex_;
};

}  // namespace platform::appkit
