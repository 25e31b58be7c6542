#pragma once
// The menu bar over the assembled main window (the real delegate builds the bar and the window):
// finding the bar's items and menus, opening a menu as a user does, focusing, editing a note, and
// the look of the window outside the bar while a menu is open.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>

#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/TextFinder.h"
#include "tests/macos/app/ContentAreaTest.h"

namespace content_test {

// The window as drawn outside the bar's strip and the editor's caret (a menu takes the focus from
// the text, whose caret goes out while it is open).
inline QImage window_outside_bar_and_caret(ak::Window& window, QPlainTextEdit* editor) {
  QWidget* top = window.widget();
  QImage shot = top->grab().toImage();
  QPainter painter(&shot);
  const QMenuBar* bar = ak::MenuBar::widget();
  painter.fillRect(QRect(bar->mapTo(top, QPoint(0, 0)), bar->size()), Qt::magenta);
  const QRect caret = editor->cursorRect().adjusted(-3, -1, 3, 1);
  painter.fillRect(QRect(editor->viewport()->mapTo(top, caret.topLeft()), caret.size()),
                   Qt::magenta);
  return shot;
}

// The item of that title anywhere in the menu and its submenus.
inline std::shared_ptr<ak::MenuItem> find_item(const ak::Menu& menu, const std::string& title) {
  for (const auto& item : menu.item_array()) {
    if (item->title() == title) return item;
    if (item->has_submenu())
      if (auto found = find_item(*item->submenu(), title)) return found;
  }
  return nullptr;
}

// Every item with an action, anywhere in the menu.
inline void items_with_actions(const ak::Menu& menu,
                               std::vector<std::shared_ptr<ak::MenuItem>>& out) {
  for (const auto& item : menu.item_array()) {
    if (!item->action().empty()) out.push_back(item);
    if (item->has_submenu()) items_with_actions(*item->submenu(), out);
  }
}

class MenuBarTest : public ContentAreaTest {
 protected:
  void SetUp() override {
    ContentAreaTest::SetUp();
    ak::ResponderChain::set_application_object(&application_actions);
    window().make_key_and_order_front();
    QApplication::setActiveWindow(window().widget());
    ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window().widget(); }));
    QApplication::processEvents();
  }

  std::shared_ptr<ak::MenuItem> item(const std::string& title) {
    return find_item(*ak::MenuBar::main_menu(), title);
  }
  std::shared_ptr<ak::MenuItem> by_action(const std::string& action) {
    std::vector<std::shared_ptr<ak::MenuItem>> all;
    items_with_actions(*ak::MenuBar::main_menu(), all);
    for (const auto& i : all)
      if (i->action() == action) return i;
    ADD_FAILURE() << "no item sends " << action;
    return ak::MenuItem::make("");
  }
  // Validates the whole bar from the focused view, as it is before a menu shows.
  void refresh() {
    QApplication::processEvents();
    ak::MenuBar::refresh();
  }
  bool enabled(const std::string& title) {
    auto i = item(title);
    EXPECT_TRUE(i) << title;
    return i && i->is_enabled();
  }
  // A key to the focused widget, then the chosen command's turn of the event loop.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, mods);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // The widget's action of that title; none when it has no such action.
  static QAction* action_titled(const QWidget* widget, const QString& title) {
    for (QAction* a : widget->actions())
      if (a->text() == title) return a;
    return nullptr;
  }
  // The widget of the bar's menu of that title (its entry's text carries the mnemonic mark).
  static QMenu* bar_menu(const QString& title) {
    for (const auto& i : ak::MenuBar::main_menu()->item_array())
      if (i->has_submenu() && i->title() == title.toStdString())
        return ak::MenuBar::widget_for_menu(*i->submenu());
    return nullptr;
  }
  // Opens the bar's menu of that title by a click on its title, as a user does.
  QPointer<QMenu> open_bar_menu(const QString& title) {
    QMenuBar* bar = ak::MenuBar::widget();
    if (!bar) {
      ADD_FAILURE() << "no menu bar";
      return nullptr;
    }
    QMenu* widget = bar_menu(title);
    if (!widget) {
      ADD_FAILURE() << "no menu " << title.toStdString();
      return nullptr;
    }
    QAction* a = widget->menuAction();
    QPointer<QMenu> menu = a->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
    EXPECT_TRUE(t::run_until([&] { return menu && menu->isVisible(); })) << title.toStdString();
    return menu;
  }
  // Chooses an item of the bar's menu by clicks on the menu's title and then on the item, as a user
  // does; false (with a failure) when the item is missing or disabled. Offscreen no window is
  // active once the menu has gone (a window manager gives it back), so the window is made active
  // again.
  bool choose_from_bar(const QString& menu_title, const QString& item_title) {
    QPointer<QMenu> menu = open_bar_menu(menu_title);
    if (!menu) return false;
    QAction* chosen = action_titled(menu, item_title);
    if (!chosen || !chosen->isEnabled()) {
      ADD_FAILURE() << item_title.toStdString() << (chosen ? " is disabled" : " is missing");
      QTest::keyClick(menu, Qt::Key_Escape);
      return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    const bool closed = t::run_until([&] { return !menu || !menu->isVisible(); });
    EXPECT_TRUE(closed) << menu_title.toStdString() << " stays open";
    QApplication::processEvents();
    QApplication::setActiveWindow(window().widget());
    EXPECT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window().widget(); }));
    return closed;
  }
  QPlainTextEdit* editor_widget() { return editor().edit_field()->text_edit(); }
  // The editor's find bar, as its key shows it (Ctrl+F, or Ctrl+Alt+F with replace): its fields
  // and its buttons by title.
  struct FindBar {
    ak::TextFinder* finder = nullptr;
    QWidget* bar = nullptr;
    QLineEdit* find_field = nullptr;
    QLineEdit* replace_field = nullptr;
    QPushButton* button(const QString& title) const {
      for (auto* b : bar->findChildren<QPushButton*>())
        if (b->text() == title) return b;
      ADD_FAILURE() << "no button " << title.toStdString();
      return nullptr;
    }
  };
  FindBar show_find_bar(bool with_replace) {
    press(Qt::Key_F, with_replace ? Qt::ControlModifier | Qt::AltModifier : Qt::ControlModifier);
    FindBar found;
    found.finder = &editor().edit_field()->text_finder();
    found.bar = found.finder->find_bar_view()->widget();
    for (auto* field : found.bar->findChildren<QLineEdit*>())
      (field->placeholderText() == "Find" ? found.find_field : found.replace_field) = field;
    EXPECT_TRUE(found.finder->is_find_bar_visible());
    EXPECT_EQ(found.finder->is_replace_visible(), with_replace);
    return found;
  }
  // The web view of the shown note's page, or null.
  QWebEngineView* shown_engine_view() {
    auto child = std::dynamic_pointer_cast<NoteController>(
        content->preview_controller()->current_controller());
    return child && child->webview() ? child->webview()->engine_view() : nullptr;
  }
  // The widget of the page that takes the keyboard focus.
  static QWidget* page_focus_widget(QWebEngineView* engine) {
    return engine->focusProxy() ? engine->focusProxy() : engine;
  }
  // Gives the widget the keyboard focus, its window activated first where it is not (on an X
  // display without a window manager nobody gives the activation back once the window lost it).
  void focus(QWidget* widget) {
    if (QApplication::activeWindow() != widget->window()) {
      widget->window()->activateWindow();
      QApplication::setActiveWindow(widget->window());
    }
    widget->setFocus();
    ASSERT_TRUE(t::run_until([&] { return QApplication::focusWidget() == widget; }));
    QApplication::processEvents();
  }
  // Shows the note and opens it in the editor with the focus in the text.
  void edit(const std::string& name) {
    select(note(name));
    content->edit_or_save_menu();
    ASSERT_TRUE(content->is_currently_editing());
    focus(editor_widget());
  }

  // Opening a menu changes nothing drawn outside it, the editor above all: each menu of the bar,
  // opened by a click and reached from the menu beside it by the arrow keys, leaves the window's
  // pixels as they were. The Edit and Format menus reached by the keys (where Qt's bar holds the
  // keyboard focus) offer the editor's commands as they do when clicked, and run them in the text.
  void open_each_menu_and_compare_the_window() {
    edit("A");
    QPlainTextEdit* text = editor_widget();
    t::run_for(0.2);
    const QImage before = window_outside_bar_and_caret(window(), text);
    QMenuBar* bar = ak::MenuBar::widget();
    ASSERT_TRUE(bar);
    const auto closed = [&] {
      if (QWidget* open = QApplication::activePopupWidget()) open->close();
      QApplication::processEvents();
      QApplication::setActiveWindow(window().widget());
      ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window().widget(); }));
      focus(text);
    };
    // The editor's own commands in each menu, which only the editor offers.
    const std::map<std::string, std::vector<QString>> editors_commands = {
        {"File", {}},
        {"Edit", {"Select All", "Select Line", "Move Line Up"}},
        {"Format", {"Strong", "Insert Table", "# Heading"}},
        {"View", {}}};
    const std::map<std::string, std::string> before_it = {
        {"Edit", "File"}, {"Format", "Edit"}, {"View", "Format"}};
    for (const auto& [title, commands] : editors_commands) {
      for (const bool by_keys : {false, true}) {
        if (by_keys && !before_it.contains(title)) continue;
        SCOPED_TRACE(title + (by_keys ? " reached by the Right key" : " clicked"));
        QPointer<QMenu> menu = bar_menu(QString::fromStdString(title));
        ASSERT_TRUE(menu);
        if (by_keys) {
          QPointer<QMenu> beside = open_bar_menu(QString::fromStdString(before_it.at(title)));
          ASSERT_TRUE(beside);
          QTest::keyClick(beside, Qt::Key_Right);
          ASSERT_TRUE(t::run_until([&] { return menu && menu->isVisible(); }));
        } else {
          ASSERT_TRUE(open_bar_menu(QString::fromStdString(title)));
        }
        t::run_for(0.3);
        for (const QString& command : commands) {
          QAction* a = action_titled(menu, command);
          ASSERT_TRUE(a) << command.toStdString();
          EXPECT_TRUE(a->isEnabled()) << command.toStdString();
        }
        EXPECT_EQ(window_outside_bar_and_caret(window(), text), before);
        closed();
      }
    }

    // A command of the Format menu reached by the keys acts on the text.
    QPointer<QMenu> edit_menu = open_bar_menu("Edit");
    QTest::keyClick(edit_menu, Qt::Key_Right);
    QPointer<QMenu> format = bar_menu("Format");
    ASSERT_TRUE(t::run_until([&] { return format && format->isVisible(); }));
    QAction* heading = action_titled(format, "# Heading");
    ASSERT_TRUE(heading && heading->isEnabled());
    editor().edit_field()->set_selected_range({0, 0});
    QTest::mouseClick(format, Qt::LeftButton, {}, format->actionGeometry(heading).center());
    ASSERT_TRUE(t::run_until([&] { return !format || !format->isVisible(); }));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(editor().content().substr(0, 14), "# alpha line 1");
  }

  ak::ApplicationActions application_actions;
};

}  // namespace content_test
