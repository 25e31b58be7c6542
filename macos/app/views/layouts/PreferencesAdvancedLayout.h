#pragma once
// The Advanced pane of the preferences window: the compact title and sidebar checkbox with its
// note, the crash reports checkbox with the privacy sentence (MAX_WIDTH wide, its "Privacy
// Policy" linked when the build has a privacy-policy address), and the software-update row,
// made in every build and hidden when the build has no update checker. Checkboxes and notes
// start SPACE_BETWEEN_LABEL_CONTROL right of the software-update label's column, at 160; the root ends MARGIN below the lowest visible row and MARGIN right of the
// privacy sentence.

#include <string>

#include "libs/diruzirev/Layout.h"
#include "macos/app/views/layouts/PreferencesPaneLayout.h"
#include "platform/foundation/AttributedString.h"

class PreferencesAdvancedLayout : public DiruziRev::Layout, public PreferencesPaneMetrics {
 public:
  static constexpr int MAX_WIDTH = 350;

  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // The element the root's bottom margin is measured from: the update checkbox when the build
  // has an update checker, else the privacy sentence.
  std::string lowest_control() const;
  std::string widest_control() const { return "anonymous_system_profile_extra"; }

  // The privacy sentence, linked to the address (plain words when it is empty or forms no URL).
  static platform::foundation::AttributedString privacy_text(const std::string& address);

 protected:
  void layout() override;

 private:
  void root_style();
  void compact_title_sidebar_checkbox_style();
  void compact_title_sidebar_extra_style();
  void anonymous_system_profile_checkbox_style();
  void anonymous_system_profile_extra_style();
  void software_update_label_style();
  void automatic_updates_checkbox_style();
};
