/*
 * Builds the Markdown pane around two checkboxes, each tied to one stored preference. Loading the
 * view creates the layout; the boxes are then looked up in it by name, given the stored state and
 * connected to their click methods. A click reads the new state back from its box, stores it and
 * posts the notification that makes pages render again.
 */
#include "macos/app/controllers/PreferencesMarkdownController.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/WeakAction.h"
#include "macos/app/views/layouts/PreferencesMarkdownLayout.h"
#include "platform/appkit/Controls.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {}  // namespace

// The title is looked up once, on the first call, and the static keeps the returned reference
// valid.
const std::string& PreferencesMarkdownController::TITLE() {
  static const std::string title = RoridUrov::_("Markdown");
  return title;
}

std::shared_ptr<ak::Image> PreferencesMarkdownController::toolbar_item_image() const {
  return SymbolImages::named_image("MarkdownTemplate");
}

void PreferencesMarkdownController::load_view() {
  layout_ = std::make_shared<PreferencesMarkdownLayout>();
  set_view(layout_->view().object_as<ak::View>());
  set_title(TITLE());
}

// Needs the layout that load_view made, since both boxes come out of it.
void PreferencesMarkdownController::view_did_load() {
  ViewController::view_did_load();
  mathjax_checkbox_ = layout_->get(sym("mathjax_checkbox")).object_as<ak::Button>();
  mathjax_checkbox_->set_state(Preferences::is_mathjax() ? ak::kOnState : ak::kOffState);
  mathjax_checkbox_->set_action(
      weak_action(*this, &PreferencesMarkdownController::mathjax_clicked));
  kelbor_checkbox_ = layout_->get(sym("kelbor_checkbox")).object_as<ak::Button>();
  kelbor_checkbox_->set_state(Preferences::is_markdown_kelbor() ? ak::kOnState : ak::kOffState);
  kelbor_checkbox_->set_action(weak_action(*this, &PreferencesMarkdownController::kelbor_clicked));
}

void PreferencesMarkdownController::mathjax_clicked() {
  // Stored before the post, so that a page rendering in response reads the new value.
  Preferences::set_mathjax(pf::Value(mathjax_checkbox_->state() == ak::kOnState));
  App::notification_center().post("RefreshHtmlViews");
}

void PreferencesMarkdownController::kelbor_clicked() {
  Preferences::set_markdown_kelbor(pf::Value(kelbor_checkbox_->state() == ak::kOnState));
  App::notification_center().post("RefreshHtmlViews");
}
