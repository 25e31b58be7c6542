#pragma once
// Pins the time zone and the language of a test process before anything reads them. Called from
// an early constructor of the test executable (one file per executable), so it runs before the
// other initialisers and main, before the application object and ICU first look; it changes
// this process's own environment only, and CTest runs each test in a process of its own. The
// locale settings that would win over LANG (the test environment sets LC_ALL) are removed.

#include <cstdlib>

namespace radodora::testing {

inline bool pin_zone_and_language(const char* tz, const char* lang) {
  ::setenv("TZ", tz, 1);
  ::setenv("LANG", lang, 1);
  for (const char* overriding : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANGUAGE"})
    ::unsetenv(overriding);
  return true;
}

}  // namespace radodora::testing
