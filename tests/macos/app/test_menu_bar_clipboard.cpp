// The menu bar over the assembled main window while another program owns the clipboard, on an X
// server of the test's own: a program that never answers (hung or busy) must not hold up a menu
// or its drawing, and another program's text is offered by Paste and pasted into the note.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "platform/appkit/ClipboardState.h"
#include "tests/macos/app/MenuBarTest.h"
#include "tests/support/ClipboardOwner.h"
#include "tests/support/PrivateDisplay.h"

namespace {

using namespace content_test;
using ::testing::Each;

// The property the view layer's own questions ask the owner to put its list in; the toolkit's
// questions, which wait for the answer on the main thread, name another.
const char kOwnQuestions[] = "RADODORA_CLIPBOARD_TARGETS";

class MenuBarWithAnOwnerTest : public MenuBarTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!t::on_private_display(&why)) GTEST_SKIP() << why;
    MenuBarTest::SetUp();
    // The display has no window manager to give the window the keyboard: it takes it itself.
    QWidget* top = window().widget();
    top->activateWindow();
    ASSERT_TRUE(t::run_until([&] { return QGuiApplication::focusWindow() == top->windowHandle(); }));
  }
};

// Each menu of the bar opens over the editor and leaves the window as it was, while the
// clipboard's owner never answers: nothing waits for it (it is asked in the background only), and
// Paste, whose text cannot be had, stays disabled.
TEST_F(MenuBarWithAnOwnerTest,
       AnOpenMenuLeavesTheEditorAsItWasWhileTheClipboardsOwnerNeverAnswers) {
  t::ClipboardOwner deaf({"--offer", "UTF8_STRING", "words", "--deaf"});
  ASSERT_TRUE(deaf.owns());
  open_each_menu_and_compare_the_window();

  QPointer<QMenu> edit_menu = open_bar_menu("Edit");
  ASSERT_TRUE(edit_menu);
  QAction* paste = action_titled(edit_menu, "Paste");
  ASSERT_TRUE(paste);
  EXPECT_FALSE(paste->isEnabled());
  edit_menu->close();
  EXPECT_FALSE(deaf.requested_properties().empty());
  EXPECT_THAT(deaf.requested_properties(), Each(std::string(kOwnQuestions)));
}

// Another program's text: Paste is offered in the Edit menu and puts the text into the note.
TEST_F(MenuBarWithAnOwnerTest, PasteInTheEditMenuTakesAnotherProgramsText) {
  t::ClipboardOwner owner({"--offer", "UTF8_STRING", "from elsewhere "});
  ASSERT_TRUE(owner.owns());
  edit("A");
  editor().edit_field()->set_selected_range({0, 0});
  ASSERT_TRUE(t::run_until([] {
    platform::appkit::ClipboardState::has_text();
    return !platform::appkit::ClipboardState::is_asking_for_testing();
  }));
  QPointer<QMenu> edit_menu = open_bar_menu("Edit");
  ASSERT_TRUE(edit_menu);
  QAction* paste = action_titled(edit_menu, "Paste");
  ASSERT_TRUE(paste && paste->isEnabled());
  QTest::mouseClick(edit_menu, Qt::LeftButton, {}, edit_menu->actionGeometry(paste).center());
  ASSERT_TRUE(t::run_until([&] { return !edit_menu || !edit_menu->isVisible(); }));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(editor().content().substr(0, 27), "from elsewhere alpha line 1");
}

}  // namespace
