#pragma once
// The shared test main: the "test" build mode, a temporary HOME and XDG folders per fixture (set
// before the application object exists), the application facade, the linked libraries'
// registration, and an alert recorder so that no test opens a dialog.

#include <functional>
#include <memory>

class QCoreApplication;

namespace radodora::testing {
int run_test_main(int argc, char** argv,
                  const std::function<std::unique_ptr<QCoreApplication>(int&, char**)>& make_app);
}
