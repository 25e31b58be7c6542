/*
 * Fills a row cell handed in from outside with an icon, a name field and a pop-up button. layout()
 * adds the three as children of the preset root and then gives them to the cell's own properties,
 * so that other code can reach them without the layout. The styles place the children relative to
 * one another: the icon takes its height from the field, and the button gets the width the field
 * leaves over.
 */
#include "macos/app/views/layouts/OutlineDataCellLayout.h"

#include "libs/diruzirev/Constraint.h"

#include "macos/app/views/OutlineDataCellView.h"
#include "macos/app/views/OutlineRowTextField.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/PopUpButton.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using DiruziRev::sym;

pf::ClassInfo& OutlineDataCellLayout::klass() {
  // Styles are registered once, under the names that layout() gives the three children.
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<OutlineDataCellLayout>("OutlineDataCellLayout", Layout::klass());
    DiruziRev::define_style(cls, "imageView", &OutlineDataCellLayout::imageView_style);
    DiruziRev::define_style(cls, "textField", &OutlineDataCellLayout::textField_style);
    DiruziRev::define_style(cls, "aliasBtn", &OutlineDataCellLayout::aliasBtn_style);
    return cls;
  }();
  return c;
}

void OutlineDataCellLayout::layout() {
  root(sym("cell_view"), {}, [this] {
    add(ak::ImageView::klass(), sym("imageView"));
    add(OutlineRowTextField::klass(), sym("textField"));
    add(ak::PopUpButton::klass(), sym("aliasBtn"));
  });
  auto cell = preset_root().object_as<OutlineDataCellView>();
  // With a root of another class the children are still built, but there are no properties to hand
  // them to.
  if (!cell) return;
  cell->set_text_field(get(sym("textField")).object_as<ak::TextField>());
  cell->set_image_view(get(sym("imageView")).object_as<ak::ImageView>());
  cell->set_alias_btn(get(sym("aliasBtn")).object_as<ak::PopUpButton>());
}

void OutlineDataCellLayout::imageView_style() {
  constraints([this] {
    // Top and bottom come from the name field, so the icon is as high as the text and stays level
    // with it.
    top().equals(sym("textField"), sym("top"));
    bottom().equals(sym("textField"), sym("bottom"));
    left().equals(sym("superview"));
    // Measured from the cell's left edge, which fixes the width at 20 points.
    right().equals(sym("superview"), sym("left")).plus(IMAGE_WIDTH);
  });
}

void OutlineDataCellLayout::textField_style() {
  // A name too long for the field is cut at its end with an ellipsis.
  send("lineBreakMode=", {static_cast<int64_t>(ak::LineBreakMode::TruncatingTail)});
  send("bezeled=", {false});
  send("drawsBackground=", {false});
  // The system font at its standard size.
  if (auto field = target().object_as<ak::TextField>()) field->set_system_font(0);
  constraints([this] {
    // The field starts at 20 + 4 = 24. Being centred, it ends 24 before the right edge: in a cell
    // 200 wide it spans 24 to 176, and the button gets 176 to 200.
    left().equals(sym("imageView"), sym("right")).plus(SPACING_BETWEEN);
    right().equals(sym("aliasBtn"), sym("left"));
    center().equals(sym("superview"));
  });
}

void OutlineDataCellLayout::aliasBtn_style() {
  send("bezelStyle=", {static_cast<int64_t>(ak::BezelStyle::Recessed)});
  // Makes the button a pop-up, which shows the chosen item, and not a pull-down with a fixed
  // title.
  send("pullsDown=", {false});
  send("bordered=", {false});
  send("preferredEdge=", {static_cast<int64_t>(ak::RectEdge::MaxX)});
  // The arrow is a setting of the button's cell, so the message goes to the cell and not to the
  // button.
  send("cell").as_object()->send("setArrowPosition:",
                                 {static_cast<int64_t>(ak::PopUpArrowPosition::NoArrow)});
  // No left edge is given here; the name field's right edge is tied to it and so determines the
  // width.
  constraints([this] {
    top().equals(sym("superview"));
    right().equals(sym("superview"));
    bottom().equals(sym("superview"));
  });
}
