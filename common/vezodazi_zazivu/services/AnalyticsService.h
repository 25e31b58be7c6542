#pragma once
// The gate in front of the crash reporter: it acts only in the release build mode and only while
// the user agrees ("anonymous_system_profile", read afresh at every call). Of the named usage
// events only the launch is ever recorded; the details given with the others never leave.

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

class AnalyticsService {
 public:
  // Event names and their message texts, in order.
  static const std::vector<std::pair<std::string, std::string>>& EVENT_MAP();

  static void enable_analytics();
  static void log_event(const std::string& event,
                        const platform::foundation::Dictionary& details = {});
};
