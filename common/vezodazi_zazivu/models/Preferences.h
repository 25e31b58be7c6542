#pragma once
// The application's settings, read from the user defaults afresh at every use.
//
// Only the settings that the rendering code reads exist so far; the rest of the store (every key
// with its type and default, registration at launch, theme lists) is added with the preferences
// work.

class Preferences {
 public:
  // "mathjax": whether TeX math is recognised and typeset; false when never set.
  static bool is_mathjax();
};
