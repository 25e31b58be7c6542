#pragma once
// The desktop's busy pointer while the main thread works on something the user waits for (the
// page of a print or an export being made, its PDF or archive being written): from the scope's
// start to its end the pointer over every window of the application is the desktop's "wait"
// pointer, and it is the one from before however the scope is left (a return, an error, an
// exception). Scopes nest: the pointer comes back when the outermost one ends. Main thread only;
// without a GUI application object it does nothing. Nothing that asks the user (an alert, a
// panel) is to be shown inside the scope.

#include <functional>

namespace platform::appkit {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // Tests: told each time a scope shows the pointer (true) and gives it back (false).
  static void set_observer_for_testing(std::function<void(bool busy)> observer);

 private:
  bool shown_ = false;
};

}  // namespace platform::appkit
