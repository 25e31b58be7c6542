/*
 * Provides the settings and constraints the preference panes apply to their elements. Each
 * function works on the layout's current element, so a pane calls checkbox or row_label from that
 * element's style method, and in_label_column inside its constraints block.
 */
#include "macos/app/views/layouts/PreferencesPaneLayout.h"

#include "libs/diruzirev/Constraint.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

namespace PreferencesPaneStyle {

pf::Value system_font(double size) {
  // The font object is upcast to the common Object base, the form in which it is put into a Value.
  return pf::Value(std::static_pointer_cast<pf::Object>(
      std::make_shared<ak::FontObject>(ak::SystemFont::regular(size))));
}

void checkbox(DiruziRev::Layout& layout, const std::string& title) {
  layout.send("translatesAutoresizingMaskIntoConstraints", {false});
  layout.send("setButtonType:", {static_cast<int64_t>(ak::Button::Type::Switch)});
  layout.send("font", {system_font(0)});
  layout.send("title", {title});
}

void row_label(DiruziRev::Layout& layout, const std::string& text) {
  layout.send("translatesAutoresizingMaskIntoConstraints", {false});
  layout.send("stringValue", {text});
  layout.send("font", {system_font(0)});
  layout.send("alignment", {static_cast<int64_t>(ak::TextAlignment::Right)});
}

void in_label_column(DiruziRev::Layout& layout, const char* column) {
  using DiruziRev::sym;
  using M = PreferencesPaneMetrics;
  // This bound can push the column right: text 140 points wide ends at 160 at least (20 + 140), so
  // the weaker wish for 150 below gives way.
  layout.left().gte(sym("superview")).plus(M::MARGIN);
  if (column) {
    layout.right().equals(sym(column), sym("right"));
    return;
  }
  layout.right().gte(sym("superview"), sym("left")).plus(M::RIGHT_ALIGN_AT);
  // Below the labels' own sizes: a label is never cut to keep the column where it is.
  layout.right()
      .equals(sym("superview"), sym("left"))
      .plus(M::RIGHT_ALIGN_AT)
      .priority(sym("low"));
}

}  // namespace PreferencesPaneStyle
