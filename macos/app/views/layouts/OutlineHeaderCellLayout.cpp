/*
 * Fills a preset group-row cell with a single name field. layout() adds the field under the name
 * "textField", the style registered for that name makes it look like a plain label, and the cell
 * then receives it as its text field.
 */
#include "macos/app/views/layouts/OutlineHeaderCellLayout.h"

#include "libs/diruzirev/Constraint.h"

#include "macos/app/views/OutlineHeaderCellView.h"
#include "macos/app/views/OutlineHeaderTextField.h"
#include "platform/appkit/Controls.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using DiruziRev::sym;

pf::ClassInfo& OutlineHeaderCellLayout::klass() {
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    // The names given here have to match those used in layout(), since a style finds its element
    // by name.
    pf::ClassInfo& cls = DiruziRev::layout_class<OutlineHeaderCellLayout>(
        "OutlineHeaderCellLayout", Layout::klass());
    DiruziRev::define_style(cls, "cell_view", &OutlineHeaderCellLayout::cell_view_style);
    DiruziRev::define_style(cls, "textField", &OutlineHeaderCellLayout::textField_style);
    return cls;
  }();
  return c;
}

void OutlineHeaderCellLayout::layout() {
  root(sym("cell_view"), {}, [this] { add(OutlineHeaderTextField::klass(), sym("textField")); });
  // The field is handed over after root() has built it; a root of another class is left as it is.
  if (auto cell = preset_root().object_as<OutlineHeaderCellView>())
    cell->set_text_field(get(sym("textField")).object_as<ak::TextField>());
}

void OutlineHeaderCellLayout::textField_style() {
  // Long names are cut at the end, and without bezel and background the row shows through behind
  // the text.
  send("lineBreakMode=", {static_cast<int64_t>(ak::LineBreakMode::TruncatingTail)});
  send("bezeled=", {false});
  send("drawsBackground=", {false});
  // Pinning all four edges makes the field fill the cell.
  constraints([this] {
    top().equals(sym("superview"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
    bottom().equals(sym("superview"));
  });
}
