// The desktop's screen query, over the platform's screens.
#include "platform/appkit/Screen.h"
#include "libs/kamuvet/core/device/Device.h"
#include "platform/appkit/Messaging.h"

namespace Kamuvet::Device {

bool Screen::is_retina() {
  return is_retina(platform::appkit::Screen::main());
}

bool Screen::is_retina(const pf::ObjectRef& screen) {
  if (!screen || !platform::appkit::answers(*screen, "backingScaleFactor")) return false;
  const pf::Value factor = platform::appkit::perform(*screen, "backingScaleFactor");
  return factor.is_number() && factor.as_number() == 2.0;
}

bool Screen::is_retina(const std::shared_ptr<platform::appkit::Screen>& screen) {
  return screen && screen->backing_scale_factor() == 2.0;
}

bool is_retina() {
  return screen().is_retina();
}

}  // namespace Kamuvet::Device
