#pragma once
// The preferences window: a tab view controller whose toolbar tabs are the General, Markdown and
// Advanced panes, in a window the user cannot resize. The window, its controller and the panes
// are made on the first request and kept for the rest of the run; closing the window destroys
// nothing.
//
// Each change of tab sets the window's title to the pane's at once and gives the window the
// pane's fitting size, keeping its top-left corner: the first sizing at once, every later one
// animated, with the pane area hidden and the pane holding none of its own constraints until
// the move has ended; then the constraints come back and the pane fades in.

#include <memory>

#include "platform/appkit/TabViewController.h"

namespace platform::appkit {
class View;
class Window;
class WindowController;
}  // namespace platform::appkit

class PreferencesController : public platform::appkit::TabViewController {
 public:
  // The window's controller, made (with the window and the panes) on the first call.
  static std::shared_ptr<platform::appkit::WindowController> shared_instance();
  // The one tab controller and the window (null before the first request).
  static std::shared_ptr<PreferencesController> tab_controller();
  static std::shared_ptr<platform::appkit::Window> window();
  // Closes and forgets the window, its panes and what they observe: the next request makes them
  // anew, as at a launch.
  static void reset_for_testing();

  bool is_initial_load() const { return initial_load_; }

  // Gives the window the fitting size of the pane it shows, at once, keeping its top-left corner:
  // for a pane whose content grew or shrank while shown (the General pane's font example).
  static void fit_window_to_pane(platform::appkit::View& pane_view);

 protected:
  void view_did_load() override;
  void tab_view_did_select_tab_view_item(platform::appkit::TabViewControllerItem& item) override;

 private:
  bool initial_load_ = false;
};
