#pragma once
// The layout of the preview pane ("PreviewLayout"): one white root view; the pane puts its
// children's views into it.

#include "libs/diruzirev/Layout.h"

class PreviewLayout : public DiruziRev::Layout {
 public:
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

 protected:
  void layout() override;

 private:
  void root_style();
};
