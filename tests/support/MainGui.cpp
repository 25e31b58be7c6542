#include <QApplication>

#include <cstdlib>
#include <memory>

#include "tests/support/PrivateDisplay.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
#ifdef RADODORA_TEST_PRIVATE_DISPLAY
  // Tests of what passes between X clients: an X server of the process's own.
  radodora::testing::use_private_display(argc, argv);
#else
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  return radodora::testing::run_test_main(argc, argv, [](int& qargc, char** qargv) {
    auto app = std::make_unique<QApplication>(qargc, qargv);
    // As the application's own main: a window that closes never ends the event loop of whatever
    // waits in it (a later test's, in a process that runs several).
    QApplication::setQuitOnLastWindowClosed(false);
    return std::unique_ptr<QCoreApplication>(std::move(app));
  });
}
