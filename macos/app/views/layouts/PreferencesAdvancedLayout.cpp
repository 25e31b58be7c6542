/*
 * Builds the Advanced pane as one vertical chain of constraints, from the first checkbox down to
 * the software-update row, and sizes the root from its contents. The label of that last row also
 * fixes the column from which the checkboxes start, so it takes part in the layout even when it is
 * not visible. One test, update_checker_enabled(), decides both whether the update row is hidden
 * and which element the root's bottom follows.
 */
#include "macos/app/views/layouts/PreferencesAdvancedLayout.h"

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "libs/diruzirev/Constraint.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/views/HyperlinkTextField.h"
#include "macos/app/views/NSLabel.h"
#include "macos/app/views/layouts/PreferencesMarkdownLayout.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/View.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

using PreferencesPaneStyle::system_font;

// With no app delegate the answer is false, so the pane is then laid out as in a build without an
// update checker.
bool update_checker_enabled() {
  auto* delegate = App::delegate();
  return delegate && delegate->is_enable_update_checker();
}

}  // namespace

pf::ClassInfo& PreferencesAdvancedLayout::klass() {
  using L = PreferencesAdvancedLayout;
  static pf::ClassInfo& c = []() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        DiruziRev::layout_class<L>("PreferencesAdvancedLayout", DiruziRev::Layout::klass());
    // The strings tie each style to the element of the same name in layout(), and the constraints
    // refer to elements by these names too. A rename has to be made in all of these places.
    DiruziRev::define_style(cls, "root", &L::root_style);
    DiruziRev::define_style(cls, "compact_title_sidebar_checkbox",
                            &L::compact_title_sidebar_checkbox_style);
    DiruziRev::define_style(cls, "compact_title_sidebar_extra",
                            &L::compact_title_sidebar_extra_style);
    DiruziRev::define_style(cls, "anonymous_system_profile_checkbox",
                            &L::anonymous_system_profile_checkbox_style);
    DiruziRev::define_style(cls, "anonymous_system_profile_extra",
                            &L::anonymous_system_profile_extra_style);
    DiruziRev::define_style(cls, "software_update_label", &L::software_update_label_style);
    DiruziRev::define_style(cls, "automatic_updates_checkbox",
                            &L::automatic_updates_checkbox_style);
    return cls;
  }();
  return c;
}

std::string PreferencesAdvancedLayout::lowest_control() const {
  // This uses the same test as the hiding of the update row. If the two disagreed, the root would
  // either keep an empty strip for a hidden row or end above a visible one.
  return update_checker_enabled() ? "automatic_updates_checkbox" : "anonymous_system_profile_extra";
}

pf::AttributedString PreferencesAdvancedLayout::privacy_text(const std::string& address) {
  // The pieces are joined as they are, so the spaces around the link belong to the first and last
  // piece. The 10 is the font size for the whole sentence, link included, the same size as the
  // note under the first checkbox.
  return linked_sentence(
      "Send crash reports and anonymous usage information to the developer to help improve the "
      "application. View our ",
      "Privacy Policy", " for more information. (Takes effect after restarting app)", address, 10);
}

void PreferencesAdvancedLayout::layout() {
  root(sym("root"), {}, [this] {
    add(ak::Button::klass(), sym("compact_title_sidebar_checkbox"));
    add(NSLabel::klass(), sym("compact_title_sidebar_extra"));
    add(ak::Button::klass(), sym("anonymous_system_profile_checkbox"));
    add(HyperlinkTextField::klass(), sym("anonymous_system_profile_extra"));
    add(NSLabel::klass(), sym("software_update_label"));
    add(ak::Button::klass(), sym("automatic_updates_checkbox"));
  });
}

void PreferencesAdvancedLayout::root_style() {
  send("autoresizingMask",
       {pf::Value(static_cast<int64_t>(ak::kViewWidthSizable | ak::kViewHeightSizable))});
  constraints([this] {
    // The root takes its height and width from its contents: the privacy sentence fixes the right
    // edge in every case, while the element that fixes the bottom depends on the update checker.
    bottom().equals(sym(lowest_control()), sym("bottom")).plus(MARGIN);
    right().equals(sym(widest_control()), sym("right")).plus(MARGIN);
  });
}

void PreferencesAdvancedLayout::compact_title_sidebar_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Use compact title and sidebar");
  constraints([this] {
    top().equals(sym("superview")).plus(25);
    // The column comes from a label at the bottom of the pane, which layout() adds later than this
    // checkbox. Removing that label would leave the checkboxes without a left edge.
    left().equals(sym("software_update_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
  send("enabled", {Categories::is_appkit("11.0")});
}

void PreferencesAdvancedLayout::compact_title_sidebar_extra_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  send("font", {system_font(10)});
  // The text follows the same version test as the enabled state of the checkbox and of this note,
  // so the greyed-out pair comes with the reason for it.
  send("stringValue", {Categories::is_appkit("11.0") ? "Must restart application to see changes"
                                                     : "Requires a newer version of the system"});
  constraints([this] {
    top().equals(sym("compact_title_sidebar_checkbox"), sym("bottom")).plus(5);
    left().equals(sym("compact_title_sidebar_checkbox"), sym("left"));
  });
  send("enabled", {Categories::is_appkit("11.0")});
}

void PreferencesAdvancedLayout::anonymous_system_profile_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Send crash reports and statistics");
  constraints([this] {
    top()
        .equals(sym("compact_title_sidebar_extra"), sym("bottom"))
        .plus(VERTICAL_SPACE_BETWEEN_ITEMS);
    left().equals(sym("software_update_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
}

void PreferencesAdvancedLayout::anonymous_system_profile_extra_style() {
  send("translatesAutoresizingMaskIntoConstraints", {false});
  // The sentence is wrapped in an object because send() takes its arguments as Values.
  send("attributedStringValue",
       {pf::Value(std::static_pointer_cast<pf::Object>(std::make_shared<pf::AttributedStringObject>(
           privacy_text(AppDelegate::privacy_policy_url()))))});
  constraints([this] {
    top().equals(sym("anonymous_system_profile_checkbox"), sym("bottom")).plus(5);
    left().equals(sym("anonymous_system_profile_checkbox"), sym("left"));
    // Both edges are measured from the checkbox's left edge, which makes the sentence exactly
    // MAX_WIDTH wide however long the text is. With the left edge at 170 the right one is at 520,
    // and the root ends MARGIN beyond that.
    right().equals(sym("anonymous_system_profile_checkbox"), sym("left")).plus(MAX_WIDTH);
  });
}

void PreferencesAdvancedLayout::software_update_label_style() {
  PreferencesPaneStyle::row_label(*this, "Software Updates:");
  constraints([this] {
    top()
        .equals(sym("anonymous_system_profile_extra"), sym("bottom"))
        .plus(VERTICAL_SPACE_BETWEEN_ITEMS);
    PreferencesPaneStyle::in_label_column(*this);
  });
  // A hidden view still takes part in Auto Layout, so the label keeps holding the column for the
  // checkboxes above. Leaving it out of layout() instead would break their constraints.
  if (!update_checker_enabled()) send("hidden", {true});
}

void PreferencesAdvancedLayout::automatic_updates_checkbox_style() {
  PreferencesPaneStyle::checkbox(*this, "Automatically check for updates");
  constraints([this] {
    // The checkbox shares the label's bottom edge, so the label alone decides how far down this
    // row lies. The row is hidden as a pair, each half by its own call.
    bottom().equals(sym("software_update_label"), sym("bottom"));
    left().equals(sym("software_update_label"), sym("right")).plus(SPACE_BETWEEN_LABEL_CONTROL);
  });
  if (!update_checker_enabled()) send("hidden", {true});
}
