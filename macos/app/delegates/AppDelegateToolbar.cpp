// The application delegate's toolbar part: the strip across the top of the main window with
// Back and Forward, the library toggle, the title of what is shown, and Cancel and Edit/Save,
// whose states follow the content area.
#include <memory>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/views/MainView.h"
#include "macos/app/views/MainWindow.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

constexpr double kStripHeight = 38;

std::shared_ptr<ak::Button> toolbar_button(const std::shared_ptr<ak::View>& strip,
                                           const std::string& title, const ak::Rect& frame,
                                           unsigned mask) {
  auto button = ak::Button::make(frame);
  button->set_title(title);
  button->set_autoresizing_mask(mask);
  strip->add_subview(button);
  return button;
}

}  // namespace

void AppDelegate::create_toolbar_items() {
  if (!main_window_) return;
  const double width = main_window_->content_size().width;
  // Its empty space moves the window.
  auto strip = MainView::make(ak::Rect(0, 0, width, kStripHeight));
  strip->set_autoresizing_mask(ak::kViewWidthSizable);
  toolbar_.strip = strip;
  toolbar_.back = toolbar_button(strip, "\xE2\x97\x80", ak::Rect(8, 5, 34, 28), ak::kViewMaxXMargin);
  toolbar_.forward =
      toolbar_button(strip, "\xE2\x96\xB6", ak::Rect(44, 5, 34, 28), ak::kViewMaxXMargin);
  toolbar_.sidebar = toolbar_button(strip, "Library", ak::Rect(86, 5, 70, 28), ak::kViewMaxXMargin);
  toolbar_.cancel =
      toolbar_button(strip, "Cancel", ak::Rect(width - 176, 5, 80, 28), ak::kViewMinXMargin);
  toolbar_.edit = toolbar_button(strip, "Edit", ak::Rect(width - 90, 5, 80, 28), ak::kViewMinXMargin);
  toolbar_.label = ak::TextField::make(ak::Rect(166, 10, width - 352, 20));
  toolbar_.label->set_editable(false);
  toolbar_.label->set_bordered(false);
  toolbar_.label->set_draws_background(false);
  toolbar_.label->set_autoresizing_mask(ak::kViewWidthSizable);
  strip->add_subview(toolbar_.label);

  auto colour_label = [this] {
    toolbar_.label->set_text_color(RoridUrov::nscolor(Preferences::is_dark_theme() ? "#ddd" : "#333"));
  };
  colour_label();
  App::notification_center().observe("PrefAppearanceChanged", pf::Value(),
                                     [colour_label](const pf::Notification&) { colour_label(); });

  toolbar_.back->set_action([this] { back_forward_clicked(0); });
  toolbar_.forward->set_action([this] { back_forward_clicked(1); });
  toolbar_.sidebar->set_action([this] {
    if (main_controller_) main_controller_->toggle_sidebar();
  });
  toolbar_.edit->set_action([this] {
    if (main_controller_) main_controller_->content_controller()->edit_or_save_menu();
  });
  toolbar_.cancel->set_action([this] {
    if (main_controller_) main_controller_->content_controller()->cancel_editing_menu();
  });
  update_toolbar_back_forward_btn(false, false);
  update_toolbar_edit_btn("disable");
  main_window_->set_toolbar_view(strip, kStripHeight);
}

void AppDelegate::back_forward_clicked(int segment) {
  if (!main_controller_) return;
  if (segment == 0)
    main_controller_->history_back_clicked(nullptr);
  else if (segment == 1)
    main_controller_->history_forward_clicked(nullptr);
}

void AppDelegate::update_toolbar_back_forward_btn(bool back, bool forward) {
  if (toolbar_.back) toolbar_.back->set_enabled(back);
  if (toolbar_.forward) toolbar_.forward->set_enabled(forward);
}

void AppDelegate::update_toolbar_edit_btn(const std::string& state, const pf::Value&) {
  if (!toolbar_.edit) return;
  auto& edit = *toolbar_.edit;
  auto& cancel = *toolbar_.cancel;
  if (state == "show_document") {
    edit.set_title("Edit");
    edit.set_enabled(true);
    edit.set_hidden(false);
    cancel.set_hidden(true);
  } else if (state == "start_editing") {
    edit.set_title("Save");
    edit.set_enabled(false);
    edit.set_hidden(false);
    cancel.set_hidden(false);
  } else if (state == "document_dirty") {
    edit.set_enabled(true);
  } else if (state == "document_clean") {
    edit.set_enabled(false);
  } else if (state == "stop_editing") {
  } else if (state == "disable") {
    edit.set_hidden(true);
    cancel.set_hidden(true);
  } else {
    pf::Log::nslog("update_toolbar_edit_btn: invalid state: " + state);
  }
}
