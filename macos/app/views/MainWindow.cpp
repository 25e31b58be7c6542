/*
 * Builds the main window in a fixed sequence of settings and wraps it in a controller. The window
 * must be initialised with its rectangle and style first, since the later calls read or add to
 * that state.
 */
#include "macos/app/views/MainWindow.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/controllers/MainController.h"
#include "platform/foundation/Bundle.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

ak::Rect MainWindow::DEFAULT_WINDOW_RECT() {
  return ak::Rect(240, 180, MainController::DEFAULT_WIDTH, MainController::DEFAULT_HEIGHT);
}

std::shared_ptr<MainWindow> MainWindow::create_main_window() {
  auto window = std::make_shared<MainWindow>();
  window->init_with_content_rect(DEFAULT_WINDOW_RECT(), WINDOW_STYLE);
  // Joining the flag to the current mask keeps the standard style bits; setting it alone would
  // drop them.
  window->set_style_mask(window->style_mask() | ak::kWindowStyleFullSizeContentView);
  window->set_movable_by_window_background(true);
  window->set_collection_behavior(ak::kWindowCollectionBehaviorFullScreenPrimary);
  // A bundle without a name gives an empty title.
  window->set_title(pf::Bundle::main().info_dictionary().get("CFBundleName").text().value_or(""));
  window->set_title_style();
  return window;
}

void MainWindow::set_title_style() {
  set_toolbar_style(Preferences::is_compact_title_sidebar() ? ak::kWindowToolbarStyleUnifiedCompact
                                                            : ak::kWindowToolbarStyleUnified);
}

unsigned MainWindow::will_use_full_screen_presentation_options(unsigned proposed) {
  // The OR keeps each option already proposed and adds one.
  return proposed | ak::kPresentationAutoHideToolbar;
}

std::shared_ptr<WindowController> WindowController::make(
    const std::shared_ptr<MainWindow>& window) {
  auto controller = std::make_shared<WindowController>();
  controller->set_window(window);
  return controller;
}
