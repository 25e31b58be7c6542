/*
 * Registers the source field's class by name under the platform's text field, on first use.
 */
#include "macos/app/views/OutlineSourceTextField.h"

platform::foundation::ClassInfo& OutlineSourceTextField::klass() {
  static platform::foundation::ClassInfo& c = platform::foundation::ClassRegistry::define(
      "OutlineSourceTextField", &platform::appkit::TextField::klass());
  return c;
}
