#pragma once
// An X server of the test's own (Xvfb), for tests of what passes between X clients: the clipboard
// and its owners above all. On the run's shared display every test process may take the clipboard
// at any moment; on a display of its own nobody else does.

#include <string>

namespace radodora::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb on the first free display number with one screen of the given size and depth, and
  // waits until it takes connections.
  explicit PrivateDisplay(const std::string& screen = "1280x800x24");
  // Ends the server.
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // The display's name (":N"); empty when the server could not start (`error` says why).
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  int pid_ = -1;
  std::string name_;
  std::string error_;
};

// Called by the mains of the test executables that run on a display of their own
// (`radodora_test(... PRIVATE_DISPLAY)`) before the application object: starts the process's X
// server and points DISPLAY and Qt's platform at it; without Xvfb the executable runs offscreen
// and its tests skip (`on_private_display`). Listing the tests starts no server.
void use_private_display(int argc, char** argv);
// Keeps the process offscreen instead, its tests skipping with the reason given.
void stay_offscreen(const std::string& why);
// Whether the process runs on its own X display; says why not otherwise, for a test to skip with.
bool on_private_display(std::string* why_not = nullptr);

}  // namespace radodora::testing
