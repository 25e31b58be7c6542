/*
 * Registers the layout class with its one style and builds a single root element, whose background
 * that style paints white.
 */
#include "macos/app/views/layouts/PreviewLayout.h"

using DiruziRev::sym;
namespace pf = platform::foundation;

pf::ClassInfo& PreviewLayout::klass() {
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& c = DiruziRev::layout_class<PreviewLayout>("PreviewLayout", Layout::klass());
    DiruziRev::define_style(c, "root", &PreviewLayout::root_style);
    return c;
  }();
  return c;
}

void PreviewLayout::layout() {
  root(sym("root"));
}

void PreviewLayout::root_style() {
  // If the system palette has no colour of this name, plain opaque white is used, so a background
  // is set either way.
  send("backgroundColor=", {pf::Value(std::make_shared<pf::ColorObject>(
                               pf::Color::system("whiteColor").value_or(pf::Color::white(1, 1))))});
}
