/*
 * Lays out a blank pane from two nested views. The root follows its container through its
 * autoresizing mask, and the inner view follows the root through constraints. The style names
 * registered in klass() are the names layout() gives the views.
 */
#include "macos/app/views/layouts/EmptyContentLayout.h"

#include "libs/diruzirev/Constraint.h"

using DiruziRev::sym;
namespace pf = platform::foundation;
namespace ak = platform::appkit;

pf::ClassInfo& EmptyContentLayout::klass() {
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& c =
        DiruziRev::layout_class<EmptyContentLayout>("EmptyContentLayout", Layout::klass());
    DiruziRev::define_style(c, "root", &EmptyContentLayout::root_style);
    DiruziRev::define_style(c, "empty_view", &EmptyContentLayout::empty_view_style);
    return c;
  }();
  return c;
}

void EmptyContentLayout::layout() {
  root(sym("root"), {}, [this] { add(ak::View::klass(), sym("empty_view")); });
}

void EmptyContentLayout::root_style() {
  // The mask set next can govern the root's size because it is translated into constraints.
  send("translatesAutoresizingMaskIntoConstraints=", {true});
  send("autoresizingMask=", {pf::Value(static_cast<int64_t>(ak::kViewWidthSizable |
                                                            ak::kViewHeightSizable))});
}

void EmptyContentLayout::empty_view_style() {
  // Tied to the root's width and height, the view changes size whenever the root does.
  constraints([this] {
    width().equals(sym("superview"));
    height().equals(sym("superview"));
  });
}
