/*
 * Registers the layout class with its single style on the first klass() call, and builds a tree
 * that is just the root named row_view.
 */
#include "macos/app/views/layouts/OutlineRowLayout.h"

#include "libs/diruzirev/Constraint.h"

namespace pf = platform::foundation;
using DiruziRev::sym;

pf::ClassInfo& OutlineRowLayout::klass() {
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& cls = DiruziRev::layout_class<OutlineRowLayout>("OutlineRowLayout", Layout::klass());
    DiruziRev::define_style(cls, "row_view", &OutlineRowLayout::row_view_style);
    return cls;
  }();
  return c;
}

void OutlineRowLayout::layout() {
  root(sym("row_view"));
}
