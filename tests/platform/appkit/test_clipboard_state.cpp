// What the view layer knows of the clipboard when it validates Paste, on an X server of the
// test's own where another program owns the clipboard: that program's list of targets, asked on a
// connection of our own (text or not, no owner, no answer), and Paste in the menus enabled exactly
// when the clipboard holds text, for our own copy and for another program's, without ever waiting
// on that program: the toolkit's own question, which waits on the main thread, is never put.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/appkit/Actions.h"
#include "platform/appkit/ClipboardState.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/X11ClipboardTargets.h"
#include "tests/support/ClipboardOwner.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace t = radodora::testing;
using Outcome = X11ClipboardTargets::Outcome;
using ::testing::Contains;
using ::testing::Each;

// The property our questions ask the owner to put its list in; the toolkit names its own.
const std::string kOurProperty = "RADODORA_CLIPBOARD_TARGETS";

class ClipboardOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!t::on_private_display(&why)) GTEST_SKIP() << why;
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // An earlier test's owner has ended with it; a copy of this process's own is given up.
    if (QGuiApplication::clipboard()->ownsClipboard()) QGuiApplication::clipboard()->clear();
    changes_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                [this](QClipboard::Mode mode) {
                                  if (mode == QClipboard::Clipboard) ++changes;
                                });
  }
  void TearDown() override { QObject::disconnect(changes_); }

  // Waits for the toolkit's notice that the clipboard changed hands since `before` notices.
  ::testing::AssertionResult changed_since(int before) {
    if (t::run_until([&] { return changes > before; }, 10)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the toolkit heard of no change of the clipboard";
  }

  int changes = 0;

 private:
  QMetaObject::Connection changes_;
};

TEST_F(ClipboardOnX, TheOwnersListSaysWhetherTheClipboardHoldsText) {
  struct Case {
    const char* what;
    const char* target;
    bool text;
  };
  // As the toolkit's paste judges them: it reads these four as text, and file addresses as their
  // addresses; the others it does not paste as text.
  const Case cases[] = {
      {"UTF-8 text", "UTF8_STRING", true},
      {"Latin-1 text", "STRING", true},
      {"text of any encoding", "TEXT", true},
      {"text by its media type", "text/plain", true},
      {"file addresses", "text/uri-list", true},
      {"an image only", "image/png", false},
      {"HTML only", "text/html", false},
      {"compound text only", "COMPOUND_TEXT", false},
      {"text with a charset only", "text/plain;charset=utf-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t::ClipboardOwner owner({"--offer", c.target, "some words"});
    ASSERT_TRUE(owner.owns());
    const X11ClipboardTargets answer = ask_x11_clipboard_targets("", 10);
    ASSERT_EQ(answer.outcome, Outcome::Answered);
    EXPECT_THAT(answer.targets, Contains(c.target));
    EXPECT_THAT(answer.targets, Contains("TARGETS"));
    EXPECT_EQ(answer.has_text(), c.text);
    EXPECT_EQ(owner.requested_properties(), std::vector<std::string>{kOurProperty});
  }
  // The last owner has ended: nobody owns the clipboard.
  const X11ClipboardTargets none = ask_x11_clipboard_targets("", 10);
  EXPECT_EQ(none.outcome, Outcome::NoOwner);
  EXPECT_FALSE(none.has_text());
  // No display to ask: nothing is known.
  EXPECT_EQ(ask_x11_clipboard_targets(":999999", 10).outcome, Outcome::Failed);
}

// A hung owner is given up at the question's limit, and at once when the question is cancelled
// (the clipboard changed hands again, the application ends) however long the limit.
TEST_F(ClipboardOnX, AQuestionToAnOwnerThatNeverAnswersEndsAtItsLimitOrWhenCancelled) {
  t::ClipboardOwner deaf({"--offer", "UTF8_STRING", "words", "--deaf"});
  ASSERT_TRUE(deaf.owns());
  EXPECT_EQ(ask_x11_clipboard_targets("", 0.2).outcome, Outcome::NoAnswer);
  EXPECT_TRUE(deaf.has_line("request TARGETS " + kOurProperty));

  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  X11ClipboardTargets answer;
  std::thread asking([&] { answer = ask_x11_clipboard_targets("", 3600, cancel[0]); });
  const bool asked = t::run_until([&] { return deaf.requested_properties().size() == 2; }, 10);
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  asking.join();
  ::close(cancel[0]);
  ::close(cancel[1]);
  EXPECT_TRUE(asked);
  EXPECT_EQ(answer.outcome, Outcome::NoAnswer);
}

// A view holding a line edit that takes the focus: the plain text widgets' edits.
class FieldView : public View {
 public:
  FieldView() {
    field = new QLineEdit(widget());
    field->setGeometry(0, 0, 200, 24);
  }
  QLineEdit* field;
};

// A window with the editor's text view and a plain field, and a bar whose Edit menu holds Paste.
class PasteOnX : public ClipboardOnX {
 protected:
  void SetUp() override {
    ClipboardOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window = Window::make(Rect(100, 100, 500, 300));
    text = TextView::make(Rect(0, 40, 500, 260));
    window->content_view()->add_subview(text);
    field_view = std::make_shared<FieldView>();
    field_view->set_frame(Rect(0, 0, 500, 40));
    window->content_view()->add_subview(field_view);
    text->set_string("some text");
    auto main = Menu::make("Main");
    auto edit_item = main->add_item_with_title("Edit");
    auto edit = Menu::make("Edit");
    edit_item->set_submenu(edit);
    edit->add_item_with_title("Copy", actions::kCopy, "c");
    paste = edit->add_item_with_title("Paste", actions::kPaste, "v");
    MenuBar::set_main_menu(main);
    MenuBar::show_in_window(window.get());
    window->make_key_and_order_front();
    QApplication::setActiveWindow(window->widget());
    ASSERT_TRUE(t::run_until([&] { return QApplication::activeWindow() == window->widget(); }));
  }
  void TearDown() override {
    MenuBar::reset();
    ClipboardOnX::TearDown();
  }

  void focus(QWidget* w) {
    w->setFocus();
    ASSERT_TRUE(t::run_until([&] { return QApplication::focusWidget() == w; }));
    QApplication::processEvents();
  }
  // Whether the bar offers Paste once the view layer knows what the clipboard's present owner
  // offers (its question answered), validated from each of the two text widgets.
  std::vector<bool> offered() {
    std::vector<bool> out;
    EXPECT_TRUE(t::run_until(
        [] {
          ClipboardState::has_text();
          return !ClipboardState::is_asking_for_testing();
        },
        10));
    for (QWidget* w :
         {static_cast<QWidget*>(text->text_edit()), static_cast<QWidget*>(field_view->field)}) {
      focus(w);
      MenuBar::refresh();
      out.push_back(paste->is_enabled());
    }
    return out;
  }
  // With the focus in the text: another program takes the clipboard, the toolkit's notice of it
  // comes, our question reaches the program, and the bar is validated as every key validates it.
  // Null when one of them did not happen.
  std::unique_ptr<t::ClipboardOwner> owner_asked_from_the_text(const QStringList& options) {
    focus(text->text_edit());
    const int before = changes;
    auto owner = std::make_unique<t::ClipboardOwner>(options);
    if (!owner->owns() || !changed_since(before) ||
        !t::run_until([&] { return !owner->requested_properties().empty(); }, 10)) {
      ADD_FAILURE() << "the clipboard's new owner was not asked";
      return nullptr;
    }
    for (int i = 0; i < 5; ++i)
      MenuBar::refresh();
    return owner;
  }
  QMenu* edit_menu() { return MenuBar::widget()->actions().front()->menu(); }
  QAction* paste_action() {
    for (QAction* a : edit_menu()->actions())
      if (a->text() == "Paste") return a;
    return nullptr;
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<TextView> text;
  std::shared_ptr<FieldView> field_view;
  std::shared_ptr<MenuItem> paste;
};

TEST_F(PasteOnX, PasteIsOfferedExactlyWhenTheClipboardHoldsText) {
  const std::vector<bool> yes{true, true}, no{false, false};
  // Nobody owns the clipboard.
  EXPECT_EQ(offered(), no);

  // Our own copy: the toolkit's data, no question to anybody.
  int before = changes;
  QGuiApplication::clipboard()->setText("ours");
  ASSERT_TRUE(changed_since(before));
  ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
  EXPECT_EQ(offered(), yes);

  {
    // Another program's text: offered once its list has come, and the bar hears of it without
    // any key or focus change.
    before = changes;
    t::ClipboardOwner owner({"--offer", "UTF8_STRING", "theirs"});
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(changed_since(before));
    EXPECT_TRUE(t::run_until([&] { return paste->is_enabled(); }, 10));
    EXPECT_EQ(offered(), yes);
    EXPECT_THAT(owner.requested_properties(), Each(kOurProperty));
    // The user's Paste itself reads the owner's text through the toolkit.
    focus(text->text_edit());
    text->set_selected_range(TextRange{0, 0});
    Menu::send_action_of(*paste, ResponderChain::first_responder_view());
    EXPECT_EQ(text->string(), "theirssome text");
  }
  {
    // Another program's image: nothing to paste as text.
    before = changes;
    t::ClipboardOwner owner({"--offer", "image/png", "\x89PNG"});
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(changed_since(before));
    ASSERT_TRUE(t::run_until([&] { return owner.has_line("answered TARGETS"); }, 10));
    EXPECT_EQ(offered(), no);
    EXPECT_THAT(owner.requested_properties(), Each(kOurProperty));
    before = changes;
  }
  // The image's owner has ended: nobody owns the clipboard again.
  ASSERT_TRUE(changed_since(before));
  EXPECT_EQ(offered(), no);
}

// A busy owner that answers only when the test says so: the menu opens at once, with Paste
// disabled while the question is open (the owner is never asked by the toolkit, which would wait
// for it on the main thread), and the open menu offers Paste as soon as the answer comes. Further
// validations (every key the bar validates for) put no second question while one is open.
TEST_F(PasteOnX, TheMenuOpensWithoutWaitingOnTheOwnerAndTakesItsLateAnswer) {
  auto owner = owner_asked_from_the_text({"--offer", "UTF8_STRING", "late words", "--hold"});
  ASSERT_TRUE(owner);
  t::ClipboardOwner& busy = *owner;
  EXPECT_TRUE(ClipboardState::is_asking_for_testing());
  EXPECT_FALSE(paste->is_enabled());

  QMenuBar* bar = MenuBar::widget();
  QPointer<QMenu> menu = edit_menu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(t::run_until([&] { return menu && menu->isVisible(); }));
  ASSERT_TRUE(paste_action());
  EXPECT_FALSE(paste_action()->isEnabled());
  EXPECT_FALSE(busy.has_line("answered TARGETS"));
  EXPECT_EQ(busy.requested_properties(), std::vector<std::string>{kOurProperty});

  busy.answer();
  EXPECT_TRUE(t::run_until([&] { return paste_action() && paste_action()->isEnabled(); }, 10));
  EXPECT_TRUE(menu && menu->isVisible());
  EXPECT_EQ(busy.requested_properties(), std::vector<std::string>{kOurProperty});
  if (menu) menu->close();
}

// An owner that never answers: the bar is validated as often as ever without waiting, Paste
// stays disabled (its text cannot be had), and the next validation after the question was given
// up asks again, in the background.
TEST_F(PasteOnX, AnOwnerThatNeverAnswersLeavesPasteDisabledAndIsAskedAgainLater) {
  ClipboardState::set_owner_answer_seconds_for_testing(0.5);
  auto owner = owner_asked_from_the_text({"--offer", "UTF8_STRING", "words", "--deaf"});
  ASSERT_TRUE(owner);
  t::ClipboardOwner& deaf = *owner;
  EXPECT_FALSE(paste->is_enabled());
  EXPECT_EQ(deaf.requested_properties(), std::vector<std::string>{kOurProperty});
  ASSERT_TRUE(t::run_until([] { return !ClipboardState::is_asking_for_testing(); }, 10));
  MenuBar::refresh();
  EXPECT_FALSE(paste->is_enabled());
  EXPECT_TRUE(t::run_until([&] { return deaf.requested_properties().size() == 2; }, 10));
  EXPECT_THAT(deaf.requested_properties(), Each(kOurProperty));
}

}  // namespace
