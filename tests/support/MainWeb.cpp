// The test main of web views: the web layer's schemes are registered before the application
// object, which runs on the display of the run (Xvfb under scripts/test.sh) and offscreen when
// there is none, offscreen always (OFFSCREEN), or on an X server of its own (PRIVATE_DISPLAY).
#include <QApplication>

#include <cstdlib>
#include <memory>

#include "platform/web/Schemes.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
#if defined(RADODORA_TEST_PRIVATE_DISPLAY)
  // Tests of what passes between X clients (the clipboard and its owners): an X server of the
  // process's own, where no other test takes the clipboard or the keyboard focus.
#if defined(__SANITIZE_ADDRESS__)
  // Not in the sanitizer build: on X the web engine draws through the GL driver, which is unloaded
  // before the leak check runs, so what it keeps cannot be named or suppressed (that run keeps
  // every web view offscreen).
  radodora::testing::stay_offscreen("the sanitizer build keeps web views off X displays");
#else
  radodora::testing::use_private_display(argc, argv);
#endif
#elif defined(RADODORA_TEST_OFFSCREEN)
  // Tests that press keys: on a display server shared by parallel tests the keyboard focus would
  // go to whichever window was activated last.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
#else
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  platform::web::register_schemes();
  return radodora::testing::run_test_main(argc, argv, [](int& qargc, char** qargv) {
    auto app = std::make_unique<QApplication>(qargc, qargv);
    // As the application's own main: a window that closes never ends the event loop of whatever
    // waits in it (a later test's, in a process that runs several).
    QApplication::setQuitOnLastWindowClosed(false);
    return std::unique_ptr<QCoreApplication>(std::move(app));
  });
}
