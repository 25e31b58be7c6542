/*
 * Sets up a source row as a root holding one button, and keeps two shared background colours. Each
 * colour is made on the first call and then reused, so callers can hold on to the reference. Of
 * the two elements, row_view alone has a style registered here.
 */
#include "macos/app/views/layouts/OutlineSourceRowLayout.h"

#include "libs/diruzirev/Constraint.h"
#include "libs/roridurov/osx/Color.h"
#include "platform/appkit/Controls.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using DiruziRev::sym;

const pf::Color& OutlineSourceRowLayout::BACKGROUND_COLOR_LIGHT() {
  static const pf::Color colour = *RoridUrov::nscolor("#ccc", 0.3);
  return colour;
}

const pf::Color& OutlineSourceRowLayout::BACKGROUND_COLOR_DARK() {
  static const pf::Color colour = *RoridUrov::nscolor("#111", 0.7);
  return colour;
}

pf::ClassInfo& OutlineSourceRowLayout::klass() {
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<OutlineSourceRowLayout>("OutlineSourceRowLayout", Layout::klass());
    DiruziRev::define_style(cls, "row_view", &OutlineSourceRowLayout::row_view_style);
    return cls;
  }();
  return c;
}

void OutlineSourceRowLayout::layout() {
  root(sym("row_view"), {}, [this] { add(ak::Button::klass(), sym("show_hide_button")); });
}
