#pragma once
// The sidebar's view tree: a root view, a container filling it, the library outline in a
// vertical scroll view, and under it a bar 30 points high carrying the add-menu button.
// Elements: root, effect_view, bottom_bar, addmenu_button, outline_scroll_view, outline_view (and
// its only column, table_column).

#include "libs/diruzirev/Layout.h"

class SidebarLayout : public DiruziRev::Layout {
 public:
  SidebarLayout() = default;
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  void root_style();
  void effect_view_style();
  void bottom_bar_style();
  void addmenu_button_style();
  void outline_scroll_view_style();
  void outline_view_style();
  void table_column_style() {}

 protected:
  void layout() override;
};
