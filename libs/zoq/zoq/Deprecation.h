#pragma once
// Deprecation notices of the object-store library: a notice goes to standard output unless
// notices are silenced process-wide.

#include <string_view>

#include "platform/foundation/Value.h"

namespace ZOQ {

class Deprecation {
 public:
  // Nil at first, which counts as not silenced; any true value silences.
  static platform::foundation::Value silence_deprecation();
  static void set_silence_deprecation(platform::foundation::Value value);

  // Writes the message on a line of its own unless notices are silenced.
  void deprecate(std::string_view message) const;

 protected:
  ~Deprecation() = default;
};

}  // namespace ZOQ
