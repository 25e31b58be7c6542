/*
 * Reports an application launch on standard output, one "launch-probe:" line per step, when an
 * environment variable asks for it. Once the window is built, handlers wait for its first display
 * and the page's first paint; once the launch has ended, a timer polls until the page has loaded,
 * is absent or takes too long. The two paths finish in either order and meet in the quit check,
 * which ends the application unless the probe is told to stay.
 */
#include "macos/app/delegates/LaunchProbe.h"

#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/NoteWebView.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoopTimer.h"
#include "platform/web/DrawingContext.h"

namespace pf = platform::foundation;

bool LaunchProbe::is_active() {
  // Unset, empty and "0" mean off; any other value turns the probe on, "stay" included.
  const char* v = std::getenv("RADODORA_LAUNCH_PROBE");
  return v && *v && std::string(v) != "0";
}

bool LaunchProbe::is_staying() {
  const char* v = std::getenv("RADODORA_LAUNCH_PROBE");
  return v && std::string(v) == "stay";
}

LaunchProbe::~LaunchProbe() {
  // A report still waiting for its turn of the event loop never reaches a probe that is gone.
  for (const auto& timer : {watch_timer_, paint_timer_})
    if (timer) timer->invalidate();
  if (painted_observer_) App::notification_center().unobserve(painted_observer_);
}

void LaunchProbe::line(const char* what) {
  std::fprintf(stdout, "launch-probe: %s\n", what);
  // Piped output is usually buffered in blocks, so without the flush a reader would get the lines
  // late.
  std::fflush(stdout);
}

void LaunchProbe::refresh_started() {
  if (is_active()) line("refresh");
}

void LaunchProbe::refresh_ended() {
  if (is_active()) line("refreshed");
}

void LaunchProbe::window_built(const std::shared_ptr<MainWindow>& window,
                               const std::shared_ptr<MainController>& controller) {
  if (!is_active() || !window) return;
  // Window and controller are locked again at each use, so a report that comes after they are gone
  // skips them.
  window_ = window;
  controller_ = controller;
  window->set_first_display_handler([this] {
    std::fprintf(stdout, "launch-probe: drawing %s\n",
                 platform::web::is_drawing_in_software() ? "software" : "default");
    std::fprintf(stdout, "launch-probe: window\n");
    std::fflush(stdout);
    report_content_area();
  });
  painted_observer_ = App::notification_center().observe(
      NoteWebView::kPagePainted, [this](const pf::Notification&) { page_painted(); });
}

void LaunchProbe::launch_ended() {
  if (is_active()) watch_page(0);
}

// Where the content area lies in the window, in the window's pixels: what a launch probe's reader
// looks at to see the restored page drawn.
void LaunchProbe::report_content_area() const {
  const auto controller = controller_.lock();
  const auto& content = controller ? controller->content_controller() : nullptr;
  QWidget* area = content ? content->view()->widget() : nullptr;
  if (!area) return;
  QWidget* window = area->window();
  const QPoint at = area->mapTo(window, QPoint(0, 0));
  const double ratio = window->devicePixelRatioF();
  // Qt measures in device-independent units: at a ratio of 2, a width of 400 is reported as 800.
  auto pixels = [ratio](int v) { return static_cast<long>(std::lround(v * ratio)); };
  std::fprintf(stdout, "launch-probe: content %ld %ld %ld %ld\n", pixels(at.x()), pixels(at.y()),
               pixels(area->width()), pixels(area->height()));
  std::fflush(stdout);
}

// Reports when the page shown has loaded (or that nothing is shown).
void LaunchProbe::watch_page(int attempts) {
  if (page_reported_) return;
  const auto controller = controller_.lock();
  auto* content = controller ? controller->content_controller().get() : nullptr;
  if (!content || !content->item()) return report_page("none");
  if (content->is_page_loaded()) return report_page("loaded");
  // Checks come 0.01 seconds apart, so the timeout is reported after about a minute.
  if (attempts > 6000) return report_page("timeout");
  watch_timer_ = pf::RunLoopTimer::scheduled(
      0.01, [this, attempts](pf::RunLoopTimer&) { watch_page(attempts + 1); });
}

void LaunchProbe::report_page(const char* what) {
  if (page_reported_) return;
  // Set before the rest, so the page line is printed once and later polls return at once.
  page_reported_ = true;
  if (watch_timer_) watch_timer_->invalidate();
  // What the launch restored: the selection, the window's frame and the sidebar's width.
  const auto controller = controller_.lock();
  const auto window = window_.lock();
  if (controller && window) {
    const auto item = controller->content_controller()->item();
    const auto frame = window->frame();
    const auto& panes = controller->split_view().arranged_subviews();
    std::fprintf(stdout, "launch-probe: selection %s\n", item ? item->filename().c_str() : "");
    std::fprintf(stdout, "launch-probe: frame %.0f %.0f %.0f %.0f sidebar %.0f\n", frame.origin.x,
                 frame.origin.y, frame.size.width, frame.size.height,
                 panes.empty() ? 0.0 : panes.front()->frame().size.width);
  }
  std::fprintf(stdout, "launch-probe: page %s\n", what);
  std::fflush(stdout);
  // A loaded page's first painted frame is reported too before the probe quits, when it comes
  // within `kPaintWait`.
  if (std::string(what) == "loaded" && !painted_) {
    paint_timer_ = pf::RunLoopTimer::scheduled(kPaintWait, [this](pf::RunLoopTimer&) {
      paint_wait_over_ = true;
      quit_when_done();
    });
  } else {
    // With "none" or "timeout", or a page already painted, there is no frame to wait for.
    paint_wait_over_ = true;
  }
  quit_when_done();
}

bool LaunchProbe::is_page_pending() const {
  const auto controller = controller_.lock();
  const auto* content = controller ? controller->content_controller().get() : nullptr;
  // With no item shown nothing is pending, so a paint notice is then accepted.
  return content && content->item() && !content->is_page_painted();
}

void LaunchProbe::page_painted() {
  // The observer names no sender, so a notice that arrives while the shown item is still unpainted
  // is ignored and the observer stays for the next.
  if (painted_ || is_page_pending()) return;
  painted_ = true;
  if (painted_observer_) App::notification_center().unobserve(painted_observer_);
  painted_observer_.reset();
  line("painted");
  quit_when_done();
}

void LaunchProbe::quit_when_done() {
  // Called after each event that can complete the report. If the page loads first, this returns
  // until the paint or the end of the wait calls again; if the paint comes first, the page report
  // ends the run.
  if (!is_active() || is_staying() || !page_reported_ || !(painted_ || paint_wait_over_)) return;
  if (auto* app = pf::Application::shared()) app->terminate();
}
