// The X display of the launch benchmark and what it shows of a launched process's windows.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QProcess;

namespace launch_display {

using Clock = std::chrono::steady_clock;

// The processor time a running process has used so far, all its threads (-1 once it is gone).
double process_cpu_ms(pid_t pid);

// An X display with a window manager, as a user has one: the display named by DISPLAY, or a
// private Xvfb started here when none is named; a window manager (openbox) is started on it when
// it has none. What was started here ends with the session.
class XSession {
 public:
  // Throws std::runtime_error with the reason when no such display can be had.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }
  // "Xvfb :N" or "DISPLAY :N", then "+ openbox" when the window manager was started here.
  std::string description() const;

 private:
  void start_server();
  void start_window_manager();

  std::string display_;
  std::unique_ptr<QProcess> server_;
  std::unique_ptr<QProcess> window_manager_;
};

// A rectangle of a window, in the window's pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

// Watches one display for the top-level windows of the processes launched on it, from its own
// connection: when the X server mapped each window and when something was first drawn into it
// after that (the Damage extension reports the first drawing into the window's pixels, which is
// the moment its content is on the screen for a user; a mapped window not yet drawn shows
// nothing of the application). An area of a window can be watched as well: when its pixels, as
// the server has them, first stop being all of one colour (a page drawn into a blank content
// area).
class WindowWatcher {
 public:
  explicit WindowWatcher(const std::string& display);  // throws std::runtime_error
  ~WindowWatcher();
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  struct Seen {
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> drawn;
    double drawn_cpu_ms = -1;  // the process's processor time (all its threads) when drawn
    // The watched area: when its pixels were first seen not all of one colour, and whether they
    // were all of one colour when the watch began (else the time says nothing).
    std::optional<Clock::time_point> area_drawn;
    bool area_blank_at_start = false;
  };
  // From now on, the area of the process's first drawn window is read back from the server
  // (GetImage) at once and after every drawing into the window, until it is no longer of one
  // colour. The time is that of the drawing after which it was read so.
  void watch_area(pid_t pid, Area area);
  // Of the process's top-level windows (by their _NET_WM_PID), the one first drawn after it was
  // mapped: when it was mapped and drawn. A window mapped and never drawn shows a user nothing of
  // the application and is passed over.
  Seen first_drawn_window(pid_t pid) const;

 private:
  struct Window {
    uint32_t id = 0;
    uint32_t damage = 0;
    pid_t pid = 0;
    bool gone = false;  // destroyed: a later window may get the same id
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> drawn;
    double drawn_cpu_ms = -1;
    std::optional<Clock::time_point> last_damage;  // since the watched area was last read
  };
  struct AreaWatch {
    pid_t pid = 0;
    Area area;
    bool read_once = false;
    bool blank_at_start = false;
    std::optional<Clock::time_point> drawn;
  };
  // The process's window first drawn; the mutex held.
  Window* first_drawn(pid_t pid);
  const Window* first_drawn(pid_t pid) const;
  void run();
  // Reads the watched areas whose windows were drawn into since they were last read.
  void read_areas();

  struct Connection;
  std::unique_ptr<Connection> connection_;
  mutable std::mutex mutex_;
  std::vector<Window> windows_;
  std::vector<AreaWatch> areas_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace launch_display
