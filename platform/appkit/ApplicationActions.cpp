#include "platform/appkit/ApplicationActions.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QWidget>

#include "platform/appkit/Actions.h"
#include "platform/appkit/PrintSetup.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PrintInfo.h"

namespace platform::appkit {

namespace {

ApplicationActions::PageSetupRunner& page_setup_runner() {
  static ApplicationActions::PageSetupRunner runner;
  return runner;
}

// Our visible windows, front to back as the desktop stacks them is not known here: in the order
// Qt lists them, the active one last so that it ends on top.
std::vector<QWidget*> our_windows(bool visible_only) {
  std::vector<QWidget*> windows;
  QWidget* active = QApplication::activeWindow();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!Window::window_for_widget(top) || (visible_only && !top->isVisible())) continue;
    if (top != active) windows.push_back(top);
  }
  if (active && Window::window_for_widget(active) && (!visible_only || active->isVisible()))
    windows.push_back(active);
  return windows;
}

}  // namespace

bool ApplicationActions::responds_to_action(const std::string& action) const {
  return action == actions::kOrderFrontStandardAboutPanel || action == actions::kHide ||
         action == actions::kTerminate || action == actions::kRunPageLayout ||
         action == actions::kArrangeInFront;
}

bool ApplicationActions::validate_user_interface_item(UserInterfaceItem& item) {
  const std::string& action = item.action();
  if (action == actions::kHide || action == actions::kArrangeInFront)
    return !our_windows(true).empty();
  return true;
}

void ApplicationActions::perform_action(const std::string& action, UserInterfaceItem&) {
  if (action == actions::kOrderFrontStandardAboutPanel) {
    pf::AlertRequest about;
    about.message = about_message();
    about.informative = about_informative();
    pf::Alerts::run(about);
  } else if (action == actions::kHide) {
    for (QWidget* w : our_windows(true))
      w->showMinimized();
  } else if (action == actions::kTerminate) {
    if (auto* app = pf::Application::shared())
      app->terminate();
    else
      QApplication::quit();
  } else if (action == actions::kRunPageLayout) {
    run_page_layout();
  } else if (action == actions::kArrangeInFront) {
    for (QWidget* w : our_windows(true)) {
      if (w->isMinimized()) w->showNormal();
      w->raise();
    }
    if (QWidget* active = QApplication::activeWindow()) active->activateWindow();
  }
}

std::string ApplicationActions::about_message() {
  const auto& bundle = pf::Bundle::main();
  if (auto name = bundle.info_string("CFBundleDisplayName")) return *name;
  return bundle.info_string("CFBundleName").value_or("");
}

std::string ApplicationActions::about_informative() {
  const auto& bundle = pf::Bundle::main();
  std::string text = "Version " + bundle.info_string("CFBundleShortVersionString").value_or("");
  if (auto build = bundle.info_string("CFBundleVersion"); build && !build->empty())
    text += " (" + *build + ")";
  return text;
}

void ApplicationActions::run_page_layout() {
  auto info = pf::PrintInfo::shared();
  QPrinter printer;
  set_up_printer(printer, info->settings());
  QPageSetupDialog dialog(&printer, QApplication::activeWindow());
  const bool accepted =
      page_setup_runner() ? page_setup_runner()(dialog) : dialog.exec() == QDialog::Accepted;
  if (!accepted) return;
  // Cancel changes nothing; an accepted layout becomes the shared print information's.
  read_page_layout(printer.pageLayout(), info->settings());
}

void ApplicationActions::set_page_setup_runner_for_testing(PageSetupRunner runner) {
  page_setup_runner() = std::move(runner);
}

}  // namespace platform::appkit
