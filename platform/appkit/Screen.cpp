/*
 * Turns Qt's screens, or a fixed list put in their place, into Screen snapshots and offers them to
 * the class registry as "NSScreen". Both lookups, the full list and the main screen, consult the
 * fixed list first and turn to Qt only when there is none. Rectangles from Qt are converted
 * relative to the primary screen's geometry, so the primary screen is found before any screen is
 * described. The registered operations are thin wrappers over the C++ accessors. The fixed list is
 * shared by all callers and guarded by a mutex.
 */
#include "platform/appkit/Screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <mutex>
#include <sstream>

#include "platform/appkit/Bindings.h"

namespace platform::appkit {

namespace {

std::mutex g_mutex;
// No value means that Qt is asked; an empty list is a real answer and means there are no screens.
// Touched only with g_mutex held.
std::optional<std::vector<Screen::Description>> g_fixed;

// The cast also gives null when the instance is a plain QCoreApplication, so callers stop before
// asking a non-graphical program for its screens.
QGuiApplication* gui_application() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// A Qt rectangle (y downward, the virtual desktop's origin) in the global space of screens:
// y upward, the origin at the lower-left corner of the primary screen.
Rect global_rect(const QRect& r, const QRect& primary) {
  // With a 1920 x 1080 primary at (0, 0), a 1280 x 1024 screen at Qt's (1920, 0) gets y = 1080 -
  // 1024 = 56: its top edge still lines up with the primary's, at 1080.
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
  // The list is copied under the lock, so callers walk their own copy without holding it.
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
  // The primary goes in first by hand and the loop skips it, so its place does not depend on the
  // order of Qt's list and it appears once.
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
  // The primary's geometry stays the reference even when another screen is active; otherwise the
  // frame would not be in the global space.
  return std::make_shared<Screen>(describe(active, primary->geometry()));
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
    // Without a screen the script side gets a default pf::Value instead of a wrapped null pointer.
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
