/*
 * Defines this cell's class entry on first use, as a child of the platform's table cell.
 */
#include "macos/app/views/OutlineSourceCellView.h"

platform::foundation::ClassInfo& OutlineSourceCellView::klass() {
  static platform::foundation::ClassInfo& c = platform::foundation::ClassRegistry::define(
      "OutlineSourceCellView", &platform::appkit::TableCellView::klass());
  return c;
}
