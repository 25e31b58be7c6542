#include "platform/appkit/Box.h"

namespace platform::appkit {

Box::Box() = default;

std::shared_ptr<Box> Box::make(const Rect& frame) {
  auto b = std::make_shared<Box>();
  b->set_frame(frame);
  return b;
}

pf::ClassInfo& Box::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSBox", &View::klass());
  return c;
}

}  // namespace platform::appkit
