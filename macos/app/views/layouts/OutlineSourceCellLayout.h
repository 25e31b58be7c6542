#pragma once
// Builds a source cell into a given OutlineSourceCellView: the name from 5 points after the left
// edge to 50 before the right, 15 below the top down to the bottom; the 40-by-20 "Show" button 8
// points from the right edge and 5 above the bottom.

#include "libs/diruzirev/Layout.h"

class OutlineSourceCellLayout : public DiruziRev::Layout {
 public:
  explicit OutlineSourceCellLayout(const platform::foundation::Dictionary& options = {})
      : Layout(options) {}
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void cell_view_style() {}
  void textField_style();
  void show_hide_button_style();

 protected:
  void layout() override;
};
