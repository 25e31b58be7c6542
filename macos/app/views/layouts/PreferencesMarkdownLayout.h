#pragma once
// The Markdown pane of the preferences window: the row label "Markdown features:" ending
// RIGHT_ALIGN_AT points from the left edge (further right where its text needs it to keep MARGIN
// on its left), the MathJax and the extended Markdown checkboxes SPACE_BETWEEN_LABEL_CONTROL to the
// right of it, at 160, and under them a MAX_WIDTH wide note in the 10-point system font whose link leads to the
// page on the extended syntax (the bundle's "RadodoraMarkdownSyntaxURL"). The root ends MARGIN
// below and MARGIN right of the note.

#include <string>

#include "libs/diruzirev/Layout.h"
#include "macos/app/views/layouts/PreferencesPaneLayout.h"
#include "platform/foundation/AttributedString.h"

class PreferencesMarkdownLayout : public DiruziRev::Layout, public PreferencesPaneMetrics {
 public:
  static constexpr int MAX_WIDTH = 350;

  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // The elements the root's margins are measured from.
  std::string lowest_control() const { return "kelbor_extra"; }
  std::string widest_control() const { return "kelbor_extra"; }

  // The page on the extended syntax: the bundle's setting.
  static std::string markdown_syntax_url();
  // The note under the second checkbox, its link to the address (plain words when the address
  // forms no URL), all of it in the 10-point system font.
  static platform::foundation::AttributedString kelbor_extra_text(const std::string& address);

 protected:
  void layout() override;

 private:
  void root_style();
  void markdown_features_label_style();
  void mathjax_checkbox_style();
  void kelbor_checkbox_style();
  void kelbor_extra_style();
};

// A sentence in three runs whose middle one links to the address (when it forms a URL), all in
// the system font of the size: what the explanatory notes of the preference panes show.
platform::foundation::AttributedString linked_sentence(const std::string& before,
                                                       const std::string& link_text,
                                                       const std::string& after,
                                                       const std::string& address, double size);
