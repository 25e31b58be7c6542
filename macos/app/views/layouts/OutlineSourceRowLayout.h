#pragma once
// Builds a source row into a given OutlineSourceRowView: the root and a button without settings.
// The row height and the two background colours are offered as constants; the layout applies
// none of them.

#include "libs/diruzirev/Layout.h"
#include "platform/foundation/Color.h"

class OutlineSourceRowLayout : public DiruziRev::Layout {
 public:
  static const platform::foundation::Color& BACKGROUND_COLOR_LIGHT();
  static const platform::foundation::Color& BACKGROUND_COLOR_DARK();
  static constexpr int ROW_HEIGHT = 40;

  explicit OutlineSourceRowLayout(const platform::foundation::Dictionary& options = {})
      : Layout(options) {}
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void row_view_style() {}

 protected:
  void layout() override;
};
