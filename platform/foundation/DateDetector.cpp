#include "platform/foundation/DateDetector.h"

namespace platform::foundation {

std::vector<DateMatch> DateDetector::matches(std::string_view) const {
  return {};
}

}  // namespace platform::foundation
