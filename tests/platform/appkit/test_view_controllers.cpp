/*
 * Checks when view controllers load, appear and hold their children, and which button index an
 * alert answers. The controller tests change real windows and view trees, then compare the hook
 * names that a recording subclass collected, clearing the list where a comparison should start
 * afresh. Most alert tests queue a zero-delay timer before calling present_alert, because without
 * a completion that call does not return until the dialog is answered. The timer's callback runs
 * inside the dialog's event loop, finds the visible message box among the top-level widgets and
 * acts on it; queued after the call, it would never get to run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
using radodora::testing::LogCapture;

// Records its hooks in order.
class Recording : public ViewController {
 public:
  // Filled by the hooks below in the order they run. Tests clear it to leave earlier steps out of
  // a comparison.
  std::vector<std::string> calls;
  bool throw_in_will_appear = false;

 protected:
  // Records its name before handing over the view, so a load reads as load_view followed by
  // did_load.
  void load_view() override {
    calls.push_back("load_view");
    set_view(View::make(Rect(0, 0, 50, 50)));
  }
  void view_did_load() override { calls.push_back("did_load"); }
  // The name is recorded before the throw, so a failing hook still shows up in the list.
  void view_will_appear() override {
    calls.push_back("will_appear");
    if (throw_in_will_appear) throw std::runtime_error("boom");
  }
  void view_did_appear() override { calls.push_back("did_appear"); }
  void view_will_disappear() override { calls.push_back("will_disappear"); }
  void view_did_disappear() override { calls.push_back("did_disappear"); }
};

using Calls = std::vector<std::string>;

TEST(ViewControllers, TheViewLoadsOnceOnFirstRequest) {
  auto c = std::make_shared<Recording>();
  EXPECT_FALSE(c->is_view_loaded());
  const auto& v = c->view();
  EXPECT_TRUE(c->is_view_loaded());
  EXPECT_EQ(c->view(), v);
  // Asking is_view_loaded did not load anything, and the repeated requests for the view added no
  // second pair.
  EXPECT_EQ(c->calls, (Calls{"load_view", "did_load"}));

  // Without an override the controller makes an empty view.
  auto plain = std::make_shared<ViewController>();
  EXPECT_NE(plain->view(), nullptr);
  EXPECT_EQ(plain->view()->frame(), Rect());
}

TEST(ViewControllers, AppearanceFollowsWhatIsVisibleInAWindow) {
  auto window = Window::make(Rect(0, 0, 300, 200));
  window->make_key_and_order_front();
  auto c = std::make_shared<Recording>();
  // Loads the view up front, so the loading hooks are cleared away and only appearance notices are
  // compared from here on.
  c->view();
  c->calls.clear();

  // Off-window: nothing appears.
  EXPECT_FALSE(c->is_appeared());

  // Added to a shown window's tree: appears once.
  window->content_view()->add_subview(c->view());
  EXPECT_EQ(c->calls, (Calls{"will_appear", "did_appear"}));
  EXPECT_TRUE(c->is_appeared());
  EXPECT_EQ(c->window(), window.get());

  // Hidden and shown again (as a collapsing split pane does).
  c->calls.clear();
  c->view()->set_hidden(true);
  EXPECT_EQ(c->calls, (Calls{"will_disappear", "did_disappear"}));
  c->view()->set_hidden(true);
  EXPECT_EQ(c->calls.size(), 2u) << "no second notice for the same state";
  c->view()->set_hidden(false);
  // The list was not cleared after hiding, so it holds that pair as well as the new one.
  EXPECT_EQ(c->calls, (Calls{"will_disappear", "did_disappear", "will_appear", "did_appear"}));

  // An ancestor hidden, the window ordered out and back.
  c->calls.clear();
  auto holder = View::make(Rect(0, 0, 100, 100));
  window->content_view()->add_subview(holder);
  holder->add_subview(c->view());
  // Drops whatever moving the view into the holder recorded; the next comparison covers only
  // hiding and ordering out.
  c->calls.clear();
  holder->set_hidden(true);
  holder->set_hidden(false);
  window->order_out();
  window->order_front();
  // The controller's own view is not touched in these steps. The holder's hide and show give the
  // first four entries, the window's order out and back the last four.
  EXPECT_EQ(c->calls, (Calls{"will_disappear", "did_disappear", "will_appear", "did_appear",
                             "will_disappear", "did_disappear", "will_appear", "did_appear"}));

  // Taken out of the tree.
  c->calls.clear();
  c->view()->remove_from_superview();
  EXPECT_EQ(c->calls, (Calls{"will_disappear", "did_disappear"}));
  EXPECT_FALSE(c->is_appeared());
}

TEST(ViewControllers, AFailingHookIsLoggedAndTheOthersStillRun) {
  auto window = Window::make(Rect(0, 0, 300, 200));
  window->make_key_and_order_front();
  auto c = std::make_shared<Recording>();
  c->throw_in_will_appear = true;
  c->view();
  c->calls.clear();
  // Must exist before the view is added, since the hooks run, and the failure is logged, during
  // add_subview.
  LogCapture log;
  window->content_view()->add_subview(c->view());
  // The exception stops neither the next hook nor add_subview, which returns normally to its
  // caller.
  EXPECT_EQ(c->calls, (Calls{"will_appear", "did_appear"}));
  EXPECT_TRUE(log.contains("viewWillAppear failed: boom"));
}

TEST(ViewControllers, AControllerGoneBeforeItsViewIsNeverCalled) {
  auto window = Window::make(Rect(0, 0, 300, 200));
  window->make_key_and_order_front();
  std::shared_ptr<View> kept;
  {
    auto c = std::make_shared<Recording>();
    // Shares ownership of the view, so it stays alive and in the window when the block ends and
    // the test's hold on the controller goes.
    kept = c->view();
    window->content_view()->add_subview(kept);
  }
  kept->set_hidden(true);  // would reach the controller if its watcher outlived it
  kept->remove_from_superview();
  // There is no value to compare: the test passes by getting here, after two changes that would
  // have produced notices for a living controller.
  SUCCEED();
}

TEST(ViewControllers, ChildrenAreHeldByTheirParent) {
  auto parent = std::make_shared<ViewController>();
  auto a = std::make_shared<ViewController>();
  auto b = std::make_shared<ViewController>();
  parent->add_child_view_controller(a);
  parent->add_child_view_controller(b);
  parent->add_child_view_controller(a);  // already a child: stays where it is
  // Asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(parent->child_view_controllers().size(), 2u);
  EXPECT_EQ(parent->child_view_controllers()[0], a);
  EXPECT_EQ(a->parent_view_controller(), parent.get());

  // The parent already holds this child, so accepting it here would close a loop of controllers
  // owning each other. Adding a controller to itself is the shortest such loop.
  EXPECT_THROW(a->add_child_view_controller(parent), std::invalid_argument);
  EXPECT_THROW(a->add_child_view_controller(a), std::invalid_argument);

  // Moving a child to another parent takes it from the first.
  auto other = std::make_shared<ViewController>();
  other->add_child_view_controller(b);
  EXPECT_EQ(parent->child_view_controllers().size(), 1u);
  EXPECT_EQ(b->parent_view_controller(), other.get());

  a->remove_from_parent_view_controller();
  EXPECT_TRUE(parent->child_view_controllers().empty());
  EXPECT_EQ(a->parent_view_controller(), nullptr);
  // The list is empty by now, so index 0 is already out of range.
  EXPECT_THROW(parent->remove_child_view_controller_at(0), std::out_of_range);
}

// Clicks the button with the title in the alert that is about to show.
void click_when_shown(const QString& title) {
  // The title is captured by value, because the callback runs only after this function has
  // returned.
  QTimer::singleShot(0, [title] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      // Buttons are matched by their text, so the order in which Qt lists or lays them out does
      // not matter. A title that matches none clicks nothing, and the alert goes on waiting.
      for (QAbstractButton* b : box->buttons())
        if (b->text() == title) b->click();
    }
  });
}

TEST(AlertPresenter, AnswersTheIndexOfTheButtonChosenInTheRequestsOrder) {
  pf::AlertRequest r{"Save the changes?", "They are lost otherwise.", pf::AlertStyle::Warning,
                     {"Save", "Cancel", "Don't Save"}};
  // The expected answer is the position in the request: "Cancel" is 1 although a platform may
  // place it elsewhere in the dialog.
  for (int i = 0; i < 3; ++i) {
    click_when_shown(QString::fromStdString(r.buttons[i]));
    EXPECT_EQ(present_alert(r), i);
  }
  click_when_shown("OK");
  EXPECT_EQ(present_alert(pf::AlertRequest{"Done.", "", pf::AlertStyle::Informational, {}}), 0)
      << "no buttons: one OK";
}

TEST(AlertPresenter, EscapeAnswersCancelNeverADiscardingButton) {
  pf::AlertRequest r{"Save the changes?", "", pf::AlertStyle::Warning,
                     {"Save", "Cancel", "Don't Save"}};
  // Rejecting the box is what Qt dialogs do on Escape. The answer has to be 1, the index of
  // "Cancel", and not 2, which would discard the changes.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
  });
  EXPECT_EQ(present_alert(r), 1);
}

// A request may name its default button: Return answers it, and Escape still answers Cancel.
TEST(AlertPresenter, ReturnAnswersTheNamedDefaultButton) {
  pf::AlertRequest r{"Open a file outside the library?", "", pf::AlertStyle::Warning,
                     {"Open", "Cancel"}};
  // Naming the second button makes Return's answer differ from that of the first one, "Open".
  r.default_button = 1;
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    QString default_title;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          // Read before the key is sent, because the key closes the box.
          if (box->defaultButton()) default_title = box->defaultButton()->text();
          QTest::keyClick(box, key);
        }
    });
    EXPECT_EQ(present_alert(r), 1);
    EXPECT_EQ(default_title.toStdString(), "Cancel");
  }
  // These two work out the answers from the request alone, without showing a dialog.
  EXPECT_EQ(pf::Alerts::default_answer(r), 1);
  EXPECT_EQ(pf::Alerts::escape_answer(r), 1);
  // Out of range: the first button; none at all without a default.
  r.default_button = 5;
  EXPECT_EQ(pf::Alerts::default_answer(r), 0);
  // The index is still 5 here, but without a default the answer is -1 and no longer falls back to
  // the first button.
  r.has_default_button = false;
  EXPECT_EQ(pf::Alerts::default_answer(r), -1);
  // With neither a default nor a "Cancel" among the buttons, Escape has nothing to answer.
  r.buttons = {"Keep Editing", "Discard Changes"};
  EXPECT_EQ(pf::Alerts::escape_answer(r), -1);
  // A default that gives something away is never Escape's answer; "Cancel" still is.
  r.has_default_button = true;
  r.default_button = 0;
  // Separates the two keys: index 0 remains the default answer, while Escape gets -1 until a
  // "Cancel" is present.
  r.escape_answers_default = false;
  EXPECT_EQ(pf::Alerts::default_answer(r), 0);
  EXPECT_EQ(pf::Alerts::escape_answer(r), -1);
  r.buttons = {"Send", "Cancel"};
  EXPECT_EQ(pf::Alerts::escape_answer(r), 1);
}

TEST(AlertPresenter, TextIsShownPlainNeverAsMarkup) {
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        // Checked inside the callback, while the box is up; the click afterwards is what lets
        // present_alert return.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), "<b>x</b>.md");
        box->buttons().front()->click();
      }
  });
  present_alert(pf::AlertRequest{"<b>x</b>.md", "", pf::AlertStyle::Critical, {"OK"}});
}

// A dialog carries the application's display name as its title, never the program's file name,
// whether it waits for its answer or answers through a completion.
TEST(AlertPresenter, DialogsAreTitledWithTheApplicationsDisplayName) {
  // A missing entry becomes an empty string and fails the assertion below, so two empty titles can
  // never be compared as equal.
  const QString name =
      QString::fromStdString(pf::Bundle::main().info_string("CFBundleDisplayName").value_or(""));
  ASSERT_EQ(name, "Radodora Markdown");
  QString dialog_title;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        dialog_title = box->windowTitle();
        box->buttons().front()->click();
      }
  });
  present_alert(pf::AlertRequest{"Done.", "", pf::AlertStyle::Informational, {"OK"}});
  EXPECT_EQ(dialog_title.toStdString(), name.toStdString());

  pf::AlertRequest sheet{"Save the changes?", "", pf::AlertStyle::Warning, {"Save", "Cancel"}};
  // Neither a button index nor the -1 for no choice, so it marks a completion that has not run
  // yet.
  int answer = -2;
  // With a completion the answer arrives through this function, so the box is looked for after the
  // call and no timer is queued before it.
  sheet.completion = [&](int a) { answer = a; };
  present_alert(sheet);
  QMessageBox* shown = nullptr;
  // The assertion also guards the uses of the pointer below, which stays null until a visible box
  // is found.
  ASSERT_TRUE(radodora::testing::run_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) shown = box;
    return shown != nullptr;
  }));
  EXPECT_EQ(shown->windowTitle().toStdString(), name.toStdString());
  shown->buttons().front()->click();
  EXPECT_TRUE(radodora::testing::run_until([&] { return answer == 0; }));
}

// A short alert (About: a name and a version) is still wide enough for its whole title beside
// the window manager's icon and buttons, which cut it before ("Radod… down").
TEST(AlertPresenter, AShortAlertIsWideEnoughForItsWholeTitle) {
  const std::string title =
      pf::Bundle::main().info_string("CFBundleDisplayName").value_or("Radodora Markdown");
  // Bold text generally runs wider than regular text, so measuring in bold sets the more demanding
  // width.
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int title_width = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(title));
  const int least = alert_width_for_title(title);
  EXPECT_GE(least, title_width + 100);  // room for the icon and three buttons
  // The second message is a single letter, so its text cannot make the box wide by itself; only
  // the minimum taken from the title can.
  for (const pf::AlertRequest& r :
       {pf::AlertRequest{"Radodora Markdown", "Version 1.7.0 (170)",
                         pf::AlertStyle::Informational, {}},
        pf::AlertRequest{"x", "", pf::AlertStyle::Warning, {"OK"}}}) {
    SCOPED_TRACE(r.message);
    // Stays 0 if the callback finds no box, and the check after the alert then fails.
    int width = 0;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          width = box->width();
          box->buttons().front()->click();
        }
    });
    present_alert(r);
    EXPECT_GE(width, least);
  }
}

// The privacy question's shape: no button is the default, so none is drawn as the default and
// Return answers nothing; no button holds the focus when it appears, so Space answers nothing
// either; Escape and the window's close button dismiss it with no button chosen; its help button
// leaves it up.
TEST(AlertPresenter, AQuestionWithoutADefaultButtonIsAnsweredOnlyByAClick) {
  // Counts help clicks over the whole test, one for each way of leaving the dialog.
  int helped = 0;
  pf::AlertRequest r{"Send Crash Reports and Statistics", "", pf::AlertStyle::Informational,
                     {"OK", "No Thank You"}};
  r.help = [&] { ++helped; };
  r.has_default_button = false;
  EXPECT_EQ(pf::Alerts::default_answer(r), -1);
  EXPECT_EQ(pf::Alerts::escape_answer(r), -1);
  struct Case {
    const char* what;
    std::function<void(QMessageBox&)> act;
    int answer;
  };
  const auto click = [](const char* title) {
    // Captures only the pointer. The titles passed in are string literals, which live for the
    // whole program, so it is still valid when the box calls this later.
    return [title](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (b->text() == title) b->click();
    };
  };
  const Case cases[] = {
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, -1},
      {"the close button", [](QMessageBox& box) { box.close(); }, -1},
      {"OK", click("OK"), 0},
      {"No Thank You", click("No Thank You"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These start with the values that fail the checks, so a callback that never finds the box
    // cannot let the test pass.
    bool up_after_help = false, up_after_return = false, up_after_space = false,
         drawn_as_default = true, a_button_focused = true;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          drawn_as_default = box->defaultButton() != nullptr;
          // An auto-default push button in a dialog takes over Return once it has the focus, so
          // the default button alone does not tell enough.
          for (auto* b : box->findChildren<QPushButton*>())
            drawn_as_default |= b->isDefault() || b->autoDefault();
          box->button(QMessageBox::Help)->click();
          // Gives a close that was merely posted the chance to happen before visibility is read;
          // the same is done after the keys.
          QApplication::processEvents();
          up_after_help = box->isVisible();
          // Keys go where a user's would: to the focused widget, or to the box itself when nothing
          // in it has the focus.
          QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
          QTest::keyClick(focus, Qt::Key_Return);
          QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
          QApplication::processEvents();
          up_after_return = box->isVisible();
          // Looked at before Space is sent, since Space presses whichever button has the focus.
          a_button_focused = qobject_cast<QAbstractButton*>(box->focusWidget()) != nullptr;
          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Space);
          QApplication::processEvents();
          up_after_space = box->isVisible();
          // Comes last because it ends the dialog, and with it the wait in present_alert.
          c.act(*box);
        }
    });
    EXPECT_EQ(present_alert(r), c.answer);
    EXPECT_FALSE(drawn_as_default);
    EXPECT_TRUE(up_after_help);
    EXPECT_TRUE(up_after_return) << "Return and Enter answer nothing";
    EXPECT_FALSE(a_button_focused);
    EXPECT_TRUE(up_after_space) << "Space answers nothing";
  }
  // Four cases with one help click each: the handler ran every time and none of the clicks ended
  // the alert.
  EXPECT_EQ(helped, 4);
}

}  // namespace
