#pragma once
// The application's menu bar. This desktop has no bar of its own at the top of the screen: the
// main menu (a plain `Menu` whose items' submenus are the bar's menus) is shown as a QMenuBar at
// the top of one window, the main window, above its toolbar strip. Key equivalents become Qt
// shortcuts that act in every window of ours, but not under a modal dialog.
//
// Chosen items, by click or by key, go along the responder chain from the focused view
// (`ResponderChain::first_responder_view`; while Qt's bar itself holds the focus, the view that
// had it before). Qt fires an enabled shortcut without asking first, so
// the bar validates every item again whenever the focus or the active window changes and after
// each command; a menu is updated and validated again just before it shows; and a triggered item
// is validated once more before its action is sent (a disabled one sends nothing).
//
// A menu of the bar that closes gives the keyboard focus back to the widget that had it before
// it opened (Escape included, after which Qt's bar would keep the focus for its own keyboard
// navigation), unless the click that closed it put the focus elsewhere.
//
// The keyboard reaches the bar from anywhere in its window, as this desktop's bars are reached:
// F10 opens the first menu (F10 again leaves), Alt with a title's underlined letter opens that
// menu, Alt alone highlights the first title; the arrows walk the bar and the menus, Return runs
// the chosen item, Escape leaves and gives the focus back. Each title gets a letter no earlier
// title has (the first letter of a word where it can); only the bar's entries show the mark, the
// menus keep their titles. While the bar or one of its menus holds the focus, the chain starts
// from the widget that had it before (`focus_outside_menus`), so a menu reached from the keyboard
// offers what a click on its title offers.

#include <memory>

#include "platform/appkit/Menu.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace platform::appkit {

class Window;

class MenuBar {
 public:
  // The main menu; null before one is set.
  static std::shared_ptr<Menu> main_menu();
  static void set_main_menu(const std::shared_ptr<Menu>& menu);

  // The special menus the application registers (kept by identity; null: none). The windows
  // menu gets a list of our open windows at its end whenever it opens.
  static std::shared_ptr<Menu> services_menu();
  static void set_services_menu(const std::shared_ptr<Menu>& menu);
  static std::shared_ptr<Menu> windows_menu();
  static void set_windows_menu(const std::shared_ptr<Menu>& menu);
  static std::shared_ptr<Menu> help_menu();
  static void set_help_menu(const std::shared_ptr<Menu>& menu);

  // Shows the bar in the window (null: nowhere; the shortcuts go with it).
  static void show_in_window(Window* window);
  // The bar's widget, or null when it is shown nowhere.
  static QMenuBar* widget();
  // The widget of the bar's entry for one of its menus, or null.
  static QMenu* widget_for_menu(const Menu& menu);
  // The widget that has the keyboard focus; while the bar or one of its menus holds it, the widget
  // of the bar's window that had it before (null: none). The responder chain starts here.
  static QWidget* focus_outside_menus();

  // Updates and validates the whole bar along the chain from the focused view now, and rebuilds
  // its widgets from the menus.
  static void refresh();

  // Forgets the main menu, the special menus and the bar (between tests).
  static void reset();
};

}  // namespace platform::appkit
