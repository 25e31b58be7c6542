/*
 * Builds the two controls of a source cell, places them by constraints against the cell, then
 * hands them to the cell itself. klass() ties each style method to an element name, so the names
 * used in layout() have to match the ones registered there.
 */
#include "macos/app/views/layouts/OutlineSourceCellLayout.h"

#include "libs/diruzirev/Constraint.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/views/OutlineSourceCellView.h"
#include "macos/app/views/OutlineSourceTextField.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/PopUpButton.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using DiruziRev::sym;

pf::ClassInfo& OutlineSourceCellLayout::klass() {
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    pf::ClassInfo& cls = DiruziRev::layout_class<OutlineSourceCellLayout>("OutlineSourceCellLayout",
                                                                          Layout::klass());
    DiruziRev::define_style(cls, "cell_view", &OutlineSourceCellLayout::cell_view_style);
    DiruziRev::define_style(cls, "textField", &OutlineSourceCellLayout::textField_style);
    DiruziRev::define_style(cls, "show_hide_button",
                            &OutlineSourceCellLayout::show_hide_button_style);
    return cls;
  }();
  return c;
}

void OutlineSourceCellLayout::layout() {
  root(sym("cell_view"), {}, [this] {
    add(OutlineSourceTextField::klass(), sym("textField"));
    add(ak::Button::klass(), sym("show_hide_button"));
  });
  // The hand-over has to follow root(), whose block adds the elements that get() looks up. When
  // the given root is no OutlineSourceCellView, the elements stay built and just the hand-over is
  // skipped.
  auto cell = preset_root().object_as<OutlineSourceCellView>();
  if (!cell) return;
  cell->set_text_field(get(sym("textField")).object_as<ak::TextField>());
  cell->set_show_hide_button(get(sym("show_hide_button")).object_as<ak::Button>());
}

void OutlineSourceCellLayout::textField_style() {
  if (auto field = target().object_as<ak::TextField>()) {
    field->set_line_break_mode(ak::LineBreakMode::TruncatingTail);
    field->set_bezeled(false);
    field->set_draws_background(true);
    field->set_background_color(RoridUrov::nscolor(pf::Symbol("black"), 0.0));
    field->set_system_font(14);
    field->set_editable(false);
    field->set_selectable(false);
  }
  constraints([this] {
    top().equals(sym("superview")).plus(15);
    left().equals(sym("superview")).plus(5);
    // The 50 points keep the name clear of the button, which covers the strip from 48 to 8 points
    // before the right edge. In a cell 200 wide the name runs from 5 to 150 and the button from
    // 152 to 192.
    right().equals(sym("superview")).minus(50);
    bottom().equals(sym("superview"));
  });
}

void OutlineSourceCellLayout::show_hide_button_style() {
  if (auto button = target().object_as<ak::Button>()) {
    // Without this AppKit would turn the autoresizing mask into constraints of its own, which can
    // conflict with the size and position stated below.
    button->set_translates_autoresizing_mask_into_constraints(false);
    button->set_background_color(RoridUrov::nscolor(pf::Symbol("black"), 0.0));
    button->set_bezel_style(static_cast<int>(ak::BezelStyle::ShadowlessSquare));
    button->set_bordered(false);
    button->set_system_font(11);
    button->set_title("Show");
    button->set_alignment(ak::TextAlignment::Right);
  }
  constraints([this] {
    bottom().equals(sym("superview")).minus(5);
    width(40);
    height(20);
    right().equals(sym("superview")).minus(8);
  });
}
