#pragma once
// What the three preference pane layouts share: their spacing in points, the system font as a
// value for a control's font, and the settings of their checkboxes and row labels.

#include <string>

#include "libs/diruzirev/Layout.h"

struct PreferencesPaneMetrics {
  static constexpr int VERTICAL_SPACE_BETWEEN_ITEMS = 15;
  static constexpr int VERTICAL_SPACE_BETWEEN_RELATED_ITEMS = 10;
  static constexpr int HORIZONTAL_SPACE_BETWEEN_RELATED_ITEMS = 5;
  static constexpr int RIGHT_ALIGN_AT = 150;
  static constexpr int SPACE_BETWEEN_LABEL_CONTROL = 10;
  static constexpr int MARGIN = 20;
};

namespace PreferencesPaneStyle {

// The system font at the size (0: its standard size), as a font value.
platform::foundation::Value system_font(double size);
// The layout's current element becomes a checkbox with the title, in the system font, placed
// by constraints.
void checkbox(DiruziRev::Layout& layout, const std::string& title);
// The layout's current element becomes a right-aligned label with the text, in the system font,
// placed by constraints.
void row_label(DiruziRev::Layout& layout, const std::string& text);
// Inside a row label's constraints block: the label stands in the pane's label column, whose
// labels share one right edge, RIGHT_ALIGN_AT from the root's left edge, or further right where a
// label's text would otherwise come closer than MARGIN to that edge (a longer word, a larger
// system font): the column then moves right, and the controls hung from its labels with it.
// `column`: the id of the column's first label; none for that label itself.
void in_label_column(DiruziRev::Layout& layout, const char* column = nullptr);

}  // namespace PreferencesPaneStyle
