#pragma once
// The read-only name field of the source cell (OutlineSourceCellView); its settings come from
// OutlineSourceCellLayout.

#include <memory>

#include "platform/appkit/Controls.h"

class OutlineSourceTextField : public platform::appkit::TextField {
 public:
  static std::shared_ptr<OutlineSourceTextField> make() {
    return std::make_shared<OutlineSourceTextField>();
  }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
