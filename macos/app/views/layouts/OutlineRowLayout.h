#pragma once
// Builds a sidebar row view into a given OutlineRowView: the root only, no elements.

#include "libs/diruzirev/Layout.h"

class OutlineRowLayout : public DiruziRev::Layout {
 public:
  explicit OutlineRowLayout(const platform::foundation::Dictionary& options = {})
      : Layout(options) {}
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void row_view_style() {}

 protected:
  void layout() override;
};
