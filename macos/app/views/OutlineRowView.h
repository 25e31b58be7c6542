#pragma once
// The row view of every sidebar row; it adds nothing to the platform's row view.

#include <memory>

#include "platform/appkit/TableCellView.h"

class OutlineRowView : public platform::appkit::TableRowView {
 public:
  static std::shared_ptr<OutlineRowView> make() { return std::make_shared<OutlineRowView>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
