/*
 * Settles on an X display and records when a process's first window is mapped and first drawn
 * into. XSession takes the display named by the environment or starts Xvfb, and adds openbox where
 * no window manager runs. WindowWatcher has one thread that turns X events into entries of
 * windows_, and between events reads the areas callers asked for with watch_area. Callers collect
 * the times with first_drawn_window. mutex_ guards windows_ and areas_ and is not held while the
 * thread waits for a reply from the server, so callers are not held up by it.
 */
#include "bench/LaunchDisplay.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <stdexcept>

namespace launch_display {

namespace {

// xcb allocates replies, events and errors with malloc, so they are released with free and not
// delete.
struct Reply {
  void operator()(void* p) const { std::free(p); }
};

// The 0 passed for only_if_exists makes the server create a missing atom, so XCB_ATOM_NONE comes
// back only when the request fails.
uint32_t atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, Reply> r(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

// The first 32-bit value of a window's property, if it has one.
std::optional<uint32_t> cardinal(xcb_connection_t* c, uint32_t window, uint32_t property,
                                 uint32_t type) {
  std::unique_ptr<xcb_get_property_reply_t, Reply> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr));
  // A missing property has format 0, and one of another type comes back without a value; both end
  // here.
  if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return std::nullopt;
  uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(r.get()), 4);
  return value;
}

xcb_connection_t* connect(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  // xcb_connect reports failure through the connection's error state and not a null pointer, and a
  // failed connection still has to be disconnected.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  return c;
}

xcb_window_t root_of(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A window manager announces itself on the root window (the check window it names).
bool has_window_manager(const std::string& display) {
  xcb_connection_t* c = connect(display);
  if (!c) return false;
  const bool has = cardinal(c, root_of(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW)
                       .value_or(0) != 0;
  xcb_disconnect(c);
  return has;
}

// Whether the area of the window is all of one colour as the server has it; nothing when it
// cannot be read (the window gone or unmapped, the area outside it, a pixel format of other than
// 32 bits a pixel).
std::optional<bool> is_one_colour(xcb_connection_t* c, uint32_t window, Area area) {
  std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return std::nullopt;
  // Clips the area to the window, as the server refuses an image request that reaches outside it.
  // An area at x = -10 of width 100 on a window 60 wide gives x = 0 and width min(90, 60) - 0 =
  // 60.
  const int x = std::max(0, area.x), y = std::max(0, area.y);
  const int width = std::min<int>(area.x + area.width, geometry->width) - x;
  const int height = std::min<int>(area.y + area.height, geometry->height) - y;
  if (width <= 0 || height <= 0) return std::nullopt;
  std::unique_ptr<xcb_get_image_reply_t, Reply> image(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), ~0u),
      nullptr));
  const long pixels = long{width} * height;
  // The length test also covers the copies below, which take four bytes for each pixel.
  if (!image || image->depth < 24 || xcb_get_image_data_length(image.get()) < pixels * 4)
    return std::nullopt;
  const uint8_t* data = xcb_get_image_data(image.get());
  uint32_t first = 0;
  std::memcpy(&first, data, 4);
  for (long i = 1; i < pixels; ++i) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, data + i * 4, 4);
    // The top byte is padding or alpha, so 0xff102030 and 0x00102030 count as the same colour.
    if (((pixel ^ first) & 0xffffffu) != 0) return false;
  }
  return true;
}

// `ready` runs at least once, and once more after the last sleep. Only the sleeps count towards
// `ms`, so a slow `ready` makes the real wait longer.
bool wait_until(const std::function<bool()>& ready, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (ready()) return true;
    ::usleep(20000);
  }
  return ready();
}

// A server or window manager started here ends with this process, however it ends.
std::unique_ptr<QProcess> child_process() {
  auto process = std::make_unique<QProcess>();
  // Runs in the child between fork and exec, and the setting survives the exec. Linux ties it to
  // the thread that started the child, so that thread has to live as long as the child is needed.
  process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  return process;
}

// Asks first and kills after three seconds. An empty pointer is accepted, so the destructor can
// pass processes that were never started.
void end(std::unique_ptr<QProcess>& process) {
  if (!process) return;
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(3000)) {
      process->kill();
      process->waitForFinished(3000);
    }
  }
  process.reset();
}

}  // namespace

// Processor time of all the process's threads since it began: 2 s and 500,000,000 ns give 2500.
// The result is -1 when the clock cannot be read, for instance because the process has gone.
double process_cpu_ms(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

XSession::XSession() {
  const char* named = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset. One that is set but cannot be reached is an error and does
  // not fall back to Xvfb.
  if (named && *named) {
    display_ = named;
    if (xcb_connection_t* c = connect(display_))
      xcb_disconnect(c);
    else
      throw std::runtime_error("cannot connect to the display " + display_);
  } else {
    start_server();
  }
  if (!has_window_manager(display_)) start_window_manager();
}

XSession::~XSession() {
  // The window manager is a client of the server, so it ends first.
  end(window_manager_);
  end(server_);
}

std::string XSession::description() const {
  return (server_ ? "Xvfb " : "DISPLAY ") + display_ + (window_manager_ ? " + openbox" : "");
}

void XSession::start_server() {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) throw std::runtime_error("no DISPLAY and no Xvfb to start");
  for (int n = 90; n < 190; ++n) {
    // Either file marks the number as taken, possibly by a server that has died; such a number is
    // passed over too.
    if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) ||
        QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
      continue;
    const std::string display = ":" + std::to_string(n);
    auto server = child_process();
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->setStandardOutputFile(QProcess::nullDevice());
    server->start(xvfb, {QString::fromStdString(display), "-screen", "0", "1440x900x24",
                         "-nolisten", "tcp"});
    if (!server->waitForStarted(5000)) continue;
    const bool up = wait_until(
        [&] {
          // An exit also ends the wait, so that a server that failed at once does not cost the
          // full ten seconds. The state is therefore tested again after the wait.
          if (server->state() == QProcess::NotRunning) return true;
          xcb_connection_t* c = connect(display);
          if (c) xcb_disconnect(c);
          return c != nullptr;
        },
        10000);
    if (up && server->state() != QProcess::NotRunning) {
      display_ = display;
      server_ = std::move(server);
      return;
    }
    end(server);  // another server took the number first
  }
  throw std::runtime_error("no Xvfb display could be started");
}

void XSession::start_window_manager() {
  const QString openbox = QStandardPaths::findExecutable("openbox");
  if (openbox.isEmpty())
    throw std::runtime_error("the display " + display_ +
                             " has no window manager and openbox is not installed");
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display_));
  std::string why;
  // Each attempt uses a new process, and the error thrown at the end carries the output of the
  // last one only.
  for (int attempt = 0; attempt < 3; ++attempt) {
    window_manager_ = child_process();
    window_manager_->setProcessEnvironment(env);
    window_manager_->setStandardOutputFile(QProcess::nullDevice());
    window_manager_->start(openbox, {"--sm-disable"});
    if (window_manager_->waitForStarted(5000) &&
        wait_until(
            [&] {
              return window_manager_->state() == QProcess::NotRunning ||
                     has_window_manager(display_);
            },
            20000) &&
        window_manager_->state() != QProcess::NotRunning)
      return;
    window_manager_->waitForFinished(100);
    why = window_manager_->readAllStandardError().trimmed().toStdString();
    end(window_manager_);
  }
  throw std::runtime_error("openbox did not start on " + display_ + ": " + why);
}

struct WindowWatcher::Connection {
  xcb_connection_t* c = nullptr;
  uint8_t damage_event = 0;
  uint32_t pid_atom = 0;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

WindowWatcher::WindowWatcher(const std::string& display) : connection_(new Connection) {
  connection_->c = connect(display);
  xcb_connection_t* c = connection_->c;
  if (!c) throw std::runtime_error("cannot connect to the display " + display);
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  if (!damage || !damage->present)
    throw std::runtime_error("the display " + display + " has no Damage extension");
  // The Damage protocol requires the version to be agreed before its other requests. Only the
  // exchange matters, so the reply is dropped.
  std::free(xcb_damage_query_version_reply(
      c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
      nullptr));
  // The server assigns extension event numbers when it runs, so this cannot be a constant.
  connection_->damage_event = damage->first_event;
  connection_->pid_atom = atom(c, "_NET_WM_PID");
  // Every top-level window made from now on is announced here (before any window manager
  // reparents it).
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Waiting for the check means that the server has the mask before the constructor returns.
  // Windows made after that are queued for the thread even if it has not yet run.
  std::unique_ptr<xcb_generic_error_t, Reply> error(xcb_request_check(
      c, xcb_change_window_attributes_checked(c, root_of(c), XCB_CW_EVENT_MASK, &mask)));
  if (error) throw std::runtime_error("cannot watch the root window of " + display);
  thread_ = std::thread([this] { run(); });
}

WindowWatcher::~WindowWatcher() {
  // The thread sees the flag after at most its 20 ms poll and the work in hand, and is joined
  // before the members it uses go away.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// The caller must hold mutex_ and use the pointer only under it, since it points into windows_.
// The earliest drawing wins, not the earliest creation, and a window since destroyed still counts.
WindowWatcher::Window* WindowWatcher::first_drawn(pid_t pid) {
  Window* first = nullptr;
  for (auto& w : windows_)
    if (w.pid == pid && w.drawn && (!first || *w.drawn < *first->drawn)) first = &w;
  return first;
}

const WindowWatcher::Window* WindowWatcher::first_drawn(pid_t pid) const {
  return const_cast<WindowWatcher*>(this)->first_drawn(pid);
}

WindowWatcher::Seen WindowWatcher::first_drawn_window(pid_t pid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Window* first = first_drawn(pid);
  // A window that is mapped but not yet drawn gives an empty result too, without its mapped time.
  if (!first) return {};
  Seen seen{first->mapped, first->drawn, first->drawn_cpu_ms};
  for (const auto& a : areas_)
    if (a.pid == pid) {
      seen.area_drawn = a.drawn;
      seen.area_blank_at_start = a.blank_at_start;
    }
  return seen;
}

void WindowWatcher::watch_area(pid_t pid, Area area) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A process has one watched area at a time; a new call discards the old one with its results.
  std::erase_if(areas_, [pid](const AreaWatch& a) { return a.pid == pid; });
  areas_.push_back({pid, area});
}

// Works in three steps: choose the areas under the lock, fetch the pixels without it, then store
// the outcome under it again.
void WindowWatcher::read_areas() {
  struct Read {
    size_t index;
    uint32_t window;
    Area area;
    std::optional<Clock::time_point> damage;
  };
  std::vector<Read> reads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < areas_.size(); ++i) {
      const AreaWatch& a = areas_[i];
      if (a.drawn) continue;
      Window* first = first_drawn(a.pid);
      // The first successful read needs no damage, as it sets the starting state. After it, an
      // area is read again only when its window has been drawn into since.
      if (!first || first->gone || (a.read_once && !first->last_damage)) continue;
      reads.push_back({i, first->id, a.area, first->last_damage});
      first->last_damage.reset();
    }
  }
  for (const Read& r : reads) {
    const auto one_colour = is_one_colour(connection_->c, r.window, r.area);
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (r.index >= areas_.size() || !one_colour) continue;
    AreaWatch& a = areas_[r.index];
    if (!a.read_once) {
      a.read_once = true;
      a.blank_at_start = *one_colour;
    }
    // For an area that began blank, the time is that of the damage that led to the read: damage at
    // 100 ms read at 115 ms gives 100. If the first read already finds several colours, the start
    // was missed and the time of the read is used.
    if (!*one_colour) a.drawn = a.blank_at_start && r.damage ? *r.damage : now;
  }
}

void WindowWatcher::run() {
  xcb_connection_t* c = connection_->c;
  const int fd = xcb_get_file_descriptor(c);
  while (!stop_ && !xcb_connection_has_error(c)) {
    std::unique_ptr<xcb_generic_event_t, Reply> event(xcb_poll_for_event(c));
    if (!event) {
      // Every event that came is handled: the watched areas are read once for all the drawing
      // it reported.
      read_areas();
      // New data wakes the thread at once; the timeout lets it notice stop_ and newly watched
      // areas on a quiet display.
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    // Times are taken when the event is handled here, on this process's clock and not the
    // server's.
    const auto now = Clock::now();
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
      if (e->override_redirect) continue;  // menus and tooltips, not windows a launch shows
      // The root window reports only its direct children. Selecting events on the window itself
      // keeps them coming after a window manager has reparented it.
      const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &mask);
      Window w;
      w.id = e->window;
      w.damage = xcb_generate_id(c);
      xcb_damage_create(c, w.damage, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(c);
      std::lock_guard<std::mutex> lock(mutex_);
      // The server may reuse a window number. The old entry keeps its times but is marked gone, so
      // that map events reach only the new one.
      for (auto& old : windows_)
        if (old.id == w.id) old.gone = true;
      windows_.push_back(w);
    } else if (type == XCB_MAP_NOTIFY) {
      const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
      bool first = false;
      {
        // The same mapping can be reported through both the root and the window, so only the first
        // report sets the time.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& w : windows_)
          if (w.id == e->window && !w.gone && !w.mapped) {
            w.mapped = now;
            first = true;
          }
      }
      if (!first) continue;
      // Qt names the process on the window when it makes it, long before it is mapped.
      const auto pid = cardinal(c, e->window, connection_->pid_atom, XCB_ATOM_CARDINAL);
      // Fetching the property waits for the server and is done unlocked, so the entry is looked up
      // again. Without the property the pid is 0, which leaves the processor time unread.
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& w : windows_)
        if (w.id == e->window && !w.gone) w.pid = static_cast<pid_t>(pid.value_or(0));
    } else if (type == XCB_DESTROY_NOTIFY) {
      const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get());
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& w : windows_)
        if (w.id == e->window) w.gone = true;
    } else if (type == connection_->damage_event + XCB_DAMAGE_NOTIFY) {
      const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
      // Damage is reported only when it goes from empty to non-empty. Clearing it arms the next
      // report; without this, each window would report just its first drawing.
      xcb_damage_subtract(c, e->damage, XCB_NONE, XCB_NONE);
      xcb_flush(c);
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& w : windows_) {
        if (w.damage != e->damage) continue;
        w.last_damage = now;
        // Drawing before the window is mapped does not count as shown. The processor time is read
        // at once because it keeps growing.
        if (w.mapped && !w.drawn) {
          w.drawn = now;
          if (w.pid > 0) w.drawn_cpu_ms = process_cpu_ms(w.pid);
        }
      }
    }
    // Errors (a window gone before it could be watched) and other events change nothing.
  }
}

}  // namespace launch_display
