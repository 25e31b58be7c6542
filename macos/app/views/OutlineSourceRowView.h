#pragma once
// Another row view for a library source's row (built by OutlineSourceRowLayout); nothing makes it
// (it is registered by name only).

#include <memory>

#include "macos/app/views/OutlineRowView.h"

class OutlineSourceRowView : public OutlineRowView {
 public:
  static std::shared_ptr<OutlineSourceRowView> make() {
    return std::make_shared<OutlineSourceRowView>();
  }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
