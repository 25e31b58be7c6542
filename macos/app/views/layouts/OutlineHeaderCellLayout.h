#pragma once
// Builds a library source's group-row cell into a given OutlineHeaderCellView: one name field
// that fills the cell.

#include "libs/diruzirev/Layout.h"

class OutlineHeaderCellLayout : public DiruziRev::Layout {
 public:
  explicit OutlineHeaderCellLayout(const platform::foundation::Dictionary& options = {})
      : Layout(options) {}
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void cell_view_style() {}
  void textField_style();

 protected:
  void layout() override;
};
