/*
 * Shows three stored settings as check boxes and writes a box's new state back to Preferences when
 * it is clicked. load_view builds the layout that view_did_load then searches for the boxes, so
 * the two have to run in that order. The update box is fetched only when the application delegate
 * reports an update checker, and its click handler tests for that again.
 */
#include "macos/app/controllers/PreferencesAdvancedController.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/WeakAction.h"
#include "macos/app/views/layouts/PreferencesAdvancedLayout.h"
#include "platform/appkit/Controls.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

// Without an application delegate the answer is false, the same as for a delegate that has no
// checker.
bool update_checker_enabled() {
  auto* delegate = App::delegate();
  return delegate && delegate->is_enable_update_checker();
}

}  // namespace

// Translated on the first call and kept, so the returned reference stays valid for the rest of the
// run.
const std::string& PreferencesAdvancedController::TITLE() {
  static const std::string title = RoridUrov::_("Advanced");
  return title;
}

std::shared_ptr<ak::Image> PreferencesAdvancedController::toolbar_item_image() const {
  return SymbolImages::symbol_image("pref_advanced");
}

void PreferencesAdvancedController::load_view() {
  layout_ = std::make_shared<PreferencesAdvancedLayout>();
  set_view(layout_->view().object_as<ak::View>());
  // PreferencesController copies this title to the window when the tab is selected.
  set_title(TITLE());
}

void PreferencesAdvancedController::view_did_load() {
  ViewController::view_did_load();
  anonymous_system_profile_checkbox_ =
      layout_->get(sym("anonymous_system_profile_checkbox")).object_as<ak::Button>();
  anonymous_system_profile_checkbox_->set_state(
      Preferences::is_anonymous_system_profile() ? ak::kOnState : ak::kOffState);
  anonymous_system_profile_checkbox_->set_action(
      weak_action(*this, &PreferencesAdvancedController::anonymous_system_profile_clicked));
  compact_title_sidebar_checkbox_ =
      layout_->get(sym("compact_title_sidebar_checkbox")).object_as<ak::Button>();
  compact_title_sidebar_checkbox_->set_state(
      Preferences::is_compact_title_sidebar() ? ak::kOnState : ak::kOffState);
  compact_title_sidebar_checkbox_->set_action(
      weak_action(*this, &PreferencesAdvancedController::compact_title_sidebar_clicked));
  // This has to stay the last block: without a checker the function ends here, and anything wired
  // below would be skipped as well.
  if (!update_checker_enabled()) return;
  automatic_updates_checkbox_ =
      layout_->get(sym("automatic_updates_checkbox")).object_as<ak::Button>();
  automatic_updates_checkbox_->set_state(Preferences::is_automatic_updates() ? ak::kOnState
                                                                             : ak::kOffState);
  automatic_updates_checkbox_->set_action(
      weak_action(*this, &PreferencesAdvancedController::automatic_updates_clicked));
}

void PreferencesAdvancedController::compact_title_sidebar_clicked() {
  Preferences::set_compact_title_sidebar(
      pf::Value(compact_title_sidebar_checkbox_->state() == ak::kOnState));
}

void PreferencesAdvancedController::anonymous_system_profile_clicked() {
  Preferences::set_anonymous_system_profile(
      pf::Value(anonymous_system_profile_checkbox_->state() == ak::kOnState));
  // The box is set from the setting as read back, so it cannot go on showing a state that was not
  // stored.
  anonymous_system_profile_checkbox_->set_state(
      Preferences::is_anonymous_system_profile() ? ak::kOnState : ak::kOffState);
}

void PreferencesAdvancedController::automatic_updates_clicked() {
  // The pointer is null when view_did_load found no checker, so it is tested before the state is
  // read.
  if (!update_checker_enabled() || !automatic_updates_checkbox_) return;
  Preferences::set_automatic_updates(
      pf::Value(automatic_updates_checkbox_->state() == ak::kOnState));
}
