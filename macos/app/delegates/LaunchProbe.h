#pragma once
// The launch probe: launches driven by scripts (benchmarks, checks of the launch) set
// RADODORA_LAUNCH_PROBE, and the application delegate tells the probe of each step of the launch
// it reports. The probe prints one line a report on standard output, "launch-probe: " followed by:
//
//   refresh, refreshed             around the launch's refresh of the sources
//   drawing software|default       when the main window is first drawn, how pages are drawn,
//   window                         then that it is drawn,
//   content <x> <y> <w> <h>        and where the content area lies in it, in the window's pixels
//   selection <file name>          once the page shown at the end of the launch has loaded (or
//   frame <x> <y> <w> <h> sidebar <w>   nothing is shown): what is shown, the window's frame and
//   page loaded|none|timeout       the sidebar's width, then the page's state
//   painted                        when the view has drawn that page's first frame
//
// bench/bench_launch and the launch tests read these lines: their words and their order stay as
// they are. A probe that does not stay (any value but "stay", "0" or nothing) quits the
// application once the page is reported and has painted, or `kPaintWait` seconds after its load.
// Without the variable every call does nothing. A probe's launch also answers its questions
// without asking (the privacy question "No Thank You"; an alert that ends the launch is printed
// instead), and restores the last selection in every build mode.

#include <memory>

#include "libs/kamuvet/core/NotificationBus.h"

class MainController;
class MainWindow;
namespace platform::foundation {
class RunLoopTimer;
}  // namespace platform::foundation

class LaunchProbe {
 public:
  LaunchProbe() = default;
  ~LaunchProbe();
  LaunchProbe(const LaunchProbe&) = delete;
  LaunchProbe& operator=(const LaunchProbe&) = delete;

  // Whether the launch is driven by a script (the variable set, and not "0").
  static bool is_active();
  // Whether the application stays once the launch is reported ("stay").
  static bool is_staying();

  // The steps of the launch, each called once by the application delegate.
  void refresh_started();
  void refresh_ended();
  // The main window and its controller are made and about to be ordered in.
  void window_built(const std::shared_ptr<MainWindow>& window,
                    const std::shared_ptr<MainController>& controller);
  // The launch has ended (files handed over opened): the page shown is watched until it loads.
  void launch_ended();

  static constexpr double kPaintWait = 3.0;

 private:
  static void line(const char* what);
  void report_content_area() const;
  void watch_page(int attempts);
  void report_page(const char* what);
  // Whether a selection is shown whose page has not yet painted its first frame.
  bool is_page_pending() const;
  void page_painted();
  void quit_when_done();

  std::weak_ptr<MainWindow> window_;
  std::weak_ptr<MainController> controller_;
  std::shared_ptr<platform::foundation::RunLoopTimer> watch_timer_;
  std::shared_ptr<platform::foundation::RunLoopTimer> paint_timer_;
  Kamuvet::NotificationCenter::Token painted_observer_;
  bool painted_ = false;
  bool page_reported_ = false;
  bool paint_wait_over_ = false;
};
