#pragma once
// The General pane of the preferences window: six rows, each a right-aligned label ending on the
// label column, RIGHT_ALIGN_AT points from the left edge or further right where the widest label
// needs it to keep MARGIN on its left, and its controls SPACE_BETWEEN_LABEL_CONTROL to the right of
// it: the behaviours (two checkboxes), the display and the editor theme (pop-up, reveal
// and duplicate buttons), the editor font (button and example), the editor maximum width (field
// and stepper) and the media access folder (pop-up and a two-line note). The first row starts 25
// points below the top; the root ends MARGIN below the note and MARGIN right of the second
// checkbox, whatever else reaches further. It sets no values, targets or menu items: the
// controller does.

#include "libs/diruzirev/Layout.h"
#include "macos/app/views/layouts/PreferencesPaneLayout.h"

class PreferencesGeneralLayout : public DiruziRev::Layout, public PreferencesPaneMetrics {
 public:
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

 protected:
  void layout() override;

 private:
  void root_style();
  void behaviors_label_style();
  void miniview_scroll_checkbox_style();
  void sparks_append_top_checkbox_style();
  void html_theme_label_style();
  void html_theme_menu_style();
  void html_theme_button_style();
  void html_theme_duplicate_button_style();
  void editor_theme_label_style();
  void editor_theme_menu_style();
  void editor_theme_button_style();
  void editor_theme_duplicate_button_style();
  void editor_max_width_label_style();
  void editor_max_width_field_style();
  void editor_max_width_stepper_style();
  void media_access_label_style();
  void media_access_menu_style();
  void media_access_extra_style();
  void font_panel_label_style();
  void font_panel_example_label_style();
  void font_panel_button_style();

  // A row label: the text in the system font, right-aligned, its right edge on the label column
  // and its top below `above`'s bottom (none: 25 below the root's top).
  void row_label(const std::string& text, const char* above);
  void reveal_button(const std::string& tool_tip, const char* menu);
  void duplicate_button(const char* reveal);
};
