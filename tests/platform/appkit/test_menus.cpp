// Menus and pop-up buttons: the update hook before validation, validation and actions along the
// responder chain (the view's controllers, then the application's responder, else disabled),
// plain-text titles and tool tips, the fixed face of a pop-up button, and a real menu widget.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Image.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

// Takes the actions it is given, validates by a rule, records what it gets.
class Taker : public ViewController {
 public:
  Taker(std::vector<std::string> actions, std::string name)
      : actions_(std::move(actions)), name_(std::move(name)) {}
  std::function<bool(UserInterfaceItem&)> rule = [](UserInterfaceItem&) { return true; };
  std::vector<std::string>* log = nullptr;
  bool responds_to_action(const std::string& a) const override {
    return std::find(actions_.begin(), actions_.end(), a) != actions_.end();
  }
  void perform_action(const std::string& a, UserInterfaceItem& sender) override {
    log->push_back(name_ + " " + a + " " + sender.represented_object().inspect());
  }
  bool validate_user_interface_item(UserInterfaceItem& item) override { return rule(item); }

 private:
  std::vector<std::string> actions_;
  std::string name_;
};

struct AppResponder : Responder {
  std::vector<std::string>* log = nullptr;
  bool retitle = false;
  bool responds_to_action(const std::string& a) const override { return a == "newNote:"; }
  void perform_action(const std::string& a, UserInterfaceItem&) override {
    log->push_back("app " + a);
  }
  bool validate_user_interface_item(UserInterfaceItem& item) override {
    if (retitle) item.set_title("Checked by the app");
    return true;
  }
};

TEST(Menus, ActionsTravelTheChainAndItemsNobodyTakesAreDisabled) {
  std::vector<std::string> log;
  // A controller whose view holds another view, the one the menu opens in.
  auto outer = std::make_shared<Taker>(std::vector<std::string>{"show:"}, "outer");
  auto inner_view = View::make();
  outer->view()->add_subview(inner_view);
  outer->log = &log;
  AppResponder app;
  app.log = &log;
  app.retitle = true;
  ResponderChain::set_application_responder(&app);

  auto menu = Menu::make();
  auto show = menu->add_item_with_title("Show", "show:");
  auto note = menu->add_item_with_title("New", "newNote:");
  auto nobody = menu->add_item_with_title("Nobody", "nobody:");
  auto plain = menu->add_item_with_title("Plain");
  menu->add_item(MenuItem::separator_item());
  auto sub_item = menu->add_item_with_title("Sub");
  auto sub = Menu::make("Sub");
  sub_item->set_submenu(sub);
  auto deep = sub->add_item_with_title("Deep", "show:");
  outer->rule = [&](UserInterfaceItem& item) { return &item != deep.get(); };

  menu->update(inner_view.get());
  EXPECT_TRUE(show->is_enabled());
  EXPECT_TRUE(note->is_enabled());
  EXPECT_EQ(note->title(), "Checked by the app");
  EXPECT_FALSE(nobody->is_enabled());
  EXPECT_FALSE(plain->is_enabled());    // no action, no submenu
  EXPECT_TRUE(sub_item->is_enabled());  // opens its submenu
  EXPECT_FALSE(deep->is_enabled());     // validated by its responder
  EXPECT_EQ(sub->supermenu(), menu.get());

  // From a view outside the controller's tree only the application's responder is asked.
  auto stranger = View::make();
  menu->update(stranger.get());
  EXPECT_FALSE(show->is_enabled());
  EXPECT_TRUE(note->is_enabled());

  // A chosen item's action is sent after the menu closed, with the item as sender.
  show->set_represented_object(pf::Value("x-coredata://A/Note/p1"));
  Menu::set_runner_for_testing([&](Menu& m) {
    log.push_back("menu open");
    return m.item_at_index(0);
  });
  EXPECT_EQ(menu->pop_up(Point{0, 0}, inner_view.get()), show);
  EXPECT_EQ(log, (std::vector<std::string>{"menu open", "outer show: \"x-coredata://A/Note/p1\""}));
  // Disabled items send nothing.
  Menu::set_runner_for_testing([&](Menu&) { return deep; });
  menu->pop_up(Point{0, 0}, inner_view.get());
  EXPECT_EQ(log.size(), 2u);

  // An explicit target takes the action wherever the menu opens.
  auto target = std::make_shared<Taker>(std::vector<std::string>{"open_with:"}, "target");
  target->log = &log;
  auto entry = menu->add_item_with_title("Editor", "open_with:");
  entry->set_target(target);
  Menu::set_runner_for_testing([&](Menu&) { return entry; });
  menu->pop_up(Point{0, 0}, stranger.get());
  EXPECT_EQ(log.back(), "target open_with: nil");
  Menu::set_runner_for_testing(nullptr);
  ResponderChain::set_application_responder(nullptr);
}

TEST(Menus, TheDelegateUpdatesTheMenuBeforeItIsValidated) {
  struct Updater : MenuDelegate {
    int calls = 0;
    void menu_needs_update(Menu& m) override {
      ++calls;
      m.remove_all_items();
      m.add_item_with_title("Fresh " + std::to_string(calls), "fresh:");
    }
  };
  auto updater = std::make_shared<Updater>();
  auto menu = Menu::make();
  menu->add_item_with_title("Stale", "fresh:");
  menu->set_delegate(updater);
  struct Fresh : Responder {
    bool responds_to_action(const std::string& a) const override { return a == "fresh:"; }
    bool validate_user_interface_item(UserInterfaceItem& item) override {
      return item.title() == "Fresh 1";
    }
  } fresh;
  ResponderChain::set_application_responder(&fresh);
  menu->update(nullptr);
  ASSERT_EQ(menu->number_of_items(), 1);
  EXPECT_EQ(menu->item_at_index(0)->title(), "Fresh 1");
  EXPECT_TRUE(menu->item_at_index(0)->is_enabled());
  ResponderChain::set_application_responder(nullptr);
}

TEST(Menus, ARealMenuShowsPlainTextAndSendsTheChosenAction) {
  std::vector<std::string> log;
  AppResponder app;
  app.log = &log;
  ResponderChain::set_application_responder(&app);
  auto menu = Menu::make();
  auto item = menu->add_item_with_title("<b>Bold</b> & co", "newNote:");
  item->set_tool_tip("<i>tip</i>");
  menu->add_item(MenuItem::separator_item());
  auto view = View::make(Rect(0, 0, 100, 100));
  view->widget()->show();

  QString shown_text;
  QString shown_tip;
  QTimer::singleShot(50, [&] {
    QMenu* open = menu->open_widget();
    ASSERT_TRUE(open);
    QAction* first = open->actions().at(0);
    shown_text = first->text();
    shown_tip = first->toolTip();
    open->setActiveAction(first);
    QTest::keyClick(open, Qt::Key_Return);
  });
  auto chosen = menu->pop_up(Point{10, 10}, view.get());
  EXPECT_EQ(chosen, item);
  EXPECT_EQ(log, (std::vector<std::string>{"app newNote:"}));
  // "&" is not a mnemonic mark, markup is escaped in tool tips.
  EXPECT_EQ(shown_text.toStdString(), "<b>Bold</b> && co");
  EXPECT_EQ(shown_tip, plain_tool_tip("<i>tip</i>"));
  EXPECT_TRUE(shown_tip.contains("&lt;i&gt;"));
  EXPECT_EQ(menu->open_widget(), nullptr);
  ResponderChain::set_application_responder(nullptr);
}

TEST(PopUpButtons, AFixedFaceStaysWhateverIsChosen) {
  std::vector<std::string> log;
  AppResponder app;
  app.log = &log;
  ResponderChain::set_application_responder(&app);
  auto button = PopUpButton::make(Rect(0, 0, 30, 20));
  auto menu = Menu::make();
  auto first = menu->add_item_with_title("First", "newNote:");
  auto second = menu->add_item_with_title("Second", "newNote:");
  button->set_menu(menu);
  // Taking its face from the menu, the button shows the chosen item.
  EXPECT_EQ(button->face_title(), "First");
  Menu::set_runner_for_testing([&](Menu&) { return second; });
  EXPECT_EQ(button->perform_click(), second);
  EXPECT_EQ(button->face_title(), "Second");
  EXPECT_EQ(button->index_of_selected_item(), 1);

  // With a face item of its own, the face never changes.
  auto face = MenuItem::make("");
  auto image = Image::from_icon(QIcon(), Size{16, 16});
  face->set_image(image);
  button->set_uses_item_from_menu(false);
  button->set_face_item(face);
  EXPECT_EQ(button->face_image(), image);
  EXPECT_EQ(button->face_title(), "");
  Menu::set_runner_for_testing([&](Menu&) { return first; });
  button->perform_click();
  EXPECT_EQ(button->face_image(), image);
  EXPECT_EQ(button->face_title(), "");
  EXPECT_EQ(log, (std::vector<std::string>{"app newNote:", "app newNote:"}));
  EXPECT_EQ(button->tool_button()->text().toStdString(), "");
  Menu::set_runner_for_testing(nullptr);
  ResponderChain::set_application_responder(nullptr);
}

// A pop-up that shows its choice opens with that item checked and no other, in the real menu as
// drawn; a pull-down and a pop-up with a face of its own leave their items' states alone.
TEST(PopUpButtons, TheOpenListChecksTheCurrentChoiceOnly) {
  auto button = PopUpButton::make(Rect(0, 0, 80, 20));
  auto menu = Menu::make();
  menu->add_item_with_title("Dark");
  menu->add_item(MenuItem::separator_item());
  menu->add_item_with_title("Normal");
  button->set_menu(menu);
  button->select_item_at_index(2);
  button->widget()->show();

  std::vector<std::pair<std::string, bool>> shown;
  const auto read_open_menu = [&] {
    shown.clear();
    QMenu* open = menu->open_widget();
    ASSERT_TRUE(open);
    for (QAction* action : open->actions())
      if (!action->isSeparator())
        shown.emplace_back(action->text().toStdString(), action->isChecked());
    QTest::keyClick(open, Qt::Key_Escape);
  };
  QTimer::singleShot(50, read_open_menu);
  EXPECT_EQ(button->perform_click(), nullptr);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"Dark", false}, {"Normal", true}}));

  // Choosing another moves the mark with it.
  Menu::set_runner_for_testing([&](Menu& m) { return m.item_at_index(0); });
  button->perform_click();
  Menu::set_runner_for_testing(nullptr);
  QTimer::singleShot(50, read_open_menu);
  button->perform_click();
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"Dark", true}, {"Normal", false}}));

  // With a face of its own, or pulled down, the items keep the states they were given.
  for (const bool pulls_down : {false, true}) {
    SCOPED_TRACE(pulls_down ? "pull-down" : "own face");
    auto other = PopUpButton::make(Rect(0, 0, 80, 20), pulls_down);
    auto items = Menu::make();
    items->add_item_with_title("Title");
    items->add_item_with_title("Action")->set_state(kOnState);
    items->add_item_with_title("Other");
    if (!pulls_down) {
      other->set_uses_item_from_menu(false);
      other->set_face_item(MenuItem::make("Face"));
    }
    other->set_menu(items);
    Menu::set_runner_for_testing([](Menu&) { return nullptr; });
    other->perform_click();
    Menu::set_runner_for_testing(nullptr);
    EXPECT_EQ(items->item_at_index(0)->state(), kOffState);
    EXPECT_EQ(items->item_at_index(1)->state(), kOnState);
    EXPECT_EQ(items->item_at_index(2)->state(), kOffState);
  }
}

}  // namespace

namespace {

using namespace platform::appkit;

struct KeyCase {
  std::string key_equivalent;
  unsigned mask;
  std::string expected;
};

TEST(MenuKeys, KeyEquivalentsBecomeTheKeysThisDesktopSends) {
  const unsigned cmd = kCommandKeyMask;
  const std::vector<KeyCase> cases = {
      {"n", cmd, "Ctrl+N"},
      {"N", cmd, "Ctrl+Shift+N"},  // an upper-case key adds Shift
      {"s", kControlKeyMask, "Meta+S"},
      {"\n", cmd, "Ctrl+Return"},
      {"\r", cmd, "Ctrl+Return"},
      {"\u2191", kControlKeyMask | cmd, "Meta+Ctrl+Up"},  // an arrow sign no key sends
      {"\u2193", kControlKeyMask | cmd, "Meta+Ctrl+Down"},
      {"\t", 0, "Tab"},
      {"\b", cmd, "Ctrl+Del"},  // never Ctrl+Backspace, which deletes a word in text fields
      {"]", cmd, "Ctrl+]"},
      {"[", cmd, "Ctrl+["},
      {".", cmd, "Ctrl+."},
      {"f", cmd | kAlternateKeyMask, "Ctrl+Alt+F"},
      {"t", cmd | kShiftKeyMask, "Ctrl+Shift+T"},
      {"\uF702", cmd, "Ctrl+Left"},
      {"\uF704", 0, "F1"},
      {"", cmd, ""},    // no key equivalent
      {"ab", cmd, ""},  // not one key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuItem::key_sequence_for(c.key_equivalent, c.mask), c.expected)
        << "key equivalent \"" << c.key_equivalent << "\" mask " << c.mask;
  }
  // The item's own key equivalent and mask (Command by default).
  auto item = MenuItem::make("Save", "saveDocument:", "s");
  EXPECT_EQ(item->key_sequence(), "Ctrl+S");
  item->set_key_equivalent_modifier_mask(0);
  EXPECT_EQ(item->key_sequence(), "S");
}

}  // namespace
