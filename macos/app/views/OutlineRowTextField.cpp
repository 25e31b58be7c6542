/*
 * Registers the row field's class by name under the platform's text field, on first use.
 */
#include "macos/app/views/OutlineRowTextField.h"

platform::foundation::ClassInfo& OutlineRowTextField::klass() {
  static platform::foundation::ClassInfo& c =
      platform::foundation::ClassRegistry::define("OutlineRowTextField", &platform::appkit::TextField::klass());
  return c;
}
