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
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <map>

#include "platform/appkit/ClipboardState.h"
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
// keeps the word-deleting keys, which Qt's text widgets do not claim for themselves. F10 is the
// bar's before any widget sees it (the web view would keep it).
class KeyWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

// A menu of the bar and its widget. The bar's entries live as long as the bar holds the same menus
// under the same titles: a refresh fills their menus afresh but keeps the entries, so the entry
// the keyboard has reached (Alt, F10) stays highlighted and its mnemonic stays registered.
struct BarEntry {
  std::weak_ptr<Menu> menu;
  QString text;
  QPointer<QMenu> widget;
};

// The bar's look: the application's style, but a title the keyboard has reached (Alt alone, or
// Escape from its menu) is drawn highlighted while the bar holds the focus, as an open menu's
// title is; the desktop's style draws it plain until its menu opens, so nothing would show where
// the keys go.
class BarStyle : public QProxyStyle {
 public:
  BarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem && widget && widget->hasFocus() &&
        (option->state & State_Selected))
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem reached = *item;
        reached.state |= State_Sunken;
        QProxyStyle::drawControl(element, &reached, painter, widget);
        return;
      }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// One for every bar of the run, never destroyed: a widget does not own its style, and a bar goes
// with its window.
QStyle* bar_style() {
  static QPointer<BarStyle> style;
  if (!style) style = new BarStyle;
  return style;
}

struct BarState {
  std::shared_ptr<Menu> main;
  std::shared_ptr<Menu> services;
  std::shared_ptr<Menu> windows;
  std::shared_ptr<Menu> help;
  QPointer<QMenuBar> bar;
  std::vector<BarEntry> entries;
  QMetaObject::Connection focus_watch;
  QMetaObject::Connection window_watch;
  QPointer<KeyWatch> key_watch;
  uint64_t clipboard_watch = 0;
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

// The bar's titles as its entries show them: each with a mnemonic (Alt and the underlined letter
// open the menu), the first letter of one of its words not taken by an earlier title, else any
// other letter or digit of it not taken; a title with none left has no mnemonic. Only the entry's
// text carries the mark: the menus keep their titles.
std::vector<QString> titles_with_mnemonics(const std::vector<std::string>& titles) {
  std::vector<QString> out;
  QString taken;
  for (const std::string& title : titles) {
    const QString text = QString::fromStdString(title);
    int chosen = -1;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass)
      for (int i = 0; i < text.size() && chosen < 0; ++i) {
        const QChar c = text[i];
        const bool word_start = i == 0 || text[i - 1].isSpace();
        if (c.isLetterOrNumber() && word_start == (pass == 0) && !taken.contains(c.toLower()))
          chosen = i;
      }
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
      if (i == chosen) shown += QLatin1Char('&');
      shown += text[i];
      if (text[i] == QLatin1Char('&')) shown += QLatin1Char('&');
    }
    if (chosen >= 0) taken += text[chosen].toLower();
    out.push_back(shown);
  }
  return out;
}

void fill(QMenu* widget, Menu& menu);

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
  const View* from = ResponderChain::first_responder_view();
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
  show_item_state(*action, *item);
  action->setToolTip(plain_tool_tip(item->tool_tip()));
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

// The bar leaves its keyboard mode (a title highlighted, the bar holding the focus) as its own
// Escape makes it, which gives the focus back to the widget that had it (taking the focus from
// the bar while it is in that mode leaves the focus nowhere).
void leave_keyboard_mode() {
  QMenuBar* bar = state().bar;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &release);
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
  if (focus == s.bar) leave_keyboard_mode();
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

void rebuild() {
  auto& s = state();
  if (!s.bar) return;
  std::vector<std::shared_ptr<Menu>> menus;
  std::vector<std::string> titles;
  if (s.main)
    for (const auto& item : s.main->item_array()) {
      if (item->is_hidden() || !item->has_submenu()) continue;
      menus.push_back(item->submenu());
      titles.push_back(item->title().empty() ? item->submenu()->title() : item->title());
    }
  const std::vector<QString> texts = titles_with_mnemonics(titles);
  bool same = menus.size() == s.entries.size();
  for (size_t i = 0; same && i < menus.size(); ++i)
    same = s.entries[i].widget && s.entries[i].menu.lock() == menus[i] &&
           s.entries[i].text == texts[i];
  if (same) {
    for (size_t i = 0; i < menus.size(); ++i)
      fill(s.entries[i].widget, *menus[i]);
    return;
  }
  clear_widget(s.bar);
  s.entries.clear();
  for (size_t i = 0; i < menus.size(); ++i) {
    const std::shared_ptr<Menu>& menu = menus[i];
    QMenu* widget = s.bar->addMenu(texts[i]);
    widget->setToolTipsVisible(true);
    fill(widget, *menu);
    std::weak_ptr<Menu> weak = menu;
    // Updated and validated just before it shows, along the chain from the focused view.
    QObject::connect(widget, &QMenu::aboutToShow, widget, [weak, widget] {
      if (auto m = weak.lock()) {
        m->update(ResponderChain::first_responder_view());
        if (is_operating_modally()) disable_all(*m);
        fill(widget, *m);
      }
    });
    QObject::connect(widget, &QMenu::aboutToHide, widget, [] { schedule_focus_return(); });
    s.entries.push_back(BarEntry{menu, texts[i], widget});
  }
}

// Whether the object is one of the bar's menus or a submenu of one (their widgets hang below the
// bar).
bool is_bar_menu(const QObject* o) {
  for (; o; o = o->parent())
    if (o == state().bar) return true;
  return false;
}

// F10, as this desktop's menu bars take it: from anywhere in the bar's window it opens the first
// menu with its first item chosen (the arrows then walk the menus and the bar, Return runs the
// item, Escape leaves); pressed again while a menu of the bar is open or the bar holds the focus,
// it leaves the bar and the focus goes back. Answers whether the key was the bar's.
bool f10_pressed(QObject* receiver) {
  auto& s = state();
  if (!s.bar || !s.bar->isVisible()) return false;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // Another popup (a context menu, a pop-up button's list) keeps its keys.
    if (!is_bar_menu(popup)) return false;
    while ((popup = QApplication::activePopupWidget()) && is_bar_menu(popup))
      popup->close();
    return true;
  }
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget || widget->window() != s.bar->window()) return false;
  if (QApplication::focusWidget() == s.bar) {
    leave_keyboard_mode();
    return true;
  }
  QAction* first = nullptr;
  for (QAction* a : s.bar->actions())
    if (a->isVisible() && a->isEnabled() && a->menu()) {
      first = a;
      break;
    }
  if (!first) return false;
  s.bar->setActiveAction(first);
  QMenu* menu = first->menu();
  if (menu->isVisible())
    for (QAction* a : menu->actions())
      if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
        menu->setActiveAction(a);
        break;
      }
  return true;
}

bool is_text_widget(const QObject* o) {
  return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
         qobject_cast<const QTextEdit*>(o);
}

bool KeyWatch::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_F10 && !(key->modifiers() & ~Qt::KeypadModifier))
      return key->isAutoRepeat() ? is_bar_menu(QApplication::activePopupWidget())
                                 : f10_pressed(watched);
    return false;
  }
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

// Validates the items of an open menu again and shows their new states in its widget, which stays
// as it is (the entries the pointer or the keys are on). The widget holds one entry for each item
// not hidden, in order (a window list may follow).
void revalidate_open(QMenu* widget, Menu& menu, const View* from) {
  const QList<QAction*> actions = widget->actions();
  qsizetype i = 0;
  for (const auto& item : menu.item_array()) {
    if (item->is_hidden()) continue;
    if (i >= actions.size()) return;
    QAction* action = actions[i++];
    if (item->is_separator_item()) continue;
    if (menu.autoenables_items() && !item->action().empty()) {
      item->set_enabled(!is_operating_modally() &&
                        ResponderChain::validate(*item, item->target(), from));
      show_item_state(*action, *item);
    }
    if (item->has_submenu() && action->menu() && action->menu()->isVisible())
      revalidate_open(action->menu(), *item->submenu(), from);
  }
}

// What Paste answers may have changed (a copy in another program, the owner's late answer): an
// open menu of the bar shows it at once, the others at the next refresh.
void clipboard_changed() {
  auto& s = state();
  bool open = false;
  const View* from = ResponderChain::first_responder_view();
  for (const auto& entry : s.entries)
    if (auto menu = entry.menu.lock(); menu && entry.widget && entry.widget->isVisible()) {
      revalidate_open(entry.widget, *menu, from);
      open = true;
    }
  if (!open) schedule_refresh();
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
  s.entries.clear();
  if (!window) return;
  auto* bar = new QMenuBar;
  // A click on the bar leaves the focus where the user was; only the bar's keyboard mode (Alt
  // alone, Escape from a menu) gives it the focus, and the chain still starts from the widget that
  // had it (focus_outside_menus).
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setNativeMenuBar(false);
  bar->setStyle(bar_style());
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
    s.clipboard_watch = ClipboardState::add_observer(qApp, [] { clipboard_changed(); });
  }
  refresh();
}

QMenuBar* MenuBar::widget() {
  return state().bar;
}

QMenu* MenuBar::widget_for_menu(const Menu& menu) {
  for (const auto& entry : state().entries)
    if (entry.menu.lock().get() == &menu) return entry.widget;
  return nullptr;
}

QWidget* MenuBar::focus_outside_menus() {
  auto& s = state();
  QWidget* focus = QApplication::focusWidget();
  if (!s.bar || !is_menu_widget(focus)) return focus;
  QWidget* before = s.focus_before_menu;
  return before && before->window() == s.bar->window() && before->isVisible() ? before : nullptr;
}

void MenuBar::refresh() {
  auto& s = state();
  // An open menu keeps its widgets; it was validated when it opened.
  if (QApplication::activePopupWidget()) return;
  if (!s.main) {
    rebuild();
    return;
  }
  const View* from = ResponderChain::first_responder_view();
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
  ClipboardState::remove_observer(s.clipboard_watch);
  s = BarState{};
}

}  // namespace platform::appkit
