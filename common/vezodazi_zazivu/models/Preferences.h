#pragma once
// The settings that the file helpers, the logging and the Markdown renderer read. Only these
// accessors exist so far; the preferences store completes this class. Each reads the user defaults
// on every call, so a change applies to the next question.

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "platform/foundation/UserDefaults.h"

class Preferences {
 public:
  // "extended_file_support": the library also takes source files and images. No default is
  // registered for it: absent reads as no.
  static bool is_extended_file_support() {
    return Categories::to_bool(
        platform::foundation::UserDefaults::standard()->object_for_key("extended_file_support"));
  }
  // "mathjax": TeX math is recognised in Markdown and typeset on pages. No default is
  // registered for it: absent reads as no.
  static bool is_mathjax() {
    return Categories::to_bool(
        platform::foundation::UserDefaults::standard()->object_for_key("mathjax"));
  }
  // "debug": debug-log lines are written.
  static bool is_debug() {
    return Categories::to_bool(
        platform::foundation::UserDefaults::standard()->object_for_key("debug"));
  }
};
