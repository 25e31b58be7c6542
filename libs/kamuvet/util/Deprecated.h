#pragma once
// Marking an operation of a class as deprecated until a removal version of the library. Until the
// library's version reaches it, every call logs a warning and runs the operation; from then on
// every call fails with DeprecatedError. Versions compare as text, character by character.

#include <stdexcept>

#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/Object.h"

namespace Kamuvet {

class DeprecatedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace Deprecated {

// `method_name` must be a symbol naming an operation of `owner` (class-level first, else
// instance-level). Afterwards the owner's table holds "<name>_with_deprecation" (the wrapper),
// "<name>_without_deprecation" (the former body) and "<name>" leading to the wrapper. Throws
// std::invalid_argument with the library's messages and changes nothing on failure.
void deprecated(pf::ClassInfo& owner, const pf::Value& method_name, const pf::Value& version);

}  // namespace Deprecated
}  // namespace Kamuvet
