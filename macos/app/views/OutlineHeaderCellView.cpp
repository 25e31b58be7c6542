/*
 * Defines the class entry on first use, with the platform's table cell class as parent.
 */
#include "macos/app/views/OutlineHeaderCellView.h"

platform::foundation::ClassInfo& OutlineHeaderCellView::klass() {
  static platform::foundation::ClassInfo& c =
      platform::foundation::ClassRegistry::define("OutlineHeaderCellView", &platform::appkit::TableCellView::klass());
  return c;
}
