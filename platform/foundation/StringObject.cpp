#include "platform/foundation/StringObject.h"

namespace platform::foundation {

ClassInfo& StringObject::klass() {
  static ClassInfo& c = ClassRegistry::define("NSString");
  return c;
}

}  // namespace platform::foundation
