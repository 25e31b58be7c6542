#pragma once
// Device queries: whether a screen is a high-density (retina) one, that is, has a backing scale
// factor of exactly 2. `Device` is the same namespace under a short name.

#include <memory>

#include "platform/foundation/Object.h"

namespace platform::appkit {
class Screen;
}

namespace Kamuvet::Device {

namespace pf = platform::foundation;

class Screen {
 public:
  // The main screen's answer; false without a screen.
  static bool is_retina();
  // That screen's answer; false for nothing or for an object without a backing scale factor.
  static bool is_retina(const pf::ObjectRef& screen);
  static bool is_retina(const std::shared_ptr<platform::appkit::Screen>& screen);
};

// The screen queries themselves (`screen().is_retina()` is `Screen::is_retina()`).
inline Screen screen() {
  return Screen{};
}
// The main screen's answer.
bool is_retina();

}  // namespace Kamuvet::Device

namespace Device = Kamuvet::Device;
