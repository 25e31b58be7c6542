/*
 * Defines the field's class entry on first use, with the platform's text field as parent.
 */
#include "macos/app/views/OutlineHeaderTextField.h"

platform::foundation::ClassInfo& OutlineHeaderTextField::klass() {
  static platform::foundation::ClassInfo& c =
      platform::foundation::ClassRegistry::define("OutlineHeaderTextField", &platform::appkit::TextField::klass());
  return c;
}
