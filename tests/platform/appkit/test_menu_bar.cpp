// The menu bar: shown at the top of its window above the toolbar strip; key equivalents as
// shortcuts that go along the chain from the focused view (its view, its controller, the window,
// the application object, the delegate); items nobody takes, or that fail validation when the
// key comes, do nothing and leave the key to the focused widget; no shortcut acts under a modal
// dialog; the bar reached from the keyboard (F10, Alt alone, Alt with a title's letter).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Actions.h"
#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PrintInfo.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
using radodora::testing::run_until;

// Takes the actions it is given, validates by a flag, records what it gets.
class Recorder : public ViewController {
 public:
  Recorder(std::vector<std::string> actions, std::string name, std::vector<std::string>& log)
      : actions_(std::move(actions)), name_(std::move(name)), log_(log) {}
  bool enabled = true;
  bool responds_to_action(const std::string& a) const override {
    return std::find(actions_.begin(), actions_.end(), a) != actions_.end();
  }
  void perform_action(const std::string& a, UserInterfaceItem&) override {
    log_.push_back(name_ + " " + a);
  }
  bool validate_user_interface_item(UserInterfaceItem&) override { return enabled; }

 private:
  std::vector<std::string> actions_;
  std::string name_;
  std::vector<std::string>& log_;
};

struct AppObject : Responder {
  std::vector<std::string>* log = nullptr;
  bool responds_to_action(const std::string& a) const override { return a == "about:"; }
  void perform_action(const std::string& a, UserInterfaceItem&) override {
    log->push_back("application " + a);
  }
};

// A view holding a line edit that takes the focus.
class FieldView : public View {
 public:
  FieldView() {
    field = new QLineEdit(widget());
    field->setGeometry(0, 0, 100, 20);
  }
  QLineEdit* field;
};

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make(Rect(100, 100, 400, 300));
    // Two panes, each with its own controller and a field to focus.
    left =
        std::make_shared<Recorder>(std::vector<std::string>{"shiftRight:", "left:"}, "left", log);
    right = std::make_shared<Recorder>(std::vector<std::string>{}, "right", log);
    left_view = std::make_shared<FieldView>();
    right_view = std::make_shared<FieldView>();
    left->set_view(left_view);
    right->set_view(right_view);
    window->content_view()->add_subview(left_view);
    window->content_view()->add_subview(right_view);
    left_view->set_frame(Rect(0, 0, 200, 100));
    right_view->set_frame(Rect(200, 0, 200, 100));
    toolbar = View::make();
    window->set_toolbar_view(toolbar, 30);

    app.log = &log;
    ResponderChain::set_application_object(&app);
    ResponderChain::set_application_responder(&delegate_responder);

    auto main = Menu::make("Main");
    auto edit_item = main->add_item_with_title("Edit");
    auto edit = Menu::make("Edit");
    edit_item->set_submenu(edit);
    shift = edit->add_item_with_title("Shift Right", "shiftRight:", "\t");
    shift->set_key_equivalent_modifier_mask(0);
    left_item = edit->add_item_with_title("Left Only", "left:", "l");
    about = edit->add_item_with_title("About", "about:", "b");
    nobody = edit->add_item_with_title("Nobody", "nobody:", "y");
    edit->add_item(MenuItem::separator_item());
    close = edit->add_item_with_title("Close", actions::kPerformClose, "w");
    MenuBar::set_main_menu(main);
    MenuBar::show_in_window(window.get());

    window->make_key_and_order_front();
    QApplication::setActiveWindow(window->widget());
    ASSERT_TRUE(run_until([&] { return QApplication::activeWindow() == window->widget(); }));
  }
  void TearDown() override {
    MenuBar::reset();
    ResponderChain::set_application_object(nullptr);
    ResponderChain::set_application_responder(nullptr);
  }
  void focus(FieldView& view) {
    view.field->setFocus();
    ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == view.field; }));
    QApplication::processEvents();  // the bar's refresh after the focus change
  }
  // A second window of ours, without a bar, holding one field.
  static std::pair<std::shared_ptr<Window>, std::shared_ptr<FieldView>> second_window() {
    auto other = Window::make(Rect(600, 100, 300, 200));
    auto pane = std::make_shared<FieldView>();
    other->content_view()->add_subview(pane);
    pane->set_frame(Rect(0, 0, 200, 100));
    return {other, pane};
  }
  // Sends the key to the focused widget and lets the chosen action run.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    QApplication::processEvents();
    QApplication::processEvents();
  }

  std::vector<std::string> log;
  std::shared_ptr<Window> window;
  std::shared_ptr<Recorder> left, right;
  std::shared_ptr<FieldView> left_view, right_view;
  std::shared_ptr<View> toolbar;
  AppObject app;
  Responder delegate_responder;
  std::shared_ptr<MenuItem> shift, left_item, about, nobody, close;
};

TEST_F(MenuBarTest, TheBarStandsAboveTheToolbarStrip) {
  QMenuBar* bar = MenuBar::widget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->window(), window->widget());
  EXPECT_EQ(bar->geometry().top(), 0);
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(toolbar->frame().origin.y, bar->height());
  EXPECT_EQ(window->content_view()->frame().origin.y, bar->height() + 30);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions().front()->text(), "&Edit");  // Alt+E opens it
}

TEST_F(MenuBarTest, KeysGoAlongTheChainFromTheFocusedView) {
  focus(*left_view);
  press(Qt::Key_L, Qt::ControlModifier);
  press(Qt::Key_B, Qt::ControlModifier);  // past the views and the window: the application object
  EXPECT_EQ(log, (std::vector<std::string>{"left left:", "application about:"}));

  // From the other pane the left controller is not on the chain: its item is disabled.
  focus(*right_view);
  log.clear();
  press(Qt::Key_L, Qt::ControlModifier);
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_FALSE(left_item->is_enabled());
  EXPECT_FALSE(nobody->is_enabled());
}

TEST_F(MenuBarTest, PlainTabIsTheCommandOnlyWhereItsResponderIsOnTheChain) {
  focus(*left_view);
  press(Qt::Key_Tab);
  EXPECT_EQ(log, std::vector<std::string>{"left shiftRight:"});
  EXPECT_EQ(QApplication::focusWidget(), left_view->field);  // the key was the command's

  // In the other pane nobody takes it: Tab moves the focus as it always does.
  focus(*right_view);
  log.clear();
  press(Qt::Key_Tab);
  EXPECT_TRUE(log.empty());
  EXPECT_NE(QApplication::focusWidget(), right_view->field);
}

TEST_F(MenuBarTest, AnItemIsValidatedAgainWhenItsKeyComes) {
  focus(*left_view);
  ASSERT_TRUE(left_item->is_enabled());
  // The state changes without the bar hearing of it: the key must not act.
  left->enabled = false;
  press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(left_item->is_enabled());
  left->enabled = true;
  MenuBar::refresh();
  press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(log, std::vector<std::string>{"left left:"});
}

TEST_F(MenuBarTest, AMenuIsValidatedJustBeforeItShows) {
  focus(*left_view);
  left->enabled = false;
  QMenu* edit = MenuBar::widget()->actions().front()->menu();
  ASSERT_NE(edit, nullptr);
  edit->popup(QPoint(0, 0));
  ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
  const auto actions = edit->actions();
  auto found = std::find_if(actions.begin(), actions.end(),
                            [](QAction* a) { return a->text() == "Left Only"; });
  ASSERT_NE(found, actions.end());
  EXPECT_FALSE((*found)->isEnabled());
  EXPECT_EQ((*found)->shortcut(), QKeySequence("Ctrl+L"));
  edit->close();
}

TEST_F(MenuBarTest, NoShortcutActsUnderAModalDialog) {
  focus(*left_view);
  QDialog dialog(window->widget());
  auto* field = new QLineEdit(&dialog);
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    run_until([&] { return QApplication::activeModalWidget() == &dialog; });
    field->setFocus();
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    QApplication::processEvents();
    pressed = true;
    dialog.reject();
  });
  dialog.exec();
  ASSERT_TRUE(pressed);
  QApplication::processEvents();
  EXPECT_TRUE(log.empty());
}

// An alert that waits for its answer holds every window of ours, not only the one it stands on:
// no key of the bar acts in another window meanwhile (the window a command would open could
// cover the question).
TEST_F(MenuBarTest, NoShortcutActsInAnyWindowWhileAnAlertWaitsForItsAnswer) {
  auto [other, pane] = second_window();
  other->order_front();
  focus(*left_view);
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = nullptr;
    run_until(
        [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); });
    ASSERT_TRUE(box);
    pane->field->setFocus();
    QTest::keyClick(pane->field, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(left_view->field, Qt::Key_L, Qt::ControlModifier);
    QApplication::processEvents();
    QApplication::processEvents();
    pressed = true;
    box->buttons().front()->click();
  });
  pf::AlertRequest question{"Send the report?", "", pf::AlertStyle::Informational, {"OK"}};
  EXPECT_EQ(present_alert(question), 0);
  ASSERT_TRUE(pressed);
  QApplication::processEvents();
  EXPECT_TRUE(log.empty());
  other->order_out();
}

TEST_F(MenuBarTest, TheWindowClosesThroughItsShouldCloseHandler) {
  focus(*right_view);
  int asked = 0;
  window->set_should_close_handler([&] {
    ++asked;
    return false;
  });
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window->is_visible());
  window->set_should_close_handler(nullptr);
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window->is_visible());
}

}  // namespace

namespace {

TEST_F(MenuBarTest, ShortcutsActInOurOtherWindowsAlongTheirOwnChain) {
  // A second window of ours without a bar: the bar's keys act there, from its focused view.
  auto [other, pane] = second_window();
  other->make_key_and_order_front();
  QApplication::setActiveWindow(other->widget());
  ASSERT_TRUE(run_until([&] { return QApplication::activeWindow() == other->widget(); }));
  focus(*pane);
  press(Qt::Key_B, Qt::ControlModifier);
  press(Qt::Key_L, Qt::ControlModifier);  // the main window's pane is not on this chain
  EXPECT_EQ(log, std::vector<std::string>{"application about:"});
  // Close acts on the window the focus is in, alone.
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(other->is_visible());
  EXPECT_TRUE(window->is_visible());
}

}  // namespace

namespace {

// Triggers the bar's entry with this text, as a click in the open menu does.
void choose_in_bar(const QString& text) {
  for (QAction* top : MenuBar::widget()->actions())
    for (QAction* a : top->menu()->actions())
      if (a->text() == text) {
        ASSERT_TRUE(a->isEnabled()) << text.toStdString();
        a->trigger();
        QApplication::processEvents();
        QApplication::processEvents();
        return;
      }
  FAIL() << "no entry " << text.toStdString();
}

TEST_F(MenuBarTest, TheStandardEditsReachTheFocusedTextWidget) {
  auto edit = MenuBar::main_menu()->item_at_index(0)->submenu();
  auto select_all = edit->add_item_with_title("Select All", actions::kSelectAll, "a");
  auto cut = edit->add_item_with_title("Cut", actions::kCut, "x");
  auto undo = edit->add_item_with_title("Undo", actions::kUndo, "z");
  MenuBar::refresh();
  focus(*left_view);
  // An empty field: nothing to select, cut or undo.
  EXPECT_FALSE(select_all->is_enabled());
  EXPECT_FALSE(cut->is_enabled());
  EXPECT_FALSE(undo->is_enabled());

  QTest::keyClicks(left_view->field, "word");
  MenuBar::refresh();
  EXPECT_FALSE(cut->is_enabled());  // no selection
  choose_in_bar("Select All");
  EXPECT_EQ(left_view->field->selectedText(), "word");
  EXPECT_TRUE(cut->is_enabled());
  choose_in_bar("Cut");
  EXPECT_EQ(left_view->field->text(), "");
  ASSERT_TRUE(undo->is_enabled());
  choose_in_bar("Undo");
  EXPECT_EQ(left_view->field->text(), "word");

  // A read-only field offers no cut.
  left_view->field->setReadOnly(true);
  left_view->field->selectAll();
  MenuBar::refresh();
  EXPECT_FALSE(cut->is_enabled());
}

}  // namespace

namespace {

TEST_F(MenuBarTest, TheTextViewAnswersTheStandardEditsThroughItsUndoManager) {
  auto text = TextView::make(Rect(0, 100, 400, 100));
  window->content_view()->add_subview(text);
  text->set_string("one");
  text->set_selected_range(TextRange{3, 0});
  ASSERT_TRUE(text->insert_text(u" two"));
  ASSERT_TRUE(window->make_first_responder(text.get()));
  ASSERT_TRUE(run_until([&] { return ResponderChain::first_responder_view() == text.get(); }));

  auto undo = MenuItem::make("Undo", actions::kUndo);
  auto redo = MenuItem::make("Redo", actions::kRedo);
  auto cut = MenuItem::make("Cut", actions::kCut);
  const View* from = ResponderChain::first_responder_view();
  EXPECT_EQ(ResponderChain::target_for_action(actions::kUndo, from), text.get());
  EXPECT_TRUE(ResponderChain::validate(*undo, nullptr, from));
  EXPECT_FALSE(ResponderChain::validate(*redo, nullptr, from));
  EXPECT_FALSE(ResponderChain::validate(*cut, nullptr, from));  // nothing selected
  ASSERT_TRUE(ResponderChain::send_action(actions::kUndo, nullptr, *undo, from));
  EXPECT_EQ(text->string(), "one");
  EXPECT_TRUE(text->undo_manager()->can_redo());
  EXPECT_TRUE(ResponderChain::validate(*redo, nullptr, from));

  // Read-only: no undo, no cut.
  text->set_editable(false);
  EXPECT_FALSE(ResponderChain::validate(*redo, nullptr, from));
}

}  // namespace

namespace {

// Closing a menu of the bar gives the keyboard focus back to the widget that had it: after
// Escape, Qt's bar would keep the focus for its own keyboard navigation, so typed letters chose
// menus and the bar's commands were judged from no view at all.
TEST_F(MenuBarTest, EscapeFromAMenuGivesTheFocusBackToTheWidgetThatHadIt) {
  focus(*left_view);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The bar's widgets are made anew after focus changes: taken afresh each time.
    QMenuBar* bar = MenuBar::widget();
    QAction* edit_title = bar->actions().front();
    QPointer<QMenu> edit = edit_title->menu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit_title).center());
    ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(run_until([&] { return !edit || !edit->isVisible(); }));
    // The offscreen platform leaves no window active once the menu's window has gone, where a
    // window manager gives the activation back: the window's own focus is what it gets back.
    radodora::testing::run_for(0.2);
    QApplication::setActiveWindow(window->widget());
    ASSERT_TRUE(run_until([&] { return QApplication::activeWindow() == window->widget(); }));
    ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }, 2))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
  }
  QApplication::processEvents();
  QTest::keyClicks(QApplication::focusWidget(), "ab");
  EXPECT_EQ(left_view->field->text(), "ab");
  EXPECT_TRUE(left_item->is_enabled());
  press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(log, std::vector<std::string>{"left left:"});
}

// The controller that a window controller holds for the window's content is on the window's chain
// wherever the focus is in that window: in a view under it, in the toolbar strip, or nowhere.
TEST_F(MenuBarTest, TheWindowsContentControllerTakesItsCommandsWhereverTheFocusIs) {
  auto content = std::make_shared<Recorder>(std::vector<std::string>{"content:"}, "content", log);
  content->set_view(View::make());
  window->content_view()->add_subview(content->view());
  content->view()->set_frame(Rect(0, 100, 400, 100));
  auto controller = WindowController::make(window);
  controller->set_content_view_controller(content);
  auto edit = MenuBar::main_menu()->item_at_index(0)->submenu();
  auto item = edit->add_item_with_title("Content", "content:", "k");
  auto* button = new QPushButton("Strip", toolbar->widget());
  button->setFocusPolicy(Qt::StrongFocus);
  button->show();

  struct Case {
    const char* where;
    std::function<void()> put_focus;
  };
  const std::vector<Case> cases{
      {"a field outside its view", [&] { focus(*right_view); }},
      {"the toolbar strip",
       [&] {
         button->setFocus();
         ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == button; }));
       }},
      {"no widget",
       [&] {
         if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
         ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == nullptr; }));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    log.clear();
    c.put_focus();
    QApplication::processEvents();
    MenuBar::refresh();
    EXPECT_TRUE(item->is_enabled());
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window->widget();
    QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(log, std::vector<std::string>{"content content:"});
  }
}

TEST(ApplicationObject, PageSetupChangesTheSharedPrintInformationOnlyWhenAccepted) {
  ApplicationActions app;
  auto item = MenuItem::make("Page Setup...", actions::kRunPageLayout);
  const auto before = platform::foundation::PrintInfo::shared()->settings();
  // Cancel: nothing changes, even after the dialog's printer was changed.
  ApplicationActions::set_page_setup_runner_for_testing([](QPageSetupDialog& dialog) {
    dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
    return false;
  });
  app.perform_action(actions::kRunPageLayout, *item);
  EXPECT_EQ(platform::foundation::PrintInfo::shared()->settings(), before);

  ApplicationActions::set_page_setup_runner_for_testing([](QPageSetupDialog& dialog) {
    dialog.printer()->setPageSize(QPageSize(QPageSize::A5));
    dialog.printer()->setPageOrientation(QPageLayout::Landscape);
    return true;
  });
  app.perform_action(actions::kRunPageLayout, *item);
  const auto& after = platform::foundation::PrintInfo::shared()->settings();
  EXPECT_EQ(after.paper_name, "iso-a5");
  EXPECT_EQ(after.orientation, platform::foundation::PrintInfo::Orientation::Landscape);
  ApplicationActions::set_page_setup_runner_for_testing(nullptr);
  platform::foundation::PrintInfo::set_shared(
      std::make_shared<platform::foundation::PrintInfo>(before));
}

TEST(ApplicationObject, AboutNamesTheApplicationAndItsVersion) {
  auto& bundle = platform::foundation::Bundle::main();
  using platform::foundation::Value;
  bundle.set_info_dictionary_for_testing({{"CFBundleDisplayName", Value("Notes & More")},
                                          {"CFBundleShortVersionString", Value("1.7.0")},
                                          {"CFBundleVersion", Value("42")}});
  radodora::testing::AlertRecorder::clear();
  ApplicationActions app;
  auto item = MenuItem::make("About", actions::kOrderFrontStandardAboutPanel);
  ASSERT_TRUE(app.responds_to_action(actions::kOrderFrontStandardAboutPanel));
  EXPECT_FALSE(app.responds_to_action(actions::kHideOtherApplications));  // nothing behind it
  app.perform_action(actions::kOrderFrontStandardAboutPanel, *item);
  const auto alerts = radodora::testing::AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "Notes & More");
  EXPECT_EQ(alerts[0].informative, "Version 1.7.0 (42)");
  bundle.reset_for_testing();
}

}  // namespace

namespace {

// ---- The bar from the keyboard ----------------------------------------------------------------

// The key goes where a user's key goes: to the open menu, else to the focused widget.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* to = QApplication::activePopupWidget();
  if (!to) to = QApplication::focusWidget();
  ASSERT_TRUE(to);
  QTest::keyClick(to, k, mods);
  QApplication::processEvents();
  QApplication::processEvents();
}

// Alt pressed and let go with nothing between.
void tap_alt() {
  QWidget* to = QApplication::focusWidget();
  ASSERT_TRUE(to);
  QTest::keyPress(to, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(to, Qt::Key_Alt, Qt::NoModifier);
  QApplication::processEvents();
}

QString active_text(QWidget* menu_or_bar) {
  QAction* a = nullptr;
  if (auto* menu = qobject_cast<QMenu*>(menu_or_bar)) a = menu->activeAction();
  if (auto* bar = qobject_cast<QMenuBar*>(menu_or_bar)) a = bar->activeAction();
  return a ? a->text() : QString();
}

// Each title gets a letter no earlier title has, the first letter of one of its words where it
// can; only the bar's entry shows the mark, and Alt with the letter opens that menu.
TEST_F(MenuBarTest, EveryTitleGetsItsOwnMnemonic) {
  struct Case {
    std::vector<std::string> titles;
    std::vector<QString> shown;
  };
  const std::vector<Case> cases{
      {{"Radodora Markdown", "File", "Edit", "Format", "View", "Window", "Help"},
       {"&Radodora Markdown", "&File", "&Edit", "F&ormat", "&View", "&Window", "&Help"}},
      {{"Tools & More", "Tools", "More Tools"}, {"&Tools && More", "T&ools", "&More Tools"}},
      {{"Go", "Go", "Go"}, {"&Go", "G&o", "Go"}},
  };
  for (const auto& c : cases) {
    auto main = Menu::make("Main");
    std::vector<std::shared_ptr<Menu>> menus;
    for (const auto& title : c.titles) {
      menus.push_back(Menu::make(title));
      menus.back()->add_item_with_title("Left Only", "left:");
      main->add_item_with_title(title)->set_submenu(menus.back());
    }
    MenuBar::set_main_menu(main);
    std::vector<QString> shown;
    for (QAction* top : MenuBar::widget()->actions())
      shown.push_back(top->text());
    EXPECT_EQ(shown, c.shown);
    for (size_t i = 0; i < c.titles.size(); ++i)
      EXPECT_EQ(main->item_at_index(static_cast<int64_t>(i))->title(), c.titles[i]);
  }
  // "G&o": Alt+O opens the second of the three.
  focus(*left_view);
  QMenu* second = MenuBar::widget()->actions()[1]->menu();
  key(Qt::Key_O, Qt::AltModifier);
  ASSERT_TRUE(run_until([&] { return second->isVisible(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(run_until([&] { return !QApplication::activePopupWidget(); }));
}

// F10 opens the first menu with its first item chosen; the arrows walk the items and the bar,
// Return runs the chosen item from the view that had the focus, Escape and a second F10 leave; the
// focus is back where it was each time.
TEST_F(MenuBarTest, F10OpensTheFirstMenuAndTheArrowsAndReturnRunAnItem) {
  auto view_item = MenuBar::main_menu()->add_item_with_title("View");
  view_item->set_submenu(Menu::make("View"));
  view_item->submenu()->add_item_with_title("Left Only", "left:");
  MenuBar::refresh();
  focus(*left_view);
  QMenu* edit = MenuBar::widget_for_menu(*MenuBar::main_menu()->item_at_index(0)->submenu());
  QMenu* view = MenuBar::widget_for_menu(*view_item->submenu());
  ASSERT_TRUE(edit && view);

  key(Qt::Key_F10);
  ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
  EXPECT_EQ(active_text(edit), "Shift Right");
  key(Qt::Key_Down);
  EXPECT_EQ(active_text(edit), "Left Only");
  key(Qt::Key_Return);
  ASSERT_TRUE(run_until([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{"left left:"});
  EXPECT_FALSE(QApplication::activePopupWidget());
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }));

  // F10 twice: open, then leave.
  key(Qt::Key_F10);
  ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
  key(Qt::Key_F10);
  ASSERT_TRUE(run_until([&] { return !edit->isVisible(); }));
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }));

  // Right walks to the next menu; Escape leaves the bar altogether.
  key(Qt::Key_F10);
  ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
  key(Qt::Key_Right);
  ASSERT_TRUE(run_until([&] { return view->isVisible() && !edit->isVisible(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(run_until([&] { return !QApplication::activePopupWidget(); }));
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }));
  QTest::keyClicks(left_view->field, "ab");
  EXPECT_EQ(left_view->field->text(), "ab");
}

// Alt alone highlights the first title and the bar holds the focus until a menu is chosen or Escape
// leaves; the menus it opens are judged from the view that had the focus, as a click's are; a
// refresh meanwhile leaves the highlighted title as it is.
TEST_F(MenuBarTest, AltAloneHighlightsTheFirstTitleAndTheChainStartsWhereTheFocusWas) {
  focus(*left_view);
  QMenuBar* bar = MenuBar::widget();
  QMenu* edit = bar->actions().front()->menu();
  tap_alt();
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == bar; }));
  EXPECT_EQ(active_text(bar), "&Edit");
  MenuBar::refresh();
  EXPECT_EQ(bar->actions().front()->menu(), edit) << "the entries stay through a refresh";
  EXPECT_EQ(active_text(bar), "&Edit");
  EXPECT_EQ(ResponderChain::first_responder_view(), left_view.get());

  key(Qt::Key_Down);
  ASSERT_TRUE(run_until([&] { return edit->isVisible(); }));
  EXPECT_TRUE(left_item->is_enabled()) << "judged from the left pane, which had the focus";
  QAction* left_action = nullptr;
  for (QAction* a : edit->actions())
    if (a->text() == "Left Only") left_action = a;
  ASSERT_TRUE(left_action);
  EXPECT_TRUE(left_action->isEnabled());
  edit->setActiveAction(left_action);
  key(Qt::Key_Return);
  ASSERT_TRUE(run_until([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{"left left:"});
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }));

  // Alt, then Escape: nothing chosen, the focus back in the field.
  tap_alt();
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == bar; }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == left_view->field; }));
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
