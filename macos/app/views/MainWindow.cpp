#include "macos/app/views/MainWindow.h"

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
  window->set_movable_by_window_background(true);
  window->set_title(
      pf::Bundle::main().info_dictionary().get("CFBundleName").text().value_or(""));
  window->set_title_style();
  return window;
}

void MainWindow::set_title_style() {}
