#pragma once
// What kind of thing a file is before the desktop is asked to open it. A page may link to any
// file on the computer; handing an executable, a script or a desktop entry to the desktop's
// opener could run it, so callers never open such a file.

#include <string>

namespace platform::web {

// True for a regular file that could run when opened: any execute permission bit set, or a type
// (by content and name) of executables, shared libraries, scripts, desktop entries and installers
// of applications.
bool is_runnable_file(const std::string& path);

}  // namespace platform::web
