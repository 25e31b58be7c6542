/*
 * Keeps the application's windows as raw pointers in one process-wide list and works out the key
 * and main windows from Qt's active window. A window must report its going, since the list owns
 * nothing and would otherwise keep a dangling pointer. Asking for the key window also records it,
 * and the main window falls back on that record.
 */
#include "platform/appkit/WindowList.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "platform/appkit/Window.h"

namespace platform::appkit {

namespace {

struct List {
  std::vector<Window*> windows;  // in the order they were made
  Window* last_key = nullptr;    // the window that was key last
  bool connected = false;
  // Three states: an empty optional means no override, a live pointer plays that window, and a
  // null or expired pointer plays "no window" without consulting the focus.
  std::optional<std::weak_ptr<Window>> key_for_testing;
  std::optional<std::weak_ptr<Window>> main_for_testing;
};

List& list() {
  static List l;
  return l;
}

std::shared_ptr<Window> shared(Window* w) {
  if (!w) return nullptr;
  return std::static_pointer_cast<Window>(w->shared_from_this());
}

bool listed(Window* w) {
  const auto& ws = list().windows;
  return std::find(ws.begin(), ws.end(), w) != ws.end();
}

// The window the focus is in, remembered as the one that was key last.
Window* focused_window() {
  if (!qApp) return nullptr;
  Window* w = Window::window_for_widget(QApplication::activeWindow());
  // Losing the focus leaves last_key alone: when window A was key and no window is active now, A
  // is still remembered.
  if (w && listed(w)) list().last_key = w;
  return w && listed(w) ? w : nullptr;
}

}  // namespace

void WindowList::window_did_appear_in_list(Window* window) {
  list().windows.push_back(window);
}

void WindowList::window_will_leave_list(Window* window) {
  auto& l = list();
  l.windows.erase(std::remove(l.windows.begin(), l.windows.end(), window), l.windows.end());
  if (l.last_key == window) l.last_key = nullptr;
}

std::vector<std::shared_ptr<Window>> WindowList::windows() {
  std::vector<std::shared_ptr<Window>> out;
  for (Window* w : list().windows) {
    // A window still being made or already going has no owner to share.
    if (w->weak_from_this().expired()) continue;
    out.push_back(shared(w));
  }
  return out;
}

std::shared_ptr<Window> WindowList::key_window() {
  if (list().key_for_testing) return list().key_for_testing->lock();
  return shared(focused_window());
}

std::shared_ptr<Window> WindowList::main_window() {
  if (list().main_for_testing) return list().main_for_testing->lock();
  // This call comes before last_key is read because, without a test override, it refreshes that
  // record.
  if (auto key = key_window()) return key;
  Window* last = list().last_key;
  if (last && !last->weak_from_this().expired() && last->widget()->isVisible()) return shared(last);
  return nullptr;
}

void WindowList::set_key_window_for_testing(const std::shared_ptr<Window>& window) {
  list().key_for_testing = window;
}

void WindowList::set_main_window_for_testing(const std::shared_ptr<Window>& window) {
  list().main_for_testing = window;
}

void WindowList::clear_key_window_for_testing() {
  list().key_for_testing.reset();
  list().main_for_testing.reset();
}

}  // namespace platform::appkit
