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

}  // namespace PreferencesPaneStyle
