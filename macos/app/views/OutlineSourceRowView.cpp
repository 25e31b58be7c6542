/*
 * Registers the class on first use; naming OutlineRowView::klass() as parent makes sure that class
 * is registered first.
 */
#include "macos/app/views/OutlineSourceRowView.h"

platform::foundation::ClassInfo& OutlineSourceRowView::klass() {
  static platform::foundation::ClassInfo& c =
      platform::foundation::ClassRegistry::define("OutlineSourceRowView", &OutlineRowView::klass());
  return c;
}
