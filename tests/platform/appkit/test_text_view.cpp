// The plain-text view: its text (line feeds only, UTF-16 positions), loads that are not edits,
// edits that are announced and undone, display attributes that never touch the text, and the
// looks and geometry the editor builds on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "platform/appkit/AlertPresenter.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/TextStorage.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/UndoManager.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/Clipboard.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

pf::Color red() {
  return pf::Color::rgba(1, 0, 0, 1);
}
pf::Color blue() {
  return pf::Color::rgba(0, 0, 1, 1);
}
// Sets the foreground and nothing else, so adding it to a range leaves the other attributes there
// to the storage's merging.
TextAttributes fg(const pf::Color& c) {
  TextAttributes a;
  a.foreground = c;
  return a;
}

// Lets the event loop end the current pass (undo groups close with it).
void next_pass() {
  run_for(0.01);
}

// Counts the view's change notices.
class NoticeCounter {
 public:
  // Listens to this one view only; other views' notices are filtered out by the object. The
  // handler holds a pointer to the counter, so the destructor has to remove the observer before
  // the counter is gone.
  explicit NoticeCounter(const std::shared_ptr<TextView>& view) {
    token_ = pf::NotificationCenter::default_center().add_observer(
        TextView::kDidChangeNotification, pf::Value(std::static_pointer_cast<pf::Object>(view)),
        pf::DispatchQueue::main(), [this](const pf::Notification&) { ++count; });
  }
  ~NoticeCounter() { pf::NotificationCenter::default_center().remove_observer(token_); }
  int count = 0;

 private:
  pf::NotificationCenter::ObserverToken token_;
};

// A shown window holding a scroll view whose document view is a text view.
struct Shown {
  std::shared_ptr<Window> window = Window::make(Rect(20, 20, 500, 300));
  std::shared_ptr<ScrollView> scroll = ScrollView::make(Rect(0, 0, 500, 300));
  std::shared_ptr<TextView> view = TextView::make(Rect(0, 0, 500, 300));
  // Waits until the widget is visible, since the geometry tests measure a laid-out view. Unlike a
  // click by the user, this gives the text view no focus.
  Shown() {
    scroll->set_autoresizing_mask(kViewWidthSizable | kViewHeightSizable);
    window->content_view()->add_subview(scroll);
    scroll->set_document_view(view);
    scroll->set_has_vertical_scroller(true);
    window->make_key_and_order_front();
    run_until([&] { return view->text_edit()->isVisible(); });
  }
  ~Shown() { window->order_out(); }
};

// ---- Display attributes -----------------------------------------------------------------------

TEST(TextStorage, AttributesChangeOverRangesAndMergeIntoRuns) {
  TextStorage s;
  s.set_string(u"0123456789");
  // Covers positions 2 to 4; the next call covers 5 and 6. Merged they are {2, 5}, and with the
  // plain text on both sides that makes three runs.
  s.add_attributes(fg(red()), TextRange{2, 3});
  s.add_attributes(fg(red()), TextRange{5, 2});  // the same set next to it: one run
  TextRange run;
  EXPECT_EQ(s.attributes_at(3, &run).foreground, red());
  EXPECT_EQ(run, (TextRange{2, 5}));
  EXPECT_TRUE(s.attributes_at(1).empty());
  EXPECT_EQ(s.run_count(), 3u);

  TextAttributes bold;
  bold.font_traits = kBoldFontMask;
  // Covers 4 to 7, one past the red run, so position 7 becomes italic without gaining a colour.
  s.apply_font_traits(kItalicFontMask, TextRange{4, 4});
  EXPECT_EQ(s.attributes_at(4).font_traits, unsigned(kItalicFontMask));
  EXPECT_EQ(s.attributes_at(7).foreground, std::nullopt);
  // Two changes in one call: italic comes off and bold goes on, so bold alone is left at 4.
  s.apply_font_traits(kUnitalicFontMask | kBoldFontMask, TextRange{4, 1});
  EXPECT_EQ(s.attributes_at(4).font_traits, unsigned(kBoldFontMask));

  // A font replaces the traits on the font it replaces.
  TextAttributes font;
  font.font = pf::Font("Serif", 20);
  s.add_attributes(font, TextRange{4, 1});
  EXPECT_EQ(s.attributes_at(4).font_traits, 0u);

  // Takes away one attribute and leaves the rest, so the font and the italics are still there
  // until the call that clears everything.
  s.remove_attribute(TextAttribute::Foreground, TextRange{0, 10});
  EXPECT_FALSE(s.attributes_at(3).foreground);
  s.clear_attributes(TextRange{0, 10});
  EXPECT_EQ(s.run_count(), 1u);
  EXPECT_TRUE(s.attributes_at(5).empty());

  // Ranges outside the text are clamped; empty ones change nothing.
  s.add_attributes(fg(blue()), TextRange{8, 50});
  EXPECT_EQ(s.attributes_at(9).foreground, blue());
  // The range runs from -5 to 0, so one position of it lies in the text. Clamping cuts off the
  // part before the text; it does not move the six positions to the start, which would colour
  // position 1 as well.
  s.add_attributes(fg(red()), TextRange{-5, 6});
  EXPECT_EQ(s.attributes_at(0).foreground, red());
  EXPECT_FALSE(s.attributes_at(1).foreground);
  s.add_attributes(fg(red()), TextRange{3, 0});
  EXPECT_FALSE(s.attributes_at(3).foreground);
}

TEST(TextStorage, RunsMoveWithTheTextAndNewCharactersHaveNoAttributes) {
  struct Case {
    const char* name;
    TextRange replaced;
    std::u16string text;
    std::u16string expect_text;
    // Positions of the text afterwards that are red.
    std::vector<int> red_positions;
  };
  // "abcdef" with "cd" (2..4) red.
  const std::vector<Case> cases{
      {"insert before", {0, 0}, u"XY", u"XYabcdef", {4, 5}},
      {"insert inside", {3, 0}, u"X", u"abcXdef", {2, 4}},
      {"insert after", {4, 0}, u"X", u"abcdXef", {2, 3}},
      {"delete into the run", {1, 2}, u"", u"adef", {1}},
      {"delete the run", {2, 2}, u"", u"abef", {}},
      {"replace across", {3, 2}, u"ZZZ", u"abcZZZf", {2}},
      {"delete all", {0, 6}, u"", u"", {}},
      {"insert at end", {6, 0}, u"!", u"abcdef!", {2, 3}},
  };
  // Inserting at 3 splits the run: c stays at 2 and d moves to 4 with a plain X between them.
  // Inserting at 4, right behind the run, shows that new text does not take the look of its left
  // neighbour. Replacing {3, 2} removes d and e, so only c is still red.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStorage s;
    s.set_string(u"abcdef");
    s.add_attributes(fg(red()), TextRange{2, 2});
    s.replace_characters(c.replaced, c.text);
    EXPECT_EQ(s.string(), c.expect_text);
    std::vector<int> reds;
    for (int i = 0; i < s.length(); ++i)
      if (s.attributes_at(i).foreground) reds.push_back(i);
    EXPECT_EQ(reds, c.red_positions);
  }
}

TEST(TextStorage, AttributesPreparedApartAreCopiedInOneStep) {
  TextStorage s;
  s.set_string(u"0123456789");
  s.add_attributes(fg(blue()), TextRange{0, 10});
  // The part has a length but needs no text, and its positions count from its own start: 1 and 2
  // here become 4 and 5 when it is copied to 3.
  TextStorage part = TextStorage::of_length(4);
  part.add_attributes(fg(red()), TextRange{1, 2});
  std::vector<TextRange> shown;
  // Set only after the blue is in place, so the list holds just what the copies report.
  s.set_attributes_changed_handler([&](TextRange r) { shown.push_back(r); });
  s.copy_attributes(part, TextRange{3, 4});
  std::vector<std::string> looks;
  for (int i = 0; i < 10; ++i) {
    const auto& a = s.attributes_at(i);
    looks.push_back(!a.foreground ? "-" : *a.foreground == red() ? "r" : "b");
  }
  // The copy replaces looks and does not merge them: the part is plain at its ends, so positions 3
  // and 6 lose their blue. That leaves five runs: blue, plain, red, plain, blue.
  EXPECT_EQ(looks, (std::vector<std::string>{"b", "b", "b", "-", "r", "r", "-", "b", "b", "b"}));
  EXPECT_EQ(shown, (std::vector<TextRange>{{3, 4}}));
  EXPECT_EQ(s.run_count(), 5u);
  // Copying the same looks back merges the runs again.
  TextStorage blue_part = TextStorage::of_length(4);
  blue_part.add_attributes(fg(blue()), TextRange{0, 4});
  s.copy_attributes(blue_part, TextRange{3, 4});
  EXPECT_EQ(s.run_count(), 1u);
}

TEST(TextStorage, ABatchShowsItsChangesOnceWhenItCloses) {
  TextStorage s;
  s.set_string(u"0123456789");
  std::vector<TextRange> shown;
  s.set_attributes_changed_handler([&](TextRange r) { shown.push_back(r); });
  {
    // While the batch is open the handler is not called; the changes are gathered and reported as
    // one range at the close.
    TextStorage::EditingBatch batch(s);
    s.add_attributes(fg(red()), TextRange{6, 2});
    s.add_attributes(fg(red()), TextRange{1, 1});
    EXPECT_TRUE(shown.empty());
    // Closed by hand here, and the end of the scope follows. The list below must still hold one
    // entry, so closing an already closed batch reports nothing more.
    batch.close();
  }
  // One range from the lowest changed position, 1, to the end of the highest change, 8. The
  // untouched positions between the two changes are included.
  EXPECT_EQ(shown, (std::vector<TextRange>{{1, 7}}));
  // Closed also when a step throws.
  try {
    // No call to close is reached on this path; the batch's destructor has to do it while the
    // exception unwinds.
    TextStorage::EditingBatch batch(s);
    throw std::runtime_error("a step failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(s.is_editing());
}

// ---- Undo --------------------------------------------------------------------------------------

TEST(UndoManager, TypingCoalescesACommandAfterABreakIsOneStep) {
  auto view = TextView::make();
  view->set_string("");
  auto undo = view->undo_manager();
  // Typing, a key at a time (each in a pass of its own), is one step.
  for (char16_t c : std::u16string(u"abc")) {
    // Every letter gets a pass of its own, so the single step counted below comes from joining
    // neighbouring typing and not from one shared undo group.
    view->insert_text(std::u16string(1, c));
    next_pass();
  }
  EXPECT_EQ(undo->undo_levels(), 1u);
  // A command breaks coalescing and makes two replacements: one step of its own.
  view->break_undo_coalescing();
  view->insert_text(std::u16string_view(u"**"), TextRange{0, 0});
  // Position 5 already counts the two stars put in front: "**abc" is five long. No pass ends
  // between the two inserts, so they land in one undo group.
  view->insert_text(std::u16string_view(u"**"), TextRange{5, 0});
  next_pass();
  EXPECT_EQ(view->string(), "**abc**");
  EXPECT_EQ(undo->undo_levels(), 2u);
  // Typing after the command is a step of its own again.
  view->set_selected_range(TextRange{7, 0});
  view->insert_text(std::u16string_view(u"!"));
  next_pass();
  EXPECT_EQ(undo->undo_levels(), 3u);

  view->undo();
  EXPECT_EQ(view->string(), "**abc**");
  view->undo();
  EXPECT_EQ(view->string(), "abc");
  view->undo();
  EXPECT_EQ(view->string(), "");
  EXPECT_FALSE(undo->can_undo());
  // Two of the three undone steps come back, first "abc" and then the stars. The "!" is left to
  // redo, so there is something for the next change to drop.
  view->redo();
  view->redo();
  EXPECT_EQ(view->string(), "**abc**");
  EXPECT_TRUE(undo->can_redo());
  // A new change drops what could be redone.
  view->insert_text(std::u16string_view(u"x"));
  EXPECT_FALSE(undo->can_redo());
}

TEST(UndoManager, MovingTheCaretEndsTheTypingStep) {
  auto view = TextView::make();
  view->set_string("abc");
  view->set_selected_range(TextRange{3, 0});
  view->insert_text(std::u16string_view(u"d"));
  next_pass();
  // "X" would be a second piece of typing; moving the caret away first is what makes it a step of
  // its own. The undo then removes only "X" and leaves "abcd".
  view->set_selected_range(TextRange{0, 0});
  view->insert_text(std::u16string_view(u"X"));
  next_pass();
  EXPECT_EQ(view->undo_manager()->undo_levels(), 2u);
  view->undo();
  EXPECT_EQ(view->string(), "abcd");
}

// The saved text is where the history stood at the save; undo and redo find it again, a new
// change after undoing past it puts it out of reach, and a load is saved text.
TEST(UndoManager, TheSavePointIsFoundByUndoAndRedoOnly) {
  auto view = TextView::make();
  view->set_string("base");
  auto undo = view->undo_manager();
  // Loading marks the save point, so a view with fresh text counts as saved before anything was
  // edited.
  EXPECT_TRUE(undo->is_at_save_point());
  view->set_selected_range(TextRange{4, 0});
  view->insert_text(std::u16string_view(u" one"));
  next_pass();
  EXPECT_FALSE(undo->is_at_save_point());
  undo->mark_save_point();
  EXPECT_TRUE(undo->is_at_save_point());
  // Typing on after the save is a step of its own, even right where the saved step ended.
  view->insert_text(std::u16string_view(u" two"));
  next_pass();
  // Without a break at the save, " one" and " two" would join into one step, and no undo could
  // stop at the saved text.
  EXPECT_EQ(undo->undo_levels(), 2u);
  EXPECT_FALSE(undo->is_at_save_point());
  view->undo();
  EXPECT_EQ(view->string(), "base one");
  EXPECT_TRUE(undo->is_at_save_point());
  view->undo();
  // Undoing past the save counts as changed too: the text is "base" while the saved text is "base
  // one".
  EXPECT_FALSE(undo->is_at_save_point());
  view->redo();
  EXPECT_TRUE(undo->is_at_save_point());
  // Undone past the save, then changed: no undo or redo leads back to the saved text.
  view->undo();
  view->insert_text(std::u16string_view(u"!"));
  next_pass();
  // The "!" dropped the redo step that led to "base one", and the save point went with it. Going
  // back to "base" below therefore does not count as saved.
  EXPECT_FALSE(undo->is_at_save_point());
  view->undo();
  EXPECT_EQ(view->string(), "base");
  EXPECT_FALSE(undo->is_at_save_point());
  view->set_string("loaded");
  EXPECT_TRUE(undo->is_at_save_point());
}

TEST(UndoManager, AnUndoIsAnnouncedAfterItsTextChange) {
  auto view = TextView::make();
  view->set_string("abc");
  std::vector<std::string> order;
  auto& center = pf::NotificationCenter::default_center();
  // Has no object to filter by, so it hears changes of whichever view; in this test only one view
  // is edited.
  auto t1 = center.add_observer(TextView::kDidChangeNotification, {}, pf::DispatchQueue::main(),
                                [&](const pf::Notification&) { order.push_back("change"); });
  auto t2 = center.add_observer(
      UndoManager::kDidUndoChangeNotification,
      pf::Value(std::static_pointer_cast<pf::Object>(view->undo_manager())),
      pf::DispatchQueue::main(), [&](const pf::Notification&) {
        // Asks the manager from inside the notice, so its state has to be up to date already when
        // the undo is announced.
        order.push_back(view->undo_manager()->can_undo() ? "undo, more left" : "undo, none left");
      });
  view->set_selected_range(TextRange{3, 0});
  view->insert_text(std::u16string_view(u"d"));
  // Called in the same pass as the edit, so the undo must also work on a group that the event loop
  // has not ended yet.
  view->undo();
  // The handlers refer to local variables, so they are removed before the test returns.
  center.remove_observer(t1);
  center.remove_observer(t2);
  // The first change is the insert and the second is the undo putting the text back; the undo's
  // own notice comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"change", "change", "undo, none left"}));
  EXPECT_EQ(view->string(), "abc");
}

// ---- The text ----------------------------------------------------------------------------------

TEST(TextView, HoldsLineFeedsOnlyAndKeepsEveryOtherCharacter) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // A carriage return with its line feed counts as one line end, a lone one as one of its own:
  // \r\r\n gives two. The Unicode line and paragraph separators and U+0085 become line feeds as
  // well. The other characters stay, including a byte order mark, a combining accent and a
  // surrogate pair.
  const std::vector<Case> cases{
      {u"a\r\nb", u"a\nb"},
      {u"a\rb\r", u"a\nb\n"},
      {u"a\r\r\nb", u"a\n\nb"},
      {u"a\u2028b\u2029c\u0085d", u"a\nb\nc\nd"},
      {u"no\u00a0break", u"no\u00a0break"},
      {u"\ufeffbom", u"\ufeffbom"},
      {u"e\u0301 \U0001F600", u"e\u0301 \U0001F600"},
  };
  auto view = TextView::make();
  for (const auto& c : cases) {
    view->set_string16(c.in);
    EXPECT_EQ(view->string16(), c.out);
    // The widget holds the same characters at the same positions.
    std::u16string shown;
    // The raw text has a paragraph separator between blocks, so that is mapped to a line feed.
    // Qt's plain text would not do, because it turns no-break spaces into ordinary ones and hides
    // a lost character.
    for (QChar ch : view->text_edit()->document()->toRawText())
      shown.push_back(ch == QChar::ParagraphSeparator ? u'\n' : ch.unicode());
    EXPECT_EQ(shown, c.out);
  }
  // Inserted text is made the same way.
  view->set_string("x");
  view->set_selected_range(TextRange{1, 0});
  view->insert_text(std::u16string_view(u"\r\n1\r2"));
  EXPECT_EQ(view->string16(), u"x\n1\n2");
}

TEST(TextView, ALoadIsNoEditAndEditsAreAnnouncedAndUndoable) {
  auto view = TextView::make();
  // Created before the first load, so a notice sent by a load would be counted.
  NoticeCounter notices(view);
  view->set_string("first");
  view->set_string("second text");
  EXPECT_EQ(notices.count, 0);
  EXPECT_FALSE(view->undo_manager()->can_undo());

  // Position 7 is just behind "second ". Inserting the five characters of "long " there moves the
  // caret to 12.
  view->set_selected_range(TextRange{7, 0});
  EXPECT_TRUE(view->insert_text(std::string_view("long ")));
  EXPECT_EQ(view->string(), "second long text");
  EXPECT_EQ(view->selected_range(), (TextRange{12, 0}));
  EXPECT_EQ(notices.count, 1);
  EXPECT_TRUE(view->undo_manager()->can_undo());

  // Typing into the widget is an edit like any other.
  view->text_edit()->setFocus();
  QTest::keyClicks(view->text_edit(), "ab");
  EXPECT_EQ(view->string(), "second long abtext");
  // One notice from the insert and one for each of the two keys.
  EXPECT_EQ(notices.count, 3);

  // A load after edits leaves nothing to undo.
  view->set_string("third");
  EXPECT_FALSE(view->undo_manager()->can_undo());
  // Still three: a load is silent even when it throws away edits and their history.
  EXPECT_EQ(notices.count, 3);
}

TEST(TextView, ALoadKeepsTheCaretWhereTheNewTextAllows) {
  auto view = TextView::make();
  view->set_string("0123456789");
  view->set_selected_range(TextRange{7, 0});
  view->set_string("0123");
  // The caret stood at 7, and the new text is four long, so it goes to the end and not back to the
  // start.
  EXPECT_EQ(view->selected_range(), (TextRange{4, 0}));
}

TEST(TextView, ReadOnlyRefusesEditsButStillLoads) {
  auto view = TextView::make();
  view->set_string("kept");
  view->set_editable(false);
  NoticeCounter notices(view);
  // The ban covers the three ways an edit can come in here: by call, by paste and by keys in the
  // widget. The two calls report the refusal with false.
  EXPECT_FALSE(view->insert_text(std::string_view("x"), TextRange{0, 0}));
  EXPECT_FALSE(view->paste_text(u"y"));
  view->text_edit()->setFocus();
  QTest::keyClicks(view->text_edit(), "z");
  EXPECT_EQ(view->string(), "kept");
  EXPECT_EQ(notices.count, 0);
  // Loading does not pass through the editing check, so a read-only view can still be given new
  // text.
  view->set_string("loaded");
  EXPECT_EQ(view->string(), "loaded");
}

TEST(TextView, ThePasteIsPlainTextWithLineFeedsAndOneUndoStep) {
  auto view = TextView::make();
  view->set_string("xy");
  view->set_selected_range(TextRange{1, 0});
  // Ends the test if the clipboard could not be set; pasting would otherwise insert whatever it
  // happens to hold.
  ASSERT_TRUE(radodora::testing::set_clipboard_text(QString::fromUtf8("a\rb\r\nc")));
  view->paste_as_plain_text();
  EXPECT_EQ(view->string(), "xa\nb\ncy");
  // One undo takes back the whole paste, line ends included.
  view->undo();
  EXPECT_EQ(view->string(), "xy");
  // The paste shortcut of the widget takes the same road.
  view->set_selected_range(TextRange{2, 0});
  view->text_edit()->setFocus();
  // Goes through the widget's own key handling. The same line feeds in the result show that the
  // widget's paste is converted like the view's.
  QTest::keySequence(view->text_edit(), QKeySequence::Paste);
  EXPECT_EQ(view->string(), "xya\nb\nc");
}

TEST(TextView, CopiesKeepNoBreakSpaces) {
  auto view = TextView::make();
  view->set_string("a\u00a0b");
  view->set_selected_range(TextRange{0, 3});
  // Asked before the copy, because the copy overwrites the clipboard.
  ASSERT_TRUE(radodora::testing::clipboard_is_the_tests_own());
  view->text_edit()->copy();
  // The copied text still has U+00A0 between the letters, where Qt's usual plain-text conversion
  // would leave an ordinary space.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a\u00a0b");
}

TEST(TextView, DisplayAttributesNeverTouchTheTextItsNoticeOrItsUndo) {
  auto view = TextView::make();
  view->set_string("# Title\n\nSome *text*.");
  NoticeCounter notices(view);
  {
    TextStorage::EditingBatch batch(view->text_storage());
    TextAttributes heading = fg(red());
    heading.font_traits = kBoldFontMask;
    view->text_storage().add_attributes(heading, TextRange{0, 7});
    TextAttributes em;
    em.font_traits = kItalicFontMask;
    em.underline = kUnderlineStyleSingle;
    // Position 14 is the first star: the title takes 0 to 6, two line feeds follow, and "Some "
    // fills 9 to 13. The six characters are "*text*".
    view->text_storage().add_attributes(em, TextRange{14, 6});
    batch.close();
  }
  view->set_font(pf::Font("DejaVu Sans Mono", 15));
  view->set_text_color(blue());
  view->set_line_fragment_padding(80);
  view->set_text_container_inset(Size{0, 12});
  // Clears the first three of the heading's seven positions, which leaves 3 to 6 painted. That is
  // the format with start 3 and length 4 looked for below.
  view->text_storage().clear_attributes(TextRange{0, 3});
  EXPECT_EQ(notices.count, 0);
  EXPECT_FALSE(view->undo_manager()->can_undo());
  EXPECT_EQ(view->string(), "# Title\n\nSome *text*.");

  // The widget shows them as formats of its lines.
  QTextBlock first = view->text_edit()->document()->firstBlock();
  // Checked with an assert, because the lines after it read the first format and an empty list
  // would have none.
  ASSERT_EQ(first.layout()->formats().size(), 1);
  EXPECT_EQ(first.layout()->formats()[0].start, 3);
  EXPECT_EQ(first.layout()->formats()[0].length, 4);
  EXPECT_EQ(first.layout()->formats()[0].format.fontWeight(), QFont::Bold);

  // Typed text in a painted line: the paint moves with its characters, the new ones are plain.
  view->set_selected_range(TextRange{0, 0});
  view->insert_text(std::u16string_view(u">"));
  EXPECT_TRUE(view->text_storage().attributes_at(0).empty());
  // What was at 3 is at 4 now, as the ">" pushed the paint along by one, and the format in the
  // widget starts at 4 to match.
  EXPECT_EQ(view->text_storage().attributes_at(4).foreground, red());
  first = view->text_edit()->document()->firstBlock();
  ASSERT_EQ(first.layout()->formats().size(), 1);
  EXPECT_EQ(first.layout()->formats()[0].start, 4);
}

// ---- Looks and geometry ------------------------------------------------------------------------

TEST(TextView, TheColumnHasThePaddingBesideItAndTheInsetAboveIt) {
  Shown s;
  s.view->set_string("line");
  s.view->set_text_container_inset(Size{0, 30});
  struct Case {
    double padding;
    int expected_left;
  };
  // Two whole paddings and a fraction: 57.5 is expected near 58. The tolerance of one pixel leaves
  // room for rounding.
  for (const Case c : {Case{30, 30}, Case{200, 200}, Case{57.5, 58}}) {
    s.view->set_line_fragment_padding(c.padding);
    run_for(0.02);
    // An empty range yields the place of the caret, so its left edge is the padding and its top
    // the inset.
    const Rect caret = s.view->first_rect_for_character_range(TextRange{0, 0});
    EXPECT_NEAR(caret.origin.x, c.expected_left, 1) << c.padding;
    EXPECT_NEAR(caret.origin.y, 30, 1) << c.padding;
  }
}

TEST(TextView, VisibleCharactersAndScrollingALineNearTheTop) {
  Shown s;
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "line " + std::to_string(i) + "\n";
  s.view->set_string(text);
  s.view->set_text_container_inset(Size{0, 30});
  run_for(0.05);
  TextRange visible = s.view->visible_character_range();
  EXPECT_EQ(visible.location, 0);
  // The whole text is 2590 characters long, so a length between 20 and 400 means that some lines
  // are seen and the rest are not counted.
  EXPECT_GT(visible.length, 20);
  EXPECT_LT(visible.length, 400);

  // A byte offset from the string search; it serves as a text position because the text is plain
  // ASCII.
  const int64_t line_200 = static_cast<int64_t>(text.find("line 200\n"));
  s.view->scroll_range_to_top(TextRange{line_200, 0}, 200);
  run_for(0.05);
  const Rect r = s.view->first_rect_for_character_range(TextRange{line_200, 0});
  EXPECT_LE(r.origin.y, 200);
  // The view scrolls by whole lines, so the line cannot always stand at exactly 200. It may sit
  // above that by up to a line's height, with one pixel for rounding, but not below it.
  EXPECT_GT(r.origin.y, 200 - r.size.height - 1);
  visible = s.view->visible_character_range();
  EXPECT_LT(visible.location, line_200);
  EXPECT_GT(visible.end(), line_200);

  // Near the top of the text the view only scrolls as far as the text's top.
  const int64_t line_2 = static_cast<int64_t>(text.find("line 2\n"));
  s.view->scroll_range_to_top(TextRange{line_2, 0}, 200);
  run_for(0.05);
  EXPECT_EQ(s.view->text_edit()->verticalScrollBar()->value(), 0);

  // A hidden view shows nothing.
  s.window->order_out();
  run_for(0.02);
  EXPECT_EQ(s.view->visible_character_range(), (TextRange{0, 0}));
}

TEST(TextView, TheScrollViewLetsItScrollItself) {
  Shown s;
  // The outer scroll area only stretches the text view to its own size and keeps its bar off. The
  // text widget scrolls itself, so the scroller settings are passed on to its bars and no second
  // bar appears.
  EXPECT_TRUE(s.scroll->scroll_area()->widgetResizable());
  EXPECT_EQ(s.scroll->scroll_area()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  s.scroll->set_autohides_scrollers(true);
  EXPECT_EQ(s.view->text_edit()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(s.view->text_edit()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(Window, TheEditedMarkAndTheKeyboardFocus) {
  Shown s;
  s.window->set_title("Note");
  EXPECT_FALSE(s.window->is_document_edited());
  s.window->set_document_edited(true);
  EXPECT_TRUE(s.window->is_document_edited());
  EXPECT_TRUE(s.window->widget()->isWindowModified());
  // Qt shows the edited mark through a placeholder in the window title; the title read back must
  // be free of it.
  EXPECT_EQ(s.window->title(), "Note");
  s.window->set_document_edited(false);
  EXPECT_FALSE(s.window->widget()->isWindowModified());

  EXPECT_TRUE(s.window->make_first_responder(s.view.get()));
  EXPECT_EQ(s.window->first_responder(), s.view.get());
  auto elsewhere = TextView::make();
  // This view was not added to the window, so the window refuses to give it the focus.
  EXPECT_FALSE(s.window->make_first_responder(elsewhere.get()));
}

// ---- A sheet: modal to its window, answered later ----------------------------------------------

TEST(AlertPresenter, ASheetReturnsAtOnceAndAnswersThroughItsCompletion) {
  Shown s;
  // Neither a button's index nor the -1 that a sheet returns at once, so it shows whether the
  // completion has run.
  int answer = -2;
  pf::AlertRequest r{"The file was changed on disk", "", pf::AlertStyle::Informational,
                     {"Don't Reload", "Reload"}};
  r.window = s.window.get();
  r.completion = [&](int a) { answer = a; };
  // With a window set, the call does not wait for the user: it returns -1, and the choice comes
  // later through the completion.
  EXPECT_EQ(present_alert(r), -1);
  EXPECT_EQ(answer, -2);
  QMessageBox* box = nullptr;
  // The box is looked for among the application's top-level widgets while the event loop runs,
  // since the call hands out no pointer to it.
  ASSERT_TRUE(run_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    return box != nullptr;
  }));
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_EQ(box->parentWidget(), s.window->widget());
  // The button is found by its text, as Qt may arrange buttons differently from one platform to
  // another.
  for (QAbstractButton* b : box->buttons())
    if (b->text() == "Reload") b->click();
  // The answer is the place in the request's list, where "Reload" is second, so 1. Waiting here
  // also keeps the local variable alive until the completion has written to it.
  EXPECT_TRUE(run_until([&] { return answer == 1; }));
}

}  // namespace
