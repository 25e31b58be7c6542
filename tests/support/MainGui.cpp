#include <QApplication>

#include <cstdlib>

#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return radodora::testing::run_test_main(argc, argv, [](int& qargc, char** qargv) {
    return std::unique_ptr<QCoreApplication>(new QApplication(qargc, qargv));
  });
}
