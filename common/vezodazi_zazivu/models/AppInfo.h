#pragma once
// The data-version record: the one `AppInfo` row of the index, holding the short version of the
// application that last brought the library's data up to date. Class-level operations only; the
// record found or made first is kept for the rest of the process.
//
// Versions compare by their dot-separated parts as numbers ("1.9" is earlier than "1.10"; a
// missing part counts as 0, so "1.6" and "1.6.0" are equal); the empty text is earlier than every
// other. A part that is not a number compares as text after the numbers, so that no stored text
// can make an older version look newer.

#include <memory>
#include <string>
#include <string_view>

#include "libs/zoq/Zoq.h"

class AppInfo : public ZOQ::Entity<AppInfo, "AppInfo"> {
 public:
  // The record: the first the store holds, or a new one with the empty version, saved at once.
  static std::shared_ptr<AppInfo> default_();
  // The recorded version is earlier than the running application's short version.
  static bool is_upgrade();
  // The recorded version is earlier than `version`.
  static bool is_before_version(std::string_view version);
  static std::string data_version();
  // Stores the running short version in the record (not saved) and answers it.
  static std::string set_data_version_to_current();

  // Whether version text a is earlier than b, by the rule above.
  static bool is_earlier(std::string_view a, std::string_view b);
  // Forgets the kept record (a new launch in tests).
  static void forget_for_testing();
};
