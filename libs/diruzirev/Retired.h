#pragma once
// Retired names of the helper classes. Each derives from the helper that replaced it and adds
// nothing; a class defined with one of them among its ancestors logs, once, a notice that names
// the replacement to derive from instead. They register no target class.

#include "libs/diruzirev/LayerHelpers.h"
#include "libs/diruzirev/Layout.h"
#include "libs/diruzirev/MenuLayout.h"
#include "libs/diruzirev/TableHelpers.h"
#include "libs/diruzirev/osx/WindowLayout.h"

namespace DiruziRev {

#define DIRUZIREV_RETIRED(Name, Replacement)                         \
  class Name : public Replacement {                                  \
   public:                                                           \
    Name() = default;                                                \
    static pf::ClassInfo& klass();                                   \
    pf::ClassInfo& object_class() const override { return klass(); } \
  }
DIRUZIREV_RETIRED(NSWindowLayout, NSWindowHelpers);
DIRUZIREV_RETIRED(NSViewLayout, NSViewHelpers);
DIRUZIREV_RETIRED(NSTableViewLayout, NSTableViewHelpers);
DIRUZIREV_RETIRED(NSTableColumnLayout, NSTableColumnHelpers);
DIRUZIREV_RETIRED(NSMenuLayout, NSMenuHelpers);
DIRUZIREV_RETIRED(CALayerLayout, CALayerHelpers);
DIRUZIREV_RETIRED(CAGradientLayerLayout, CAGradientLayerHelpers);
#undef DIRUZIREV_RETIRED

// `notice_retired_ancestor` (BaseLayout.h) writes the notice: `layout_class` calls it for every
// class it defines, with the nearest retired ancestor's texts; a class defined otherwise
// (`pf::ClassRegistry::define`) calls it once itself.

}  // namespace DiruziRev
