/*
 * Runs the tests under a QCoreApplication that the lambda builds for run_test_main.
 */
#include <QCoreApplication>

#include "tests/support/TestMain.h"

int main(int argc, char** argv) {
  return radodora::testing::run_test_main(argc, argv, [](int& qargc, char** qargv) {
    return std::make_unique<QCoreApplication>(qargc, qargv);
  });
}
