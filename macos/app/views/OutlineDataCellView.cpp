/*
 * Registers the class by name under the platform's table cell class on the first klass() call.
 */
#include "macos/app/views/OutlineDataCellView.h"

platform::foundation::ClassInfo& OutlineDataCellView::klass() {
  static platform::foundation::ClassInfo& c = platform::foundation::ClassRegistry::define(
      "OutlineDataCellView", &platform::appkit::TableCellView::klass());
  return c;
}
