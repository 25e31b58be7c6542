#include "platform/appkit/Screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <sstream>

#include "platform/appkit/Bindings.h"

namespace platform::appkit {

namespace {

std::mutex g_mutex;
std::optional<std::vector<Screen::Description>> g_fixed;

QGuiApplication* gui_application() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// A Qt rectangle (y downward, the virtual desktop's origin) in the global space of screens:
// y upward, the origin at the lower-left corner of the primary screen.
Rect global_rect(const QRect& r, const QRect& primary) {
  return Rect(r.x() - primary.x(), (primary.y() + primary.height()) - (r.y() + r.height()),
              r.width(), r.height());
}

Screen::Description describe(const QScreen* screen, const QRect& primary) {
  Screen::Description d;
  d.frame = global_rect(screen->geometry(), primary);
  d.visible_frame = global_rect(screen->availableGeometry(), primary);
  d.backing_scale_factor = screen->devicePixelRatio();
  d.name = screen->name().toStdString();
  return d;
}

std::optional<std::vector<Screen::Description>> fixed_screens() {
  std::lock_guard lock(g_mutex);
  return g_fixed;
}

}  // namespace

Screen::Screen(Description description) : description_(std::move(description)) {}

std::vector<std::shared_ptr<Screen>> Screen::screens() {
  std::vector<std::shared_ptr<Screen>> out;
  if (auto fixed = fixed_screens()) {
    for (auto& d : *fixed)
      out.push_back(std::make_shared<Screen>(d));
    return out;
  }
  if (!gui_application()) return out;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return out;
  const QRect origin = primary->geometry();
  out.push_back(std::make_shared<Screen>(describe(primary, origin)));
  for (const QScreen* s : QGuiApplication::screens())
    if (s != primary) out.push_back(std::make_shared<Screen>(describe(s, origin)));
  return out;
}

std::shared_ptr<Screen> Screen::main() {
  if (auto fixed = fixed_screens())
    return fixed->empty() ? nullptr : std::make_shared<Screen>(fixed->front());
  if (!gui_application()) return nullptr;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return nullptr;
  const QScreen* active = primary;
  if (const QWindow* window = QGuiApplication::focusWindow())
    if (window->screen()) active = window->screen();
  return std::make_shared<Screen>(describe(active, primary->geometry()));
}

namespace {

// The primary screen in the window system's coordinates; empty without one.
QRect primary_in_window_system() {
  if (auto fixed = fixed_screens()) {
    if (fixed->empty()) return QRect();
    const Rect& f = fixed->front().frame;
    return QRect(0, 0, static_cast<int>(f.size.width), static_cast<int>(f.size.height));
  }
  if (!gui_application()) return QRect();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry() : QRect();
}

double overlap(const Rect& a, const Rect& b) {
  const double w = std::min(a.max_x(), b.max_x()) - std::max(a.min_x(), b.min_x());
  const double h = std::min(a.max_y(), b.max_y()) - std::max(a.min_y(), b.min_y());
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Rect Screen::from_window_system(const Rect& r) {
  const QRect p = primary_in_window_system();
  return Rect(r.origin.x - p.x(), (p.y() + p.height()) - (r.origin.y + r.size.height),
              r.size.width, r.size.height);
}

Rect Screen::to_window_system(const Rect& r) {
  const QRect p = primary_in_window_system();
  return Rect(r.origin.x + p.x(), (p.y() + p.height()) - (r.origin.y + r.size.height),
              r.size.width, r.size.height);
}

std::shared_ptr<Screen> Screen::showing(const Rect& r) {
  std::shared_ptr<Screen> best;
  double best_area = 0;
  for (auto& s : screens()) {
    const double area = overlap(s->frame(), r);
    if (area > best_area) {
      best = s;
      best_area = area;
    }
  }
  return best;
}

void Screen::set_screens_for_testing(std::optional<std::vector<Description>> screens) {
  std::lock_guard lock(g_mutex);
  g_fixed = std::move(screens);
}

pf::ClassInfo& Screen::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSScreen", &PlatformObject::klass());
  return c;
}

std::string Screen::description() const {
  std::ostringstream os;
  os << "<NSScreen: " << static_cast<const void*>(this) << "; frame = " << to_string(frame())
     << "; backingScaleFactor = " << backing_scale_factor() << '>';
  return os.str();
}

void register_screen_class() {
  namespace b = bind;
  auto& c = Screen::klass();
  b::method<Screen>(c, "frame", 0, [](Screen& s, const pf::Args&) { return to_value(s.frame()); });
  b::method<Screen>(c, "visibleFrame", 0,
                    [](Screen& s, const pf::Args&) { return to_value(s.visible_frame()); });
  b::method<Screen>(c, "backingScaleFactor", 0,
                    [](Screen& s, const pf::Args&) { return pf::Value(s.backing_scale_factor()); });
  b::method<Screen>(c, "localizedName", 0,
                    [](Screen& s, const pf::Args&) { return pf::Value(s.localized_name()); });
  c.define_singleton_method("mainScreen", [](pf::ClassInfo&, const pf::Args& a, const pf::Block&) {
    b::expect_args(a, 0, "mainScreen");
    auto screen = Screen::main();
    return screen ? pf::Value(std::static_pointer_cast<pf::Object>(screen)) : pf::Value();
  });
  c.define_singleton_method("screens", [](pf::ClassInfo&, const pf::Args& a, const pf::Block&) {
    b::expect_args(a, 0, "screens");
    pf::Array all;
    for (const auto& s : Screen::screens())
      all.push_back(pf::Value(std::static_pointer_cast<pf::Object>(s)));
    return pf::Value(std::move(all));
  });
}

}  // namespace platform::appkit
