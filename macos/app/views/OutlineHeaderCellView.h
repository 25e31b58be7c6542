#pragma once
// The cell of a library source's group row: its name field only (built by OutlineHeaderCellLayout).

#include <memory>

#include "platform/appkit/TableCellView.h"

class OutlineHeaderCellView : public platform::appkit::TableCellView {
 public:
  static std::shared_ptr<OutlineHeaderCellView> make() { return std::make_shared<OutlineHeaderCellView>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
