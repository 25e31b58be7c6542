#pragma once
// The layout of the blank preview ("EmptyContentLayout"): a root view that follows its
// container's size and an empty view inside it as wide and as high as the root. Nothing draws.

#include "libs/diruzirev/Layout.h"

class EmptyContentLayout : public DiruziRev::Layout {
 public:
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

 protected:
  void layout() override;

 private:
  void root_style();
  void empty_view_style();
};
