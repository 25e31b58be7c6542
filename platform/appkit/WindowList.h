#pragma once
// The application's windows: every live window in the order it was made, the key window (the
// one with the keyboard focus) and the main window (the key window, else the window that was key
// last and is still shown).

#include <memory>
#include <vector>

namespace platform::appkit {

class Window;

class WindowList {
 public:
  static std::vector<std::shared_ptr<Window>> windows();
  static std::shared_ptr<Window> key_window();
  static std::shared_ptr<Window> main_window();

  // Tests: the key window as a test plays it (null: none), instead of the focus. Reset with
  // `clear_key_window_for_testing`.
  static void set_key_window_for_testing(const std::shared_ptr<Window>& window);
  static void set_main_window_for_testing(const std::shared_ptr<Window>& window);
  static void clear_key_window_for_testing();

  // Kept by the window itself as it is made and goes.
  static void window_did_appear_in_list(Window* window);
  static void window_will_leave_list(Window* window);
};

}  // namespace platform::appkit
