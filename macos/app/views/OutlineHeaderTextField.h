#pragma once
// The name field of a library source's group row of the sidebar; its settings come from its layout.

#include <memory>

#include "platform/appkit/Controls.h"

class OutlineHeaderTextField : public platform::appkit::TextField {
 public:
  static std::shared_ptr<OutlineHeaderTextField> make() { return std::make_shared<OutlineHeaderTextField>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
