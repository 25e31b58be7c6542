#include "platform/appkit/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>

#include "platform/appkit/PlainText.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

// Sees every key before Qt matches it against the bar's shortcuts (the focused widget's override
// request comes first): the bar is validated again for keys that may be shortcuts, since the state
// may have changed without the bar hearing of it (typing makes a note dirty), and a text field
// keeps the word-deleting keys, which Qt's text widgets do not claim for themselves.
class KeyWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

struct BarState {
  std::shared_ptr<Menu> main;
  std::shared_ptr<Menu> services;
  std::shared_ptr<Menu> windows;
  std::shared_ptr<Menu> help;
  QPointer<QMenuBar> bar;
  QMetaObject::Connection focus_watch;
  QMetaObject::Connection window_watch;
  QPointer<KeyWatch> key_watch;
  // The widget that last had the keyboard focus outside the bar and its menus: a closed menu gives
  // the focus back to it.
  QPointer<QWidget> focus_before_menu;
  bool refresh_pending = false;
  bool focus_return_pending = false;
};

BarState& state() {
  static BarState s;
  return s;
}

QString bar_text(const std::string& title) {
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void fill(QMenu* widget, Menu& menu);
const View* chain_start();

// While the application's delegate runs a sheet or a panel on the main window, the bar offers
// nothing: not even the commands of responders that know nothing of the sheet (the editor's).
bool is_operating_modally() {
  auto* app = pf::Application::shared();
  auto* delegate = app ? app->delegate() : nullptr;
  return delegate && delegate->operate_modally();
}

void disable_all(Menu& menu) {
  for (const auto& item : menu.item_array()) {
    if (!item->action().empty()) item->set_enabled(false);
    if (item->has_submenu()) disable_all(*item->submenu());
  }
}

// Runs the item's action from the focused view, once it is validated again there.
void choose(const std::weak_ptr<MenuItem>& weak) {
  auto item = weak.lock();
  if (!item || is_operating_modally()) return;
  const View* from = chain_start();
  // Shortcuts fire unasked: the state may have changed since the bar last validated.
  if (item->menu() && item->menu()->autoenables_items())
    item->set_enabled(ResponderChain::validate(*item, item->target(), from));
  Menu::send_action_of(*item, from);
  MenuBar::refresh();
}

// The open windows of ours, each an entry that brings it to the front.
void add_window_list(QMenu* widget) {
  bool first = true;
  QWidget* active = QApplication::activeWindow();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    Window* window = Window::window_for_widget(top);
    if (!window || !top->isVisible()) continue;
    if (first) widget->addSeparator();
    first = false;
    const QString title = top->windowTitle().replace(QStringLiteral("[*]"), QString());
    QAction* entry = widget->addAction(bar_text(title.toStdString()));
    entry->setCheckable(true);
    entry->setChecked(top == active);
    QPointer<QWidget> target = top;
    QObject::connect(entry, &QAction::triggered, entry, [target] {
      if (!target) return;
      target->showNormal();
      target->raise();
      target->activateWindow();
    });
  }
}

QAction* make_action(QMenu* widget, const std::shared_ptr<MenuItem>& item) {
  QAction* action = nullptr;
  if (item->has_submenu()) {
    auto* sub_widget = new QMenu(widget);
    sub_widget->setToolTipsVisible(true);
    sub_widget->setTitle(bar_text(item->title()));
    fill(sub_widget, *item->submenu());
    action = widget->addMenu(sub_widget);
  } else {
    action = widget->addAction(bar_text(item->title()));
    const std::string keys = item->key_sequence();
    if (!keys.empty()) {
      action->setShortcut(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
      // Every window of ours; Qt keeps application shortcuts from acting under a modal dialog.
      action->setShortcutContext(Qt::ApplicationShortcut);
    }
    std::weak_ptr<MenuItem> weak = item;
    // After the menu has closed and the key event is over, as a menu's choice always is.
    QObject::connect(action, &QAction::triggered, action,
                     [weak] { QTimer::singleShot(0, [weak] { choose(weak); }); });
  }
  action->setEnabled(item->is_enabled());
  action->setToolTip(plain_tool_tip(item->tool_tip()));
  if (item->state() != 0) {
    action->setCheckable(true);
    action->setChecked(item->state() == kOnState);
  }
  return action;
}

// Qt's clear() leaves the submenu widgets behind.
void clear_widget(QWidget* widget) {
  for (QMenu* child : widget->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    delete child;
  if (auto* menu = qobject_cast<QMenu*>(widget))
    menu->clear();
  else if (auto* bar = qobject_cast<QMenuBar*>(widget))
    bar->clear();
}

void fill(QMenu* widget, Menu& menu) {
  clear_widget(widget);
  for (const auto& item : menu.item_array()) {
    if (item->is_hidden()) continue;
    if (item->is_separator_item())
      widget->addSeparator();
    else
      make_action(widget, item);
  }
  if (state().windows.get() == &menu) add_window_list(widget);
}

// A menu of the bar has closed. Escape leaves Qt's bar in its keyboard mode, holding the focus
// (typed letters would choose its menus and no view would be on the chain): once no menu is open
// any more (the arrows open the next menu as this one closes), the focus goes back to the widget
// that had it before. A menu closed by a click elsewhere leaves the focus where that click put it.
void return_focus_after_menu() {
  auto& s = state();
  s.focus_return_pending = false;
  if (!s.bar || QApplication::activePopupWidget()) return;
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != s.bar) return;
  if (!focus && QApplication::activeWindow() != s.bar->window()) return;
  if (focus == s.bar) {
    // The bar leaves its keyboard mode as its own Escape makes it (taking the focus from it while
    // it is in that mode leaves the focus nowhere).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(s.bar, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(s.bar, &release);
  }
  QWidget* before = s.focus_before_menu;
  if (!before || QApplication::focusWidget() == before || before->window() != s.bar->window() ||
      !before->isVisible() || !before->isEnabled())
    return;
  before->setFocus(Qt::PopupFocusReason);
}

void schedule_focus_return() {
  auto& s = state();
  if (s.focus_return_pending) return;
  s.focus_return_pending = true;
  QTimer::singleShot(0, [] { return_focus_after_menu(); });
}

// Whether the widget is the bar, one of the menus, or inside one: the focus is in the bar's hands.
bool is_menu_widget(const QWidget* w) {
  return w && (w == state().bar || qobject_cast<const QMenu*>(w->window()) ||
               qobject_cast<const QMenuBar*>(w));
}

// Where the chain starts for the bar: the focused view, or the view that had the focus before the
// bar took it. Qt's bar takes the keyboard focus when one of its menus is reached from another (by
// the arrow keys or by the pointer moving along the bar): validated from the bar, a menu whose
// items the editor answers (Edit, Format) offered none of them.
const View* chain_start() {
  const auto& s = state();
  QWidget* before = s.focus_before_menu;
  if (is_menu_widget(QApplication::focusWidget()) && before && before->isVisible() && s.bar &&
      before->window() == s.bar->window())
    if (const View* view = View::view_for_widget(before)) return view;
  return ResponderChain::first_responder_view();
}

void rebuild() {
  auto& s = state();
  if (!s.bar) return;
  clear_widget(s.bar);
  if (!s.main) return;
  for (const auto& item : s.main->item_array()) {
    if (item->is_hidden() || !item->has_submenu()) continue;
    std::shared_ptr<Menu> menu = item->submenu();
    QMenu* widget = s.bar->addMenu(bar_text(item->title().empty() ? menu->title() : item->title()));
    widget->setToolTipsVisible(true);
    fill(widget, *menu);
    std::weak_ptr<Menu> weak = menu;
    // Updated and validated just before it shows, along the chain from the focused view.
    QObject::connect(widget, &QMenu::aboutToShow, widget, [weak, widget] {
      if (auto m = weak.lock()) {
        m->update(chain_start());
        if (is_operating_modally()) disable_all(*m);
        fill(widget, *m);
      }
    });
    QObject::connect(widget, &QMenu::aboutToHide, widget, [] { schedule_focus_return(); });
  }
}

bool is_text_widget(const QObject* o) {
  return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
         qobject_cast<const QTextEdit*>(o);
}

bool KeyWatch::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) return false;
  // The request goes on to the widget's parents when the widget leaves it: act once, where it
  // starts (the focused widget, else the window).
  QWidget* focus = QApplication::focusWidget();
  if (focus ? watched != focus : !static_cast<QWidget*>(watched)->isWindow()) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  if (is_text_widget(watched) && (key->matches(QKeySequence::DeleteEndOfWord) ||
                                  key->matches(QKeySequence::DeleteStartOfWord))) {
    key->accept();
    return true;
  }
  const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if ((key->modifiers() & commands) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
    MenuBar::refresh();
  return false;
}

// Focus and window changes come in bursts: one refresh after them.
void schedule_refresh() {
  auto& s = state();
  if (s.refresh_pending) return;
  s.refresh_pending = true;
  QTimer::singleShot(0, [] {
    state().refresh_pending = false;
    MenuBar::refresh();
  });
}

}  // namespace

std::shared_ptr<Menu> MenuBar::main_menu() {
  return state().main;
}

void MenuBar::set_main_menu(const std::shared_ptr<Menu>& menu) {
  state().main = menu;
  refresh();
}

std::shared_ptr<Menu> MenuBar::services_menu() {
  return state().services;
}
void MenuBar::set_services_menu(const std::shared_ptr<Menu>& menu) {
  state().services = menu;
}
std::shared_ptr<Menu> MenuBar::windows_menu() {
  return state().windows;
}
void MenuBar::set_windows_menu(const std::shared_ptr<Menu>& menu) {
  state().windows = menu;
}
std::shared_ptr<Menu> MenuBar::help_menu() {
  return state().help;
}
void MenuBar::set_help_menu(const std::shared_ptr<Menu>& menu) {
  state().help = menu;
}

void MenuBar::show_in_window(Window* window) {
  auto& s = state();
  if (s.bar) {
    if (Window* old = Window::window_for_widget(s.bar->window()))
      old->set_menu_bar_widget(nullptr);
    else
      delete s.bar.data();
  }
  s.bar = nullptr;
  if (!window) return;
  auto* bar = new QMenuBar;
  // The bar never takes the focus: the chain starts where the user was.
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setNativeMenuBar(false);
  s.bar = bar;
  window->set_menu_bar_widget(bar);
  if (!s.focus_watch) {
    s.focus_watch =
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
          if (now && !is_menu_widget(now)) state().focus_before_menu = now;
          schedule_refresh();
        });
    // A window can become active without a widget's focus changing (a window with nothing
    // focusable).
    s.window_watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp,
                                      [](QWindow*) { schedule_refresh(); });
    s.key_watch = new KeyWatch(qApp);
    qApp->installEventFilter(s.key_watch);
  }
  refresh();
}

QMenuBar* MenuBar::widget() {
  return state().bar;
}

void MenuBar::refresh() {
  auto& s = state();
  // An open menu keeps its widgets; it was validated when it opened.
  if (QApplication::activePopupWidget()) return;
  if (!s.main) {
    rebuild();
    return;
  }
  const View* from = chain_start();
  const bool modal = is_operating_modally();
  for (const auto& item : s.main->item_array()) {
    if (!item->has_submenu()) continue;
    item->submenu()->update(from);
    if (modal) disable_all(*item->submenu());
  }
  rebuild();
}

void MenuBar::reset() {
  show_in_window(nullptr);
  auto& s = state();
  if (s.focus_watch) QObject::disconnect(s.focus_watch);
  if (s.window_watch) QObject::disconnect(s.window_watch);
  delete s.key_watch.data();
  s = BarState{};
}

}  // namespace platform::appkit
