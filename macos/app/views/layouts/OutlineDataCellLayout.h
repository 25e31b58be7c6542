#pragma once
// Builds a folder or note row's cell into a given OutlineDataCellView: from left to right the
// icon (IMAGE_WIDTH wide), the name field (SPACING_BETWEEN after it, centred in the cell, so it
// ends as far from the right edge as it starts from the left) and the alias pop-up button, which
// fills the rest up to the right edge over the whole height.

#include "libs/diruzirev/Layout.h"

class OutlineDataCellLayout : public DiruziRev::Layout {
 public:
  static constexpr int IMAGE_WIDTH = 20;
  static constexpr int SPACING_BETWEEN = 4;

  explicit OutlineDataCellLayout(const platform::foundation::Dictionary& options = {})
      : Layout(options) {}
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void imageView_style();
  void textField_style();
  void aliasBtn_style();

 protected:
  void layout() override;
};
