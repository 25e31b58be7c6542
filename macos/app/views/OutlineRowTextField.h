#pragma once
// The name field of a folder or note row of the sidebar; its settings come from its layout.

#include <memory>

#include "platform/appkit/Controls.h"

class OutlineRowTextField : public platform::appkit::TextField {
 public:
  static std::shared_ptr<OutlineRowTextField> make() { return std::make_shared<OutlineRowTextField>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
