// The editor's commands on the real text view, as before-and-after texts with the cursor ("‸")
// and the selection ("⟨…⟩") marked: typing aids and the key commands through real key presses,
// the markup, table and line commands through the responder chain. After each change one undo
// gives the text back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/delegates/MarkdownEditorTextDelegate.h"
#include "macos/app/views/MarkdownEditorActions.h"
#include "platform/appkit/Controls.h"
#include "tests/macos/app/EditorCase.h"
#include "tests/support/Clipboard.h"

namespace {

using namespace editor_case;
namespace pf = platform::foundation;

// ---- Keys --------------------------------------------------------------------------------------

enum class Press {
  Char,
  Tab,
  Backtab,
  Return,
  ShiftReturn,
  Enter,
  Backspace,
  ShiftLeft,
  ShiftRight
};

struct Key {
  Press press;
  char c = 0;
};
Key ch(char c) {
  return Key{Press::Char, c};
}
const Key kTab{Press::Tab};
const Key kBacktab{Press::Backtab};
const Key kReturn{Press::Return};
const Key kShiftReturn{Press::ShiftReturn};
const Key kEnter{Press::Enter};
const Key kBackspace{Press::Backspace};
const Key kCtrlBracketLeft{Press::ShiftLeft};
const Key kCtrlBracketRight{Press::ShiftRight};

void press(Editor& e, const Key& k) {
  switch (k.press) {
    case Press::Char:
      e.type(k.c);
      break;
    case Press::Tab:
      e.key(Qt::Key_Tab);
      break;
    case Press::Backtab:
      e.key(Qt::Key_Backtab, Qt::ShiftModifier);
      break;
    case Press::Return:
      e.key(Qt::Key_Return);
      break;
    case Press::ShiftReturn:
      e.key(Qt::Key_Return, Qt::ShiftModifier);
      break;
    case Press::Enter:
      e.key(Qt::Key_Enter, Qt::KeypadModifier);
      break;
    case Press::Backspace:
      e.key(Qt::Key_Backspace);
      break;
    case Press::ShiftLeft:
      // X11 gives Ctrl+[ the text ESC.
      e.key_with_text(Qt::Key_BracketLeft, QString(QChar(0x1b)), Qt::ControlModifier);
      break;
    case Press::ShiftRight:
      e.key_with_text(Qt::Key_BracketRight, QString(QChar(0x1d)), Qt::ControlModifier);
      break;
  }
}

struct KeyCase {
  const char* before;
  Key key;
  const char* after;
};

// Runs each case on the editor: the press gives the text and selection after it, and one undo
// gives back the text before it.
void run_key_cases(Editor& e, const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    e.load(c.before);
    press(e, c.key);
    EXPECT_EQ(e.state(), c.after) << "before: " << c.before;
    e.undo();
    EXPECT_EQ(e.text(), text::utf8(parse(c.before).text)) << "undo after: " << c.before;
  }
}

class EditorKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::set_defaults();
    // The settings the keys follow, as they are at a first launch.
    Preferences::set_editor_enable_matching_characters(pf::Value(true));
    Preferences::set_editor_auto_continue_block(pf::Value(true));
    Preferences::set_editor_autoincrement_lists(pf::Value(true));
  }
  Editor e;
};

TEST_F(EditorKeys, BracketsAndQuotesPairWhileMatchingCharactersAreOn) {
  run_key_cases(e, {
                       // Opening brackets pair at the end, before a space or a line feed.
                       {"abc‸", ch('('), "abc(‸)"},
                       {"‸ x", ch('['), "[‸] x"},
                       {"‸\nx", ch('{'), "{‸}\nx"},
                       {"‸", ch('('), "(‸)"},
                       // Before a letter, a closing bracket or a tab: one bracket.
                       {"‸x", ch('('), "(‸x"},
                       {"‸)", ch('('), "(‸)"},
                       {"a‸\tb", ch('('), "a(‸\tb"},
                       // A selection is wrapped; the cursor goes after the closing character.
                       {"⟨abc⟩", ch('['), "[abc]‸"},
                       {"⟨abc⟩", ch('\''), "'abc'‸"},
                       {"x ⟨abc⟩ y", ch('"'), "x \"abc\"‸ y"},
                       {"⟨abc⟩", ch('`'), "`abc`‸"},
                       // Quotes pair where they cannot be apostrophes.
                       {"word‸", ch('\''), "word'‸"},
                       {"a ‸\n", ch('"'), "a \"‸\"\n"},
                       {"‸", ch('"'), "\"‸\""},
                       {"(‸)", ch('\''), "('‸')"},
                       {"‸x", ch('"'), "\"‸x"},
                       {"9‸", ch('\''), "9'‸"},
                       // The third backtick at a line start opens a fenced block.
                       {"``‸", ch('`'), "```\n‸\n```\n"},
                       {"a\n``‸", ch('`'), "a\n```\n‸\n```\n"},
                       {"``‸rest", ch('`'), "```\n‸\n```\nrest"},
                       {"``‸`", ch('`'), "```\n‸\n```\n`"},
                       {"``a‸", ch('`'), "``a`‸"},
                       {" ``‸", ch('`'), " ```‸`"},
                   });
  // Closing characters step over their twins: nothing changes but the cursor.
  for (const auto& [before, key, after] : std::vector<KeyCase>{{"(‸)", ch(')'), "()‸"},
                                                               {"[‸]x", ch(']'), "[]‸x"},
                                                               {"a‸\"", ch('"'), "a\"‸"},
                                                               {"x‸'", ch('\''), "x'‸"},
                                                               {"‸`", ch('`'), "`‸"}}) {
    e.load(before);
    press(e, key);
    EXPECT_EQ(e.state(), after);
    EXPECT_FALSE(e.view->undo_manager()->can_undo()) << before;
  }
  // "(" at the end, then ")": one pair, the cursor after it.
  e.load("f‸");
  press(e, ch('('));
  press(e, ch(')'));
  EXPECT_EQ(e.state(), "f()‸");
}

TEST_F(EditorKeys, WithMatchingCharactersOffEveryCharacterIsTypedAlone) {
  Preferences::set_editor_enable_matching_characters(pf::Value(false));
  run_key_cases(e, {
                       {"abc‸", ch('('), "abc(‸"},
                       {"(‸)", ch(')'), "()‸)"},
                       {"‸", ch('"'), "\"‸"},
                       {"``‸", ch('`'), "```‸"},
                       {"(‸)", kBackspace, "‸)"},
                       // Ctrl+[ and Ctrl+] shift lines whatever the setting.
                       {"    a‸b", kCtrlBracketLeft, "  a‸b"},
                       {"a‸b", kCtrlBracketRight, "  a‸b"},
                   });
}

TEST_F(EditorKeys, DeleteTakesAnEmptyPairOrAnEmptyFenceInOneStroke) {
  run_key_cases(e, {
                       {"(‸)", kBackspace, "‸"},
                       {"x[‸]y", kBackspace, "x‸y"},
                       {"{‸}", kBackspace, "‸"},
                       {"\"‸\"", kBackspace, "‸"},
                       {"'‸'", kBackspace, "‸"},
                       {"`‸`", kBackspace, "‸"},
                       {"(‸]", kBackspace, "‸]"},
                       {"()‸", kBackspace, "(‸"},
                       {"⟨ab⟩c", kBackspace, "‸c"},
                       {"```\n‸\n```\n", kBackspace, "‸"},
                       {"x\n```\n‸\n```\nafter", kBackspace, "x\n‸after"},
                       {"```\na‸\n```\n", kBackspace, "```\n‸\n```\n"},
                       // The closing fence is the last line, without a line feed.
                       {"```\n‸\n```", kBackspace, "```‸\n```"},
                   });
  // At the very start Delete is the text system's own: nothing to delete.
  e.load("‸()");
  press(e, kBackspace);
  EXPECT_EQ(e.state(), "‸()");

  // The fence a third backtick makes goes again with one stroke, and one undo brings it back.
  e.load("``‸");
  press(e, ch('`'));
  ASSERT_EQ(e.state(), "```\n‸\n```\n");
  press(e, kBackspace);
  EXPECT_EQ(e.state(), "‸");
  e.undo();
  EXPECT_EQ(e.text(), "```\n\n```\n");
}

TEST_F(EditorKeys, ReturnContinuesListsAndQuotes) {
  run_key_cases(e, {
                       {"- item‸", kReturn, "- item\n- ‸"},
                       {"  + item‸", kReturn, "  + item\n  + ‸"},
                       {"3. item‸", kReturn, "3. item\n4. ‸"},
                       {"- [x] done‸", kReturn, "- [x] done\n- [x] ‸"},
                       {"- ‸", kReturn, "\n‸"},
                       {"  - ‸", kReturn, "  \n  ‸"},
                       {"> text‸", kReturn, "> text\n> ‸"},
                       {"> ‸", kReturn, "\n‸"},
                       {"> > ‸", kReturn, "\n‸"},
                       // A quoted item continues the quote; a listed quote the list.
                       {"> - item‸", kReturn, "> - item\n> ‸"},
                       {"- > x‸", kReturn, "- > x\n- ‸"},
                       // Just after the marker: the marker goes, the text moves down.
                       {"- ‸text", kReturn, "\n‸text"},
                       {"plain‸", kReturn, "plain\n‸"},
                       {"‸- item", kReturn, "\n‸- item"},
                       {"- ⟨it⟩em", kReturn, "- \n‸em"},
                       {"- item‸", kEnter, "- item\n- ‸"},
                       // Shift-Return is a plain line end.
                       {"- item‸", kShiftReturn, "- item\n‸"},
                   });
  Preferences::set_editor_autoincrement_lists(pf::Value(false));
  run_key_cases(e, {{"3. item‸", kReturn, "3. item\n3. ‸"}});
  Preferences::set_editor_auto_continue_block(pf::Value(false));
  run_key_cases(e, {{"- item‸", kReturn, "- item\n‸"}, {"> q‸", kReturn, "> q\n‸"}});
}

TEST_F(EditorKeys, TabAndShiftTabShiftLinesAndNeverTypeATab) {
  run_key_cases(e, {
                       {"ab‸c", kTab, "  ab‸c"},
                       {"⟨a\nb\nc⟩", kTab, "  ⟨a\n  b\n  c⟩"},
                       {"  ab‸c", kBacktab, "ab‸c"},
                       {"  ⟨a\n  b\n c⟩", kBacktab, "⟨a\nb\nc⟩"},
                   });
  e.load("⟨x\ny\nz⟩");
  press(e, kTab);
  EXPECT_EQ(e.text().find('\t'), std::string::npos);
}

TEST_F(EditorKeys, CtrlBracketShiftsOnceAndAWindowShortcutOnTheKeyDoesNotFire) {
  int fired = 0;
  e.window->add_key_equivalent("Ctrl+[", [&] { ++fired; });
  e.window->add_key_equivalent("Ctrl+]", [&] { ++fired; });
  e.load("    a‸");
  press(e, kCtrlBracketLeft);
  EXPECT_EQ(e.state(), "  a‸");
  press(e, kCtrlBracketRight);
  EXPECT_EQ(e.state(), "    a‸");
  EXPECT_EQ(fired, 0);

  // Elsewhere in the window the shortcut is the window's.
  auto field = ak::TextField::make();
  field->set_frame(ak::Rect(0, 0, 100, 20));
  e.window->content_view()->add_subview(field);
  field->widget()->setFocus();
  ASSERT_TRUE(radodora::testing::run_until([&] { return field->widget()->hasFocus(); }));
  QTest::sendKeyEvent(QTest::Press, field->widget(), Qt::Key_BracketLeft, QString(QChar(0x1b)),
                      Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Release, field->widget(), Qt::Key_BracketLeft, QString(QChar(0x1b)),
                      Qt::ControlModifier);
  radodora::testing::run_for(0.01);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(e.text(), "    a");
}

TEST_F(EditorKeys, OtherKeysKeepTheirStandardBehaviour) {
  // Home goes to the line start; Backspace deletes one character; Return types a line end.
  e.load("ab\ncd‸");
  e.key(Qt::Key_Home);
  EXPECT_EQ(e.state(), "ab\n‸cd");
  e.load("abc‸");
  press(e, kBackspace);
  EXPECT_EQ(e.state(), "ab‸");
  e.load("ab‸");
  e.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.state(), "ab‸");
}

// ---- Markup, tables and lines through the responder chain --------------------------------------

struct ActionCase {
  const char* action;
  const char* before;
  const char* after;
};

void run_action_cases(Editor& e, const std::vector<ActionCase>& cases) {
  for (const auto& c : cases) {
    e.load(c.before);
    ASSERT_TRUE(e.send(c.action)) << c.action;
    EXPECT_EQ(e.state(), c.after) << c.action << " on " << c.before;
    e.undo();
    EXPECT_EQ(e.text(), text::utf8(parse(c.before).text))
        << "undo of " << c.action << " on " << c.before;
  }
}

class EditorActions : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::set_defaults(); }
  Editor e;
};

TEST_F(EditorActions, InlineMarkupWrapsTheSelectionOrPutsAnEmptyPairAtTheCursor) {
  run_action_cases(e, {
                          {"formatBold:", "‸", "**‸**"},
                          {"formatItalic:", "x ⟨word⟩ y", "x _word_‸ y"},
                          {"formatInlineCode:", "a‸", "a`‸`"},
                          {"formatStrikethrough:", "⟨gone⟩", "~~gone~~‸"},
                          {"formatComment:", "‸", "<!-- ‸ -->"},
                          {"formatComment:", "⟨note⟩", "<!-- note -->‸"},
                          // A four-letter word at 10: the cursor at 17, in the parentheses.
                          {"formatLink:", "0123456789⟨word⟩ end", "0123456789[word](‸) end"},
                          {"formatLink:", "‸", "[](‸)"},
                          {"formatImage:", "0123456789‸", "0123456789![](‸)"},
                          {"formatImage:", "⟨alt⟩", "![alt](‸)"},
                          // Markers are added, never looked for.
                          {"formatBold:", "⟨**b**⟩", "****b****‸"},
                          {"formatBold:", "⟨a\nb\nc⟩", "**a\nb\nc**‸"},
                      });
  e.load("x ⟨word⟩");
  e.send("formatLorem:");
  const std::u16string filler(MarkdownEditorCommands::LOREM_IPSUM);
  EXPECT_EQ(filler.size(), 448u);
  EXPECT_EQ(e.view->string16(), u"x " + filler);
  EXPECT_EQ(e.view->selected_range(), (TextRange{static_cast<int64_t>(2 + filler.size()), 0}));
  e.undo();
  EXPECT_EQ(e.text(), "x word");
}

TEST_F(EditorActions, HeadingsToggleOnTheLineOfTheSelectionStart) {
  run_action_cases(e, {
                          {"formatHeading2:", "Ti‸tle", "## ‸Title"},
                          {"formatHeading2:", "## Ti‸tle", "‸Title"},
                          {"formatHeading3:", "## Ti‸tle", "### ‸Title"},
                          {"formatHeading1:", "‸", "# ‸"},
                          {"formatHeading6:", "a\nb‸", "a\n###### ‸b"},
                          {"formatHeading2:", "⟨a\nb⟩", "## ‸a\nb"},
                          {"formatHeading1:", "#tag‸", "# ‸#tag"},
                      });
}

TEST_F(EditorActions, ShiftsQuotesListsAndCodeBlocks) {
  run_action_cases(e, {
                          {"formatShiftRight:", "abc‸def", "  abc‸def"},
                          {"formatShiftRight:", "a⟨bc\nde\nf⟩gh", "  a⟨bc\n  de\n  f⟩gh"},
                          {"formatShiftRight:", "ab\n‸", "ab\n  ‸"},
                          // F = 2, T = 3: the selection starts two earlier and is one shorter.
                          {"formatShiftLeft:", "    ⟨ab\n c\nd⟩", "  ⟨ab\nc\nd⟩"},
                          {"formatShiftLeft:", " ‸   x", "‸  x"},
                          {"formatShiftLeft:", "⟨  a\n  b⟩", "⟨a\nb⟩"},
                          {"formatBlockquote:", "abcd‸ef", "> abcd‸ef"},
                          {"formatBlockquote:", "⟨a\n\nb⟩", "⟨> a\n> \n> b⟩"},
                          {"formatOrderedList:", "⟨a\nb\nc⟩", "⟨1. a\n1. b\n1. c⟩"},
                          {"formatBulletList:", "x‸", "- x‸"},
                          {"formatTaskList:", "‸", "- [ ] ‸"},
                          {"formatCodeBlock:", "a\nb‸\nc", "a\n```\nb\n```\n‸c"},
                          {"formatCodeBlock:", "a\nb‸", "a\n```\nb\n```\n‸"},
                          {"formatCodeBlock:", "a\n‸", "a\n```\n```\n‸"},
                      });
  // Lines without leading spaces: the text stays, the selection too.
  e.load("\tab‸c");
  e.send("formatShiftLeft:");
  EXPECT_EQ(e.state(), "\tab‸c");
}

TEST_F(EditorActions, TablesAreInsertedAndCleanedUp) {
  run_action_cases(e, {
                          {"formatInsertTable:", "ab‸cd",
                           "ab| Header  | Header  | Header  |\n|---------|---------|---------|\n| "
                           "example | example | example |\n\n‸cd"},
                          {"formatCleanupTable:", "x\n⟨|a|b|\n|-|:-:|\n|cc|d|⟩",
                           "x\n| a  | b |\n|----|:-:|\n| cc | d |\n‸"},
                      });
  // With an empty selection nothing happens.
  e.load("|a|\n|-|\n|b|‸");
  e.send("formatCleanupTable:");
  EXPECT_EQ(e.state(), "|a|\n|-|\n|b|‸");
  EXPECT_FALSE(e.view->undo_manager()->can_undo());
}

TEST_F(EditorActions, SelectLineAndLineMoves) {
  run_action_cases(e, {
                          {"moveLineUp:", "a\nb‸b\nc", "b‸b\na\nc"},
                          {"moveLineUp:", "a\nb\n⟨c\nd⟩", "a\n⟨c\nd⟩\nb"},
                          // The last line without a line end stays apart from the one it passes.
                          {"moveLineUp:", "a\nb‸", "b‸\na"},
                          {"moveLineUp:", "x\na\nb‸c", "x\nb‸c\na"},
                          {"moveLineDown:", "⟨a\nb\n⟩c\nd", "c\n⟨a\nb\n⟩d"},
                          {"moveLineDown:", "a‸\nb\n", "b\na‸\n"},
                          {"moveLineDown:", "a‸\nb", "b\na‸"},
                          {"moveLineDown:", "⟨a\n⟩b", "b\n⟨a⟩"},
                      });
  // Nothing moves past the ends: the text stays as it was.
  for (const auto& [action, before, after] :
       std::vector<ActionCase>{{"moveLineUp:", "a‸\nb", "a‸\nb"},
                               {"moveLineUp:", "⟨a\nb⟩", "⟨a\nb⟩"},
                               {"moveLineDown:", "a\nb‸", "a\nb‸"},
                               {"moveLineDown:", "a\nb‸\n", "a\nb‸\n"},
                               {"moveLineDown:", "a\n‸", "a\n‸"},
                               // The empty line after the last line end: the cursor goes up.
                               {"moveLineUp:", "a\n‸", "‸a\n"},
                               {"selectLine:", "ab‸c\nd", "⟨abc\n⟩d"},
                               {"selectLine:", "a\nb‸c", "a\n⟨bc⟩"},
                               {"selectLine:", "⟨ab\n⟩cd", "⟨ab\n⟩cd"}}) {
    e.load(before);
    e.send(action);
    EXPECT_EQ(e.state(), after) << action << " on " << before;
    EXPECT_FALSE(e.view->undo_manager()->can_undo()) << action << " on " << before;
  }
  // Moves repeated carry the lines further, and each is one undo step.
  e.load("a\nb\nc‸");
  e.send("moveLineUp:");
  e.send("moveLineUp:");
  EXPECT_EQ(e.state(), "c‸\na\nb");
  e.undo();
  EXPECT_EQ(e.text(), "a\nc\nb");
}

TEST_F(EditorActions, ValidationAnswersThroughTheResponderChain) {
  e.load("text‸");
  // Paste is offered while the clipboard holds text, as in every text widget.
  ASSERT_TRUE(radodora::testing::set_clipboard_text(QStringLiteral("x")));
  for (const char* action : {"formatBold:",          "formatItalic:",
                             "formatLorem:",         "formatInlineCode:",
                             "formatStrikethrough:", "formatComment:",
                             "formatLink:",          "formatImage:",
                             "formatBlockquote:",    "formatCodeBlock:",
                             "formatHeading1:",      "formatHeading2:",
                             "formatHeading3:",      "formatHeading4:",
                             "formatHeading5:",      "formatHeading6:",
                             "formatShiftLeft:",     "formatShiftRight:",
                             "formatInsertTable:",   "formatBulletList:",
                             "formatOrderedList:",   "formatTaskList:",
                             "selectLine:",          "moveLineUp:",
                             "moveLineDown:",        "paste:"})
    EXPECT_TRUE(e.validate(action)) << action;
  QApplication::clipboard()->clear();
  EXPECT_FALSE(e.validate("paste:"));
  // Cleanup Table needs a selection, whatever it holds.
  EXPECT_FALSE(e.validate("formatCleanupTable:"));
  e.load("⟨no table⟩");
  EXPECT_TRUE(e.validate("formatCleanupTable:"));
  // The editor is asked before anything above it; what it does not take goes on up.
  EXPECT_EQ(ak::ResponderChain::target_for_action("formatBold:", e.view.get()),
            static_cast<ak::Responder*>(e.view.get()));
  EXPECT_EQ(ak::ResponderChain::target_for_action("newNote:", e.view.get()), nullptr);
  EXPECT_FALSE(e.validate("newNote:"));
  // Every action of the table answers by name, and names map back to their actions.
  for (const auto& entry : editor_actions()) {
    EXPECT_EQ(find_editor_action(entry.name), &entry);
    EXPECT_EQ(&editor_action(entry.action), &entry);
    EXPECT_TRUE(e.view->responds_to_action(entry.name));
  }
  EXPECT_EQ(find_editor_action("formatBold"), nullptr);
}

// ---- The key commands without a widget ----------------------------------------------------------

// An editor that is a string and a selection.
class PlainEditor : public MarkdownEditorOperations {
 public:
  explicit PlainEditor(const std::string& marked) {
    const Marked m = parse(marked);
    text_ = m.text;
    selection_ = m.selection;
  }
  const std::u16string& text() const override { return text_; }
  TextRange selection() const override { return selection_; }
  void select(TextRange range) override { selection_ = range; }
  bool replace(TextRange range, std::u16string_view replacement) override {
    if (read_only) return false;
    text_.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length),
                  replacement);
    selection_ = TextRange{range.location + static_cast<int64_t>(replacement.size()), 0};
    ++replacements;
    return true;
  }
  void break_undo_coalescing() override { ++breaks; }
  std::string state() const { return show(text_, selection_); }

  bool read_only = false;
  int replacements = 0;
  int breaks = 0;

 private:
  std::u16string text_;
  TextRange selection_;
};

TEST(MarkdownEditorTextDelegate, KeyCommandsWorkOverAnyEditor) {
  Preferences::set_defaults();
  {
    PlainEditor editor("- item‸");
    MarkdownEditorCommands commands(editor);
    MarkdownEditorTextDelegate delegate(editor, commands);
    EXPECT_TRUE(delegate.do_command_by_selector("insertNewline:"));
    EXPECT_EQ(editor.state(), "- item\n- ‸");
    EXPECT_EQ(editor.breaks, 1);
    EXPECT_TRUE(delegate.do_command_by_selector("insertTab:"));
    EXPECT_EQ(editor.state(), "- item\n  - ‸");
    EXPECT_FALSE(delegate.do_command_by_selector("moveToLeftEndOfLine:"));
    EXPECT_FALSE(delegate.do_command_by_selector("insertParagraphSeparator:"));
  }
  {
    // The indented line's continuation: a line end and the white space before the cursor.
    PlainEditor editor("  \tab‸");
    MarkdownEditorCommands commands(editor);
    MarkdownEditorTextDelegate delegate(editor, commands);
    EXPECT_TRUE(delegate.insert_next_indented_line());
    EXPECT_EQ(editor.state(), "  \tab\n  \t‸");
    EXPECT_TRUE(commands.insert_spaces_for_tab());
    EXPECT_EQ(editor.state(), "  \tab\n  \t ‸");
    EXPECT_FALSE(commands.is_char_balanced(u"\t"));
    EXPECT_TRUE(commands.is_char_balanced(u"a"));
  }
  {
    // An editor that refuses every change: nothing happens, nothing is reported as done.
    PlainEditor editor("- ‸");
    editor.read_only = true;
    MarkdownEditorCommands commands(editor);
    MarkdownEditorTextDelegate delegate(editor, commands);
    EXPECT_FALSE(delegate.do_command_by_selector("insertNewline:"));
    commands.format_link();
    commands.move_line_up();
    EXPECT_EQ(editor.state(), "- ‸");
  }
}

}  // namespace
