/*
 * Makes a text field into a static caption by switching off editing, selection, bezel and
 * background when constructed.
 */
#include "macos/app/views/NSLabel.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

NSLabel::NSLabel() {
  set_editable(false);
  set_selectable(false);
  set_bezeled(false);
  set_draws_background(false);
}

pf::ClassInfo& NSLabel::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSLabel", &ak::TextField::klass());
  return c;
}
