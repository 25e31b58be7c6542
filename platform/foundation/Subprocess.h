#pragma once
// Running a program with an argument list (never through a shell) and reading what it writes on
// its standard output. Its standard error is not captured: it reaches the process's own.

#include <string>
#include <vector>

namespace platform::foundation::Subprocess {

// Runs argv[0] (looked up in PATH) with the arguments as given, waits for it and answers its
// standard output. A program that cannot start, or fails, answers whatever it wrote (often
// nothing); nothing is thrown.
std::string capture_output(const std::vector<std::string>& argv);

}  // namespace platform::foundation::Subprocess
