// Tab view controllers and windows made for them, window frames animated and taken over, and the
// values of text fields, pop-up buttons and steppers.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "platform/appkit/Animation.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Stepper.h"
#include "platform/appkit/TabViewController.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// Notes the label at every selection callback, so a test sees the order of the selections and also
// whether one was told twice or not at all.
class Tabs : public ak::TabViewController {
 public:
  std::vector<std::string> selected;

 protected:
  void tab_view_did_select_tab_view_item(ak::TabViewControllerItem& item) override {
    selected.push_back(item.label());
  }
};

// A child whose view is sized by its own constraints.
class Pane : public ak::ViewController {
 public:
  explicit Pane(std::string name, double width) : name_(std::move(name)), width_(width) {
    // Reads the member and not the parameter, whose text was moved into name_ just before.
    set_title(name_);
  }

 protected:
  void load_view() override {
    auto v = ak::View::make();
    // Otherwise the view's frame would be turned into constraints of its own, which could
    // contradict the fixed size given below.
    v->set_translates_autoresizing_mask_into_constraints(false);
    // Without a second item the constraint is a plain constant: the width equals width_. With the
    // height below, the view holds exactly two constraints, which the tab test counts.
    v->add_constraint(ak::LayoutConstraint::make(v, ak::LayoutAttribute::Width,
                                                 ak::LayoutRelation::Equal, nullptr,
                                                 ak::LayoutAttribute::NotAnAttribute, 1, width_));
    v->add_constraint(ak::LayoutConstraint::make(v, ak::LayoutAttribute::Height,
                                                 ak::LayoutRelation::Equal, nullptr,
                                                 ak::LayoutAttribute::NotAnAttribute, 1, 40));
    set_view(v);
  }

 private:
  std::string name_;
  double width_;
};

TEST(TabViewController, TheFirstChildIsSelectedAndEachSelectionIsTold) {
  auto tabs = std::make_shared<Tabs>();
  tabs->set_tab_style(ak::TabViewController::TabStyle::Toolbar);
  auto window = ak::Window::with_content_view_controller(tabs);
  EXPECT_EQ(window->content_view_controller(), tabs);
  // The window takes its toolbar from the controller, so the toolbar style is chosen before the
  // window is made.
  EXPECT_EQ(window->toolbar_view(), tabs->toolbar_strip());
  auto a = std::make_shared<Pane>("A", 100);
  auto b = std::make_shared<Pane>("B", 200);
  tabs->add_child_view_controller(a);
  tabs->add_child_view_controller(b);
  // The first child is selected by being added, and that is told like any other selection; adding
  // the second changes nothing.
  EXPECT_EQ(tabs->selected, std::vector<std::string>{"A"});
  EXPECT_EQ(tabs->selected_tab_view_item_index(), 0);
  EXPECT_EQ(a->view()->superview(), tabs->view().get());

  tabs->set_selected_tab_view_item_index(1);
  tabs->set_selected_tab_view_item_index(1);  // already selected: not told again
  tabs->set_selected_tab_view_item_index(7);  // no such tab
  EXPECT_EQ(tabs->selected, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(a->view()->superview(), nullptr);
  // The view holds its own constraints only; the tab view pins it to its top-left corner.
  EXPECT_EQ(b->view()->constraints().size(), 2u);
  // Selecting a tab only sets up the constraints; the frame follows from a layout pass, which is
  // forced here. The result is the pane's own 200 by 40 in the corner, not stretched to the tab
  // view.
  tabs->view()->layout_subtree_if_needed();
  EXPECT_EQ(b->view()->frame(), ak::Rect(0, 0, 200, 40));
  // The strip's buttons select too.
  auto buttons = tabs->toolbar_strip()->widget()->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // A click takes the same path as selecting by index, so it is told through the same callback.
  buttons[0]->click();
  EXPECT_EQ(tabs->selected.back(), "A");
}

// A child whose view holds a text field that can take the focus.
class FieldPane : public ak::ViewController {
 public:
  explicit FieldPane(std::string name) { set_title(std::move(name)); }
  // Null until load_view has run, which the tab's selection brings about. The widget belongs to
  // the view's widget, its Qt parent, so this pointer does not own it.
  QLineEdit* field = nullptr;

 protected:
  void load_view() override {
    auto v = ak::View::make(ak::Rect(0, 0, 200, 60));
    field = new QLineEdit(v->widget());
    field->setGeometry(10, 10, 150, 24);
    set_view(v);
  }
};

// The tabbed windows' keys move between the tabs wherever the focus is in the window, round from
// one end to the other; from the keyboard, Shift with Tab comes as Backtab.
TEST(TabViewController, TheTabbedWindowsKeysMoveBetweenTheTabs) {
  auto tabs = std::make_shared<Tabs>();
  tabs->set_tab_style(ak::TabViewController::TabStyle::Toolbar);
  auto window = ak::Window::with_content_view_controller(tabs);
  std::vector<std::shared_ptr<FieldPane>> panes;
  for (const char* name : {"A", "B", "C"}) {
    panes.push_back(std::make_shared<FieldPane>(name));
    tabs->add_child_view_controller(panes.back());
  }
  window->make_key_and_order_front();
  // Keyboard focus is given only within the active window, and activation may take some events to
  // arrive, so the test waits for it before it sets any focus.
  QApplication::setActiveWindow(window->widget());
  ASSERT_TRUE(radodora::testing::run_until(
      [&] { return QApplication::activeWindow() == window->widget(); }));

  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Each row starts from the tab the row before it ended on, so the rows form one walk and
    // cannot be reordered: 0 to 1, 2, round to 0, back to 2, 1, on to 2, round to 0 and back to 2.
    int64_t selected_after;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
  const std::vector<Case> cases{
      {Qt::Key_Tab, ctrl, 1},           {Qt::Key_Tab, ctrl, 2},
      {Qt::Key_Tab, ctrl, 0},           {Qt::Key_Backtab, ctrl_shift, 2},
      {Qt::Key_Tab, ctrl_shift, 1},     {Qt::Key_PageDown, ctrl, 2},
      {Qt::Key_PageDown, ctrl, 0},      {Qt::Key_PageUp, ctrl, 2},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // The focus in the shown pane's field, where a user types.
    QLineEdit* field = panes[static_cast<size_t>(tabs->selected_tab_view_item_index())]->field;
    field->setFocus();
    ASSERT_TRUE(radodora::testing::run_until([&] { return QApplication::focusWidget() == field; }));
    // The key goes to the text field, which could make use of it itself; the window has to take it
    // first, and the field must stay empty.
    QTest::keyClick(field, cases[i].key, cases[i].modifiers);
    EXPECT_EQ(tabs->selected_tab_view_item_index(), cases[i].selected_after);
    EXPECT_TRUE(field->text().isEmpty()) << "the key reached the field";
  }
  // Without a focused widget too.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  QTest::keyClick(window->widget(), Qt::Key_Tab, ctrl);
  // The walk ended on tab 2, so one more step forward goes round to 0.
  EXPECT_EQ(tabs->selected_tab_view_item_index(), 0);
  window->close();
}

TEST(WindowForAController, FrameForContentAndFixedSize) {
  auto window = ak::Window::make(ak::Rect(10, 10, 300, 200));
  window->set_toolbar_view(ak::View::make(), 50);
  // The strip's 50 points are added to the height, 80 + 50 = 130, while the origin and the width
  // stay the same.
  EXPECT_EQ(window->frame_rect_for_content_rect(ak::Rect(5, 6, 100, 80)), ak::Rect(5, 6, 100, 130));
  window->set_style_mask(window->style_mask() & ~ak::kWindowStyleResizable);
  // A window the user cannot resize may still be resized by the program. Its minimum and maximum
  // are both moved to the new size, since the old ones would hold it back.
  window->set_frame(ak::Rect(10, 10, 320, 240));
  EXPECT_EQ(window->widget()->minimumSize(), QSize(320, 240));
  EXPECT_EQ(window->widget()->maximumSize(), QSize(320, 240));
  // Giving the flag back has to release the fixed size as well, so the two limits differ again.
  window->set_style_mask(window->style_mask() | ak::kWindowStyleResizable);
  EXPECT_NE(window->widget()->minimumSize(), window->widget()->maximumSize());
}

TEST(Animation, ALaterGroupTakesTheWindowFrameOverAndBothCompletionsRun) {
  // From here on time passes only through advance_for_testing, so the frames checked below do not
  // depend on how fast the test runs.
  ak::AnimationContext::set_manual_clock_for_testing(true);
  auto window = ak::Window::make(ak::Rect(0, 0, 100, 100));
  std::vector<int> done;
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& c) { c.animate_window_frame(window, ak::Rect(0, 0, 300, 300)); },
      [&] { done.push_back(1); });
  ak::AnimationContext::advance_for_testing(0.125);
  // Halfway between 100 and 300: the first group is in the middle of its change when the second
  // takes over.
  EXPECT_EQ(window->frame().size.width, 200);
  ak::AnimationContext::run_animation_group(
      [&](ak::AnimationContext& c) { c.animate_window_frame(window, ak::Rect(0, 0, 150, 150)); },
      [&] { done.push_back(2); });
  ak::AnimationContext::advance_for_testing(0.2);  // the first group's time is up
  EXPECT_EQ(done, std::vector<int>{1});
  // The first group's completion runs when its time is up, but it no longer owns the frame and
  // must not put the window at its own target.
  EXPECT_NE(window->frame().size.width, 300);
  ak::AnimationContext::advance_for_testing(1);
  // The clock is shared by all animations, so the real one is put back before the last checks.
  ak::AnimationContext::set_manual_clock_for_testing(false);
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
  EXPECT_EQ(window->frame().size, ak::Size(150, 150));
}

TEST(TextFieldValues, IntegerValueIsTheLeadingNumber) {
  auto field = ak::TextField::make();
  // Spaces in front are skipped and reading stops at the first character that does not fit, so "
  // 42px" gives 42. A fraction is cut and not rounded, 12.9 to 12, and text with no number in
  // front gives 0.
  const std::pair<const char*, int64_t> cases[] = {{"600", 600}, {" 42px", 42}, {"-5", -5},
                                                   {"abc", 0},   {"", 0},       {"12.9", 12}};
  for (const auto& [text, value] : cases) {
    field->set_string_value(text);
    EXPECT_EQ(field->integer_value(), value) << text;
  }
  field->set_integer_value(310);
  EXPECT_EQ(field->string_value(), "310");
}

TEST(TextFieldValues, TypingPostsEachChangeAndReturnCommits) {
  auto window = ak::Window::make(ak::Rect(0, 0, 200, 100));
  auto field = ak::TextField::make(ak::Rect(0, 0, 100, 24));
  window->content_view()->add_subview(field);
  window->make_key_and_order_front();
  int changes = 0, commits = 0;
  auto token = pf::NotificationCenter::default_center().add_observer(
      ak::TextField::kTextDidChangeNotification,
      pf::Value(std::static_pointer_cast<pf::Object>(field)), nullptr,
      [&](const pf::Notification&) { ++changes; });
  field->set_action([&] { ++commits; });
  field->set_string_value("set by the program");  // not a change the user made
  field->line_edit()->clear();
  QTest::keyClicks(field->line_edit(), "ab");
  QTest::keyClick(field->line_edit(), Qt::Key_Return);
  // One for each typed letter. Neither setting the text nor clearing it from the program counts.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(commits, 1);
  // The notification center outlives the test and the observer refers to the local count, so it
  // has to be removed.
  pf::NotificationCenter::default_center().remove_observer(token);
}

TEST(TextFieldValues, TextOnSeveralLinesIsAsHighAsItsLines) {
  auto one = ak::TextField::label("one line");
  auto two = ak::TextField::label("one line\nand another");
  // Twice the lines need not give twice the height, as part of it may not grow with the text; 1.6
  // leaves room for that and still rules out a single line.
  EXPECT_GT(two->intrinsic_content_size().height, 1.6 * one->intrinsic_content_size().height);
  // Wrapped at a width, a long text takes more lines.
  pf::AttributedString text(std::string(40, 'x') + " " + std::string(40, 'y'));
  auto wrapped = ak::TextField::label("");
  wrapped->set_attributed_string_value(text);
  const double unwrapped_height = wrapped->intrinsic_content_size().height;
  wrapped->set_preferred_max_layout_width(wrapped->intrinsic_content_size().width / 2);
  EXPECT_GT(wrapped->intrinsic_content_size().height, 1.6 * unwrapped_height);
}

TEST(PopUpButtonTitles, SelectByTitleAndTheActionOnEveryPick) {
  auto popup = ak::PopUpButton::make();
  popup->add_item_with_title("One");
  popup->add_separator();
  popup->add_item_with_title("Two");
  EXPECT_EQ(popup->title_of_selected_item(), "One");
  popup->select_item_with_title("Two");
  // The separator takes up an index of its own, so "Two" is at 2.
  EXPECT_EQ(popup->index_of_selected_item(), 2);
  popup->select_item_with_title("Three");  // matches nothing: selects nothing
  EXPECT_EQ(popup->title_of_selected_item(), std::nullopt);
  int actions = 0;
  popup->set_action([&] { ++actions; });
  // The runner stands in for showing the menu and picks item 2 each time; it is shared, so it is
  // taken off after the clicks.
  ak::Menu::set_runner_for_testing([](ak::Menu& m) { return m.item_at_index(2); });
  popup->perform_click();
  popup->perform_click();  // the current item again
  ak::Menu::set_runner_for_testing({});
  // The second click picks the item that is already selected and the action still runs: it reports
  // picks, not changes.
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(popup->title_of_selected_item(), "Two");
  EXPECT_TRUE(popup->item_at_index(2)->is_enabled());
}

TEST(PopUpButtonTitles, APopUpIsAsWideAsItsWidestItemWhicheverIsChosen) {
  auto popup = ak::PopUpButton::make();
  popup->add_item_with_title("");
  popup->add_separator();
  popup->add_item_with_title("A much longer title than the others");
  popup->add_item_with_title("Mid");
  const double empty_chosen = popup->intrinsic_content_size().width;
  popup->select_item_at_index(2);
  const double long_chosen = popup->intrinsic_content_size().width;
  popup->select_item_at_index(3);
  EXPECT_DOUBLE_EQ(popup->intrinsic_content_size().width, long_chosen);
  EXPECT_DOUBLE_EQ(empty_chosen, long_chosen);
  const QFontMetrics metrics(popup->widget()->font());
  // A lower bound from the font itself: equal widths alone would also hold if each were too narrow
  // for the longest title.
  EXPECT_GE(long_chosen,
            metrics.horizontalAdvance(QStringLiteral("A much longer title than the others")));
  // A pull-down's face is its own first item, whatever the others hold.
  auto pull_down = ak::PopUpButton::make({}, true);
  pull_down->add_item_with_title("Go");
  const double alone = pull_down->intrinsic_content_size().width;
  pull_down->add_item_with_title("A much longer title than the others");
  EXPECT_DOUBLE_EQ(pull_down->intrinsic_content_size().width, alone);
}

TEST(StepperValues, StepsStayBetweenTheLimits) {
  auto stepper = ak::Stepper::make();
  stepper->set_min_value(300);
  stepper->set_max_value(310);
  stepper->set_increment(10);
  // No value was set: raising the minimum to 300 brought it along.
  EXPECT_EQ(stepper->integer_value(), 300);
  int actions = 0;
  stepper->set_action([&] { ++actions; });
  stepper->up_button()->click();
  // From 310 another step would give 320, so the value is held at the maximum. The click still
  // runs the action, which makes two.
  stepper->up_button()->click();
  EXPECT_EQ(stepper->integer_value(), 310);
  // A value set by the program is held between the limits as well, 20 becoming 300, but it does
  // not run the action: the count stays at 2.
  stepper->set_integer_value(20);
  EXPECT_EQ(stepper->integer_value(), 300);
  EXPECT_EQ(actions, 2);
}

}  // namespace
