// Typing into the assembled main window's editor with real keys, the paste included. Offscreen
// (the menu bar's executable), so that the clipboard is the test's own: on a display server
// another test may take it between the copy and the paste.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/appkit/UndoManager.h"
#include "tests/macos/app/ContentAreaTest.h"
#include "tests/support/Clipboard.h"
#include "tests/support/Support.h"

namespace content_typing_tests {
namespace {

using namespace content_test;

// Typing as a user types it, through the editor's widget, and one Ctrl+Z at a time: each undo
// step is a word, a line break, a pause, a paste, or what came before or after a save, and the
// edited mark is clear exactly at the saved text.
TEST_F(ContentAreaTest, UndoTakesBackAStepOfTypingAtATime) {
  auto d = note("D");
  const std::string path = file_of("D");
  select(d);
  content->edit_or_save_menu();
  auto& field = *editor().edit_field();
  auto* widget = field.text_edit();
  widget->setFocus();
  // The clock of the pauses in typing is the test's.
  auto now = std::chrono::steady_clock::now();
  field.undo_manager()->set_clock([&now] { return now; });
  field.set_selected_range({static_cast<int64_t>(field.string16().size()), 0});

  QTest::keyClicks(widget, "one two");
  QTest::keyClick(widget, Qt::Key_Return);
  QTest::keyClicks(widget, "thr");
  now += std::chrono::milliseconds(1000);
  QTest::keyClicks(widget, "ee");
  ASSERT_TRUE(t::set_clipboard_text(" pasted"));
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(widget, " en");
  ASSERT_TRUE(content->save_menu());
  QTest::keyClicks(widget, "d");
  const std::string base = "delta text\n";
  ASSERT_EQ(editor().content(), base + "one two\nthree pasted end");
  EXPECT_EQ(t::read_file(path), base + "one two\nthree pasted en");

  struct Step {
    std::string text;  // after the step
    bool edited;
  };
  const std::vector<Step> steps{
      {base, true},                                // the file holds more
      {base + "one", true},                        // a word
      {base + "one two", true},                    // the next word, with its space
      {base + "one two\n", true},                  // a line break
      {base + "one two\nthr", true},               // typing up to a pause
      {base + "one two\nthree", true},             // typing after the pause
      {base + "one two\nthree pasted", true},      // the paste
      {base + "one two\nthree pasted en", false},  // typing up to the save: the saved text
      {base + "one two\nthree pasted end", true},  // typing after the save
  };
  for (size_t i = steps.size() - 1; i-- > 0;) {
    SCOPED_TRACE("undo to step " + std::to_string(i));
    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().content(), steps[i].text);
    EXPECT_EQ(content->is_document_dirty(), steps[i].edited);
    EXPECT_EQ(window().is_document_edited(), steps[i].edited);
  }
  for (size_t i = 1; i < steps.size(); ++i) {
    SCOPED_TRACE("redo to step " + std::to_string(i));
    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().content(), steps[i].text);
    EXPECT_EQ(content->is_document_dirty(), steps[i].edited);
  }
  EXPECT_EQ(t::read_file(path), base + "one two\nthree pasted en");
}

}  // namespace
}  // namespace content_typing_tests
