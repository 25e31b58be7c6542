/*
 * Registers the row class by name under the platform's table row class, on first use.
 */
#include "macos/app/views/OutlineRowView.h"

platform::foundation::ClassInfo& OutlineRowView::klass() {
  static platform::foundation::ClassInfo& c =
      platform::foundation::ClassRegistry::define("OutlineRowView", &platform::appkit::TableRowView::klass());
  return c;
}
