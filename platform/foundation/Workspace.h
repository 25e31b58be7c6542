#pragma once
// Handing URLs to other programs (the desktop's opener). Tests set an interceptor; in the test
// build mode nothing is ever launched.

#include <functional>

#include "platform/foundation/Url.h"

namespace platform::foundation {

class Workspace {
 public:
  // True when an opener was started for the URL.
  static bool open_url(const Url& url);
  static void set_interceptor_for_testing(std::function<bool(const Url&)> interceptor);
};

}  // namespace platform::foundation
