// Drops onto the editor with real mime data through the view's drop handling, the find bar in the
// editor pane's scroll view, and an editor that is read-only: no command, key or drop changes it.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include <set>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/views/MarkdownEditorActions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/TextFinder.h"
#include "tests/macos/app/EditorCase.h"
#include "tests/support/ColourPixels.h"

namespace {

using namespace editor_case;
namespace pf = platform::foundation;
namespace t = radodora::testing;

// Mime data that records which of its types were read.
class RecordingMimeData : public QMimeData {
 public:
  // Mutable because retrieveData() is const. Being a set, it holds a type once however often it is
  // read, so a test can only ask whether a type was read, not how often.
  mutable std::set<QString> read;

 protected:
  // QMimeData's typed getters such as data(), text() and urls() fetch their bytes through this
  // virtual, so one override sees them all. Listing the types with formats() or hasFormat() does
  // not pass here: looking at what a drag offers is not counted as reading it.
  QVariant retrieveData(const QString& type, QMetaType meta) const override {
    read.insert(type);
    return QMimeData::retrieveData(type, meta);
  }
};

// A drop from another program onto the first line of the editor, at its start.
bool drop(Editor& e, QMimeData* data) {
  // The viewport is the target because a QPlainTextEdit is a scroll area, whose drops arrive at
  // its viewport. The data stays the caller's: some tests pass an object on the stack, another
  // deletes its own afterwards.
  return drop_onto(static_cast<QPlainTextEdit*>(e.view->text_edit())->viewport(), data);
}

// One row of the drop table: fill puts the offered types into fresh mime data, and name labels a
// failure. In after, ⟨ and ⟩ enclose the selection, as ‸ marks a bare caret in the text loaded.
struct DropCase {
  const char* name;
  std::function<void(QMimeData&)> fill;
  const char* after;  // the editor held "‸tail" before
};

class EditorDrops : public ::testing::Test {
 protected:
  // Runs after the fixture's members are constructed, so the editor already exists when the
  // preferences return to their defaults.
  void SetUp() override { Preferences::set_defaults(); }
  Editor e;
};

TEST_F(EditorDrops, DropsBecomeMarkdownAtTheDropPointAndStaySelected) {
  // Rows that offer one type pin the format of the result, and rows that offer several pin which
  // type wins. Backslashes are doubled for C++: "\\]" in an expected string is one backslash and a
  // bracket in the editor.
  const std::vector<DropCase> cases{
      {"a link with its title",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://example.org/a\nExample")); },
       "⟨[Example](https://example.org/a)⟩tail"},
      {"an empty title: the address is the link text",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/\n")); },
       "⟨[https://e.org/](https://e.org/)⟩tail"},
      {"no title at all",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/")); },
       "⟨[https://e.org/](https://e.org/)⟩tail"},
      {"an image address",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/cat.png\nCat")); },
       "⟨![Cat](https://e.org/cat.png)⟩tail"},
      {"an upper-case image ending is a link",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/cat.PNG\nCat")); },
       "⟨[Cat](https://e.org/cat.PNG)⟩tail"},
      {"the four-letter JPEG ending is a link",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/c.jpeg\nC")); },
       "⟨[C](https://e.org/c.jpeg)⟩tail"},
      {"several links: the first",
       [](QMimeData& d) {
         // The payload alternates address and title lines, so these four lines are two links. Only
         // the first pair may reach the text.
         d.setData("text/x-moz-url", utf16le("https://one.org/\nOne\nhttps://two.org/\nTwo"));
       },
       "⟨[One](https://one.org/)⟩tail"},
      {"a link written with a byte-order mark",
       [](QMimeData& d) { d.setData("text/x-moz-url", "\xFF\xFE" + utf16le("https://b.org/\nB")); },
       "⟨[B](https://b.org/)⟩tail"},
      {"the link wins over the text",
       [](QMimeData& d) {
         // The plain text is the same address without a title. Had it been chosen, the result
         // would be the bare address rather than [E](...), so the outcome shows which type was
         // used.
         d.setData("text/x-moz-url", utf16le("https://e.org/\nE"));
         d.setText("https://e.org/");
       },
       "⟨[E](https://e.org/)⟩tail"},
      {"a GIF file with spaces in its path: encoded, so that the page reads the image",
       [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/my pics/a b.gif")}); },
       "⟨![](/tmp/my%20pics/a%20b.gif)⟩tail"},
      {"a file with parentheses in its path: in angle brackets",
       [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/tmp/pics (old)/a.png")}); },
       "⟨![](</tmp/pics%20(old)/a.png>)⟩tail"},
      {"a title with an unbalanced bracket: escaped, so that the page reads one link; its other "
       "marks are its own",
       [](QMimeData& d) {
         // An unescaped ] would close the link text after "Chapter 1". The asterisks cannot end
         // the link, so they pass through and the title keeps its emphasis.
         d.setData("text/x-moz-url", utf16le("https://e.org/c\nChapter 1] *new*"));
       },
       "⟨[Chapter 1\\] *new*](https://e.org/c)⟩tail"},
      {"an image title with brackets, a backslash and a code mark",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/a.gif\n[a`b\\")); },
       "⟨![\\[a`b\\\\](https://e.org/a.gif)⟩tail"},
      {"a title with a carriage return: one line",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/c\nPart\rTwo")); },
       "⟨[Part Two](https://e.org/c)⟩tail"},
      {"an address with brackets as the link text",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/?a[]=1\n")); },
       "⟨[https://e.org/?a\\[\\]=1](https://e.org/?a[]=1)⟩tail"},
      {"a link from a browser of another program: the Netscape type, in UTF-8, wins over the "
       "URI list and the text that come with it",
       [](QMimeData& d) {
         // All three types carry the same address but only _NETSCAPE_URL has a title, so the title
         // in the result proves the choice. The bytes C3 A9 are é in UTF-8; read one byte per
         // character they would come out as two wrong letters.
         d.setData("text/uri-list", "https://e.org/c\r\n");
         d.setData("_NETSCAPE_URL", "https://e.org/c\nChapter 1] \xC3\xA9t\xC3\xA9");
         d.setText("https://e.org/c");
       },
       "⟨[Chapter 1\\] été](https://e.org/c)⟩tail"},
      {"a link whose address holds parentheses",
       [](QMimeData& d) { d.setData("text/x-moz-url", utf16le("https://e.org/wiki/A_(b)\nA")); },
       "⟨[A](<https://e.org/wiki/A_(b)>)⟩tail"},
      {"an image address with a space in a URI list",
       [](QMimeData& d) { d.setData("text/uri-list", "https://e.org/a b.gif\r\n"); },
       "⟨![](https://e.org/a%20b.gif)⟩tail"},
      {"only the first file counts",
       [](QMimeData& d) {
         d.setUrls({QUrl::fromLocalFile("/tmp/a.jpg"), QUrl::fromLocalFile("/tmp/b.png")});
       },
       "⟨![](/tmp/a.jpg)⟩tail"},
      {"a PDF falls to the text",
       [](QMimeData& d) {
         // The URL names no image, so the list gives no Markdown and the text offered beside it is
         // inserted, unlike the web page address in the next row, which goes in from the list
         // itself.
         d.setUrls({QUrl::fromLocalFile("/tmp/paper.pdf")});
         d.setText("/tmp/paper.pdf");
       },
       "⟨/tmp/paper.pdf⟩tail"},
      {"an address as it is",
       [](QMimeData& d) { d.setData("text/uri-list", "https://e.org/page?q=1\r\n"); },
       "⟨https://e.org/page?q=1⟩tail"},
      {"an image address in a URI list",
       [](QMimeData& d) { d.setData("text/uri-list", "# comment\r\nhttps://e.org/x.gif\r\n"); },
       "⟨![](https://e.org/x.gif)⟩tail"},
      {"plain text with carriage returns", [](QMimeData& d) { d.setText("one\r\ntwo\rthree"); },
       "⟨one\n\ntwo\nthree⟩tail"},
  };
  for (const auto& c : cases) {
    // Loading anew puts the caret back at 0 and drops the previous row's text, so no row depends
    // on the one before.
    e.load("‸tail");
    auto* data = new QMimeData;
    c.fill(*data);
    // EXPECT, not ASSERT: a failing row must neither stop the later rows nor return before the
    // delete at the end of the loop.
    EXPECT_TRUE(drop(e, data)) << c.name;
    // Compares text and selection together. In the last row, for instance, each carriage return
    // becomes a line break of its own, so "\r\n" gives two and "one\r\ntwo\rthree" arrives with an
    // empty line after "one".
    EXPECT_EQ(e.state(), c.after) << c.name;
    // Undo takes the dropped text out again.
    e.undo();
    EXPECT_EQ(e.text(), "tail") << c.name;
    delete data;
  }
}

TEST_F(EditorDrops, ThePasswordManagersTypeIsNeverRead) {
  e.load("‸x");
  RecordingMimeData data;
  // The length is given because the first byte is NUL: measured as a C string the data would be
  // empty. Two control bytes and "junk" make 6.
  data.setData("application/x-password-manager-item", QByteArray("\x00\x01junk", 6));
  // An acceptable type beside the private one makes the drop succeed, so the check below covers a
  // drop that really went through the handler.
  data.setText("plain");
  drop(e, &data);
  EXPECT_EQ(e.state(), "⟨plain⟩x");
  EXPECT_FALSE(data.read.contains("application/x-password-manager-item"));
  // A drag that offers nothing else is not a Markdown drop, and nothing is read of it either.
  e.load("‸x");
  RecordingMimeData only;
  only.setData("application/x-password-manager-item", QByteArray("item"));
  drop(e, &only);
  EXPECT_EQ(e.text(), "x");
  EXPECT_FALSE(only.read.contains("application/x-password-manager-item"));
}

TEST_F(EditorDrops, EmptyAndJunkDataCrashNothing) {
  // Lengths are explicit wherever a payload may hold NUL bytes. The three bytes 41 00 0A, for
  // example, are a whole UTF-16 "A" followed by half a line feed.
  const std::vector<std::pair<QString, QByteArray>> junk{
      {"text/x-moz-url", QByteArray()},
      {"text/x-moz-url", QByteArray("\x41", 1)},              // odd-length UTF-16
      {"text/x-moz-url", QByteArray("\x41\x00\x0a", 3)},      // odd-length UTF-16
      {"text/x-moz-url", QByteArray("\x00\xd8\x0a\x00", 4)},  // a lone surrogate
      {"text/x-moz-url", QByteArray("\xff\xfe\xff", 3)},      // a byte-order mark and a byte
      {"text/x-moz-url", QByteArray("\xc3\x28\xa0\xa1", 4)},  // not UTF-8
      {"_NETSCAPE_URL", QByteArray()},
      {"_NETSCAPE_URL", QByteArray("\xc3\x28\n\xff", 4)},  // not UTF-8
      {"text/uri-list", QByteArray()},
      {"text/uri-list", QByteArray("\r\n\r\n# only comments\r\n")},
      {"text/uri-list", QByteArray("\xc3\x28://\xff", 6)},
      {"text/uri-list", QByteArray("file://", 7)},
      {"text/plain", QByteArray()},
      {"text/plain", QByteArray("\xc3\x28\xa0\xa1\xf0\x28\x8c\x28", 8)},
  };
  // The result of drop() is ignored, since a payload may be taken or refused. What counts is that
  // the editor still accepts an insertion afterwards.
  for (const auto& [type, bytes] : junk) {
    e.load("‸x");
    QMimeData data;
    data.setData(type, bytes);
    drop(e, &data);
    // Whatever went in, the text is still the view's own and the view still edits.
    EXPECT_TRUE(e.view->insert_text(std::string_view("!")));
  }
  // An empty link list still makes a link, empty.
  e.load("‸x");
  QMimeData empty;
  empty.setData("text/x-moz-url", QByteArray());
  drop(e, &empty);
  EXPECT_EQ(e.state(), "⟨[]()⟩x");
}

// ---- The find bar -------------------------------------------------------------------------------

using Finder = ak::TextFinder;

class EditorFind : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::set_defaults(); }
  // Gets an owning pointer from the raw enclosing view. shared_from_this() yields a pointer of a
  // base type, hence the cast back to ScrollView. The enclosing view must really be a ScrollView,
  // because the inner static_cast does not check it.
  std::shared_ptr<ak::ScrollView> scroll_view() {
    return std::dynamic_pointer_cast<ak::ScrollView>(
        static_cast<ak::ScrollView*>(e.view->enclosing_view())->shared_from_this());
  }
  Editor e;
};

TEST_F(EditorFind, TheFirstFindActionShowsTheBarInTheEditorsScrollView) {
  e.load("‸one two one");
  auto scroll = scroll_view();
  ASSERT_TRUE(scroll);
  EXPECT_FALSE(scroll->is_find_bar_visible());
  ASSERT_TRUE(e.validate("performTextFinderAction:", Finder::ShowFindInterface));
  ASSERT_TRUE(e.send("performTextFinderAction:", Finder::ShowFindInterface));
  EXPECT_TRUE(scroll->is_find_bar_visible());
  auto bar = scroll->find_bar_view();
  ASSERT_TRUE(bar);
  // The scroll view and the finder must hand out the same bar object, not two bars that look
  // alike.
  EXPECT_EQ(bar, e.view->text_finder().find_bar_view());
  EXPECT_TRUE(bar->widget()->isVisible());
  // The bar stands above the text, which begins below it.
  const QRect bar_rect = bar->widget()->geometry();
  EXPECT_GT(bar_rect.height(), 0);
  // mapTo() expresses the text's origin in the scroll view's coordinates. QRect::bottom() is the
  // last row inside the rectangle: for a bar at 0 with height 30 it is 29, and text starting at 30
  // passes.
  EXPECT_GE(e.view->text_edit()->mapTo(scroll->widget(), QPoint(0, 0)).y(), bar_rect.bottom());
  EXPECT_TRUE(e.view->text_finder().is_find_bar_visible());

  // Hiding gives the room back, and the focus to the text.
  ASSERT_TRUE(e.validate("performTextFinderAction:", Finder::HideFindInterface));
  e.send("performTextFinderAction:", Finder::HideFindInterface);
  EXPECT_FALSE(scroll->is_find_bar_visible());
  // Hiding is offered only while the bar shows, so the same action that was valid two steps
  // earlier is now disabled.
  EXPECT_FALSE(e.validate("performTextFinderAction:", Finder::HideFindInterface));
}

// The bar is the window's, drawn in the window's appearance whatever the page around it: in the
// dark appearance over the editor's white page its field's text stays readable on its base.
TEST_F(EditorFind, TheBarFollowsTheWindowsAppearanceNotThePageAroundIt) {
  e.load("‸one two one");
  for (const char* name : {ak::appearance::kDarkAqua, ak::appearance::kAqua}) {
    SCOPED_TRACE(name);
    // Set before the bar is shown, so that each round opens the bar under the appearance being
    // tested.
    e.window->set_appearance(std::string(name));
    ASSERT_TRUE(e.send("performTextFinderAction:", Finder::ShowFindInterface));
    auto bar = scroll_view()->find_bar_view();
    ASSERT_TRUE(bar);
    auto* field = bar->widget()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    const QPalette& shown = field->palette();
    const QPalette& window = e.window->widget()->palette();
    EXPECT_EQ(shown.color(QPalette::Base), window.color(QPalette::Base));
    EXPECT_EQ(shown.color(QPalette::Text), window.color(QPalette::Text));
    // qGray() gives a brightness from 0 to 255. The absolute difference serves both appearances,
    // light text on dark and dark on light: text at 220 on a base of 30 differs by 190 and passes.
    EXPECT_GT(std::abs(qGray(shown.color(QPalette::Base).rgb()) -
                       qGray(shown.color(QPalette::Text).rgb())),
              100);
    EXPECT_EQ(bar->widget()->palette().color(QPalette::Window), window.color(QPalette::Window));
    // Closes the bar so that the next appearance starts from a hidden one.
    e.send("performTextFinderAction:", Finder::HideFindInterface);
  }
}

TEST_F(EditorFind, FindNextIsEnabledExactlyWhenTheFinderSaysSo) {
  e.load("‸alpha beta Alpha");
  auto& finder = e.view->text_finder();
  // The editor's validation must give the finder's own answer for each tag, whichever answer that
  // is; the lines after the loop then pin the actual values for NextMatch.
  for (int64_t tag : {Finder::NextMatch, Finder::PreviousMatch, Finder::Replace, Finder::ReplaceAll,
                      Finder::SetSearchString, Finder::HideFindInterface})
    EXPECT_EQ(e.validate("performTextFinderAction:", tag), finder.validate_action(tag)) << tag;
  EXPECT_FALSE(e.validate("performTextFinderAction:", Finder::NextMatch));
  finder.set_find_string(u"alpha");
  EXPECT_TRUE(e.validate("performTextFinderAction:", Finder::NextMatch));
  EXPECT_EQ(e.validate("performTextFinderAction:", Finder::NextMatch),
            finder.validate_action(Finder::NextMatch));
  // Next and previous select the matches, ignoring case, and wrap around.
  e.send("performTextFinderAction:", Finder::NextMatch);
  EXPECT_EQ(e.state(), "⟨alpha⟩ beta Alpha");
  e.send("performTextFinderAction:", Finder::NextMatch);
  EXPECT_EQ(e.state(), "alpha beta ⟨Alpha⟩");
  // The last match is selected at this point, so the third step wraps to the start; the
  // PreviousMatch after it wraps the other way, from the first match to the last.
  e.send("performTextFinderAction:", Finder::NextMatch);
  EXPECT_EQ(e.state(), "⟨alpha⟩ beta Alpha");
  e.send("performTextFinderAction:", Finder::PreviousMatch);
  EXPECT_EQ(e.state(), "alpha beta ⟨Alpha⟩");
  // A code that is no action does nothing and is never enabled.
  for (int64_t tag : {int64_t{0}, int64_t{14}, int64_t{-1}, int64_t{99}}) {
    EXPECT_FALSE(e.validate("performTextFinderAction:", tag)) << tag;
    e.send("performTextFinderAction:", tag);
  }
  EXPECT_EQ(e.state(), "alpha beta ⟨Alpha⟩");
  // Use Selection for Find takes the selection.
  e.view->set_selected_range(TextRange{6, 4});
  e.send("performTextFinderAction:", Finder::SetSearchString);
  EXPECT_EQ(finder.find_string(), u"beta");
}

TEST_F(EditorFind, IncrementalSearchFollowsTheFieldAndReplacesAreOneUndoStepEach) {
  e.load("‸cat dog cat bird cat");
  e.send("performTextFinderAction:", Finder::ShowReplaceInterface);
  auto& finder = e.view->text_finder();
  ASSERT_TRUE(finder.is_replace_visible());
  auto* field = finder.find_bar_view()->widget()->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  // Real key events in the field, with no find action sent: typing alone must run the search. The
  // short run of the event loop afterwards lets pending work finish before the state is read.
  QTest::keyClicks(field, "bi");
  t::run_for(0.01);
  EXPECT_EQ(e.state(), "cat dog cat ⟨bi⟩rd cat");
  EXPECT_EQ(finder.status(), "1 match");

  finder.set_find_string(u"cat");
  finder.set_replace_string(u"fox");
  // Puts the caret back at the start. The search goes on from the selection, which is still in
  // "bird", so without this the next match would be the last "cat", not the first.
  e.view->set_selected_range(TextRange{0, 0});
  e.send("performTextFinderAction:", Finder::NextMatch);
  e.send("performTextFinderAction:", Finder::Replace);
  EXPECT_EQ(e.text(), "fox dog cat bird cat");
  e.undo();
  EXPECT_EQ(e.text(), "cat dog cat bird cat");

  e.send("performTextFinderAction:", Finder::ReplaceAll);
  EXPECT_EQ(e.text(), "fox dog fox bird fox");
  EXPECT_EQ(finder.status(), "3 replaced");
  // A single undo must bring back all three replacements, so ReplaceAll has to group them into one
  // step.
  e.undo();
  EXPECT_EQ(e.text(), "cat dog cat bird cat");
  // Both replacements are undone and nothing is left to undo, so searching and typing in the find
  // field added no steps to the note's history.
  EXPECT_FALSE(e.view->undo_manager()->can_undo());
}

// The find and the replace field draw an emoji typed into them in colour, as the text does.
TEST_F(EditorFind, EmojiTypedIntoTheFindAndReplaceFieldsAreDrawnInColour) {
  e.load("‸one \xF0\x9F\x98\x80 two");
  e.send("performTextFinderAction:", Finder::ShowReplaceInterface);
  auto& finder = e.view->text_finder();
  ASSERT_TRUE(finder.is_replace_visible());
  const auto fields = finder.find_bar_view()->widget()->findChildren<QLineEdit*>();
  // The loop types the same text into both fields, so the order in which findChildren() returns
  // them does not matter.
  ASSERT_EQ(fields.size(), 2);
  for (QLineEdit* field : fields) {
    SCOPED_TRACE(field->placeholderText().toStdString());
    field->setFocus();
    t::type_text(field, "one ");
    // The baseline is taken with the field focused and already holding plain text, so any colour
    // of the frame or the focus mark is counted here and only the emoji can account for the
    // increase.
    const int plain = t::colour_pixels(field->grab().toImage());
    t::type_text(field, QString::fromUtf8("\xF0\x9F\x98\x80"));
    ASSERT_EQ(field->text().toStdString(), "one \xF0\x9F\x98\x80");
    EXPECT_GT(t::colour_pixels(field->grab().toImage()), plain + 20);
  }
  // The field's text is what is searched: the emoji is found in the note.
  EXPECT_EQ(finder.find_string(), u"one \U0001F600");
}

// ---- A read-only editor
// --------------------------------------------------------------------------

TEST(ReadOnlyEditor, NoCommandKeyOrDropChangesIt) {
  Preferences::set_defaults();
  Editor e;
  // A list item, a quote, a table and a pair of backticks give the formatting commands and keys
  // something to act on.
  const std::string before = "- item\n> quote\n|a|\n|-|\n``";
  // The selection runs from the list item into the quote, so commands for a selection and for
  // several lines both have a target.
  e.load(std::string("- it⟨em\n> quo⟩te\n|a|\n|-|\n``"));
  e.view->set_editable(false);
  for (const auto& entry : editor_actions()) {
    // This action needs a tag to say which find operation is meant, so it is left out here and
    // sent with ReplaceAll after the loop.
    if (entry.action == EditorAction::PerformTextFinderAction) continue;
    e.send(entry.name);
  }
  e.send("performTextFinderAction:", Finder::ReplaceAll);
  EXPECT_EQ(e.text(), before);
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Backspace,
                            Qt::Key_ParenLeft, Qt::Key_QuoteDbl, Qt::Key_QuoteLeft}) {
    // Reset before each key, so that each one meets a bare caret inside "item", between "e" and
    // "m", where Backspace or Return would change an editable text.
    e.view->set_selected_range(TextRange{5, 0});
    e.key(key);
  }
  // With Control held, a keyboard delivers the bracket as a control character: "[" is 0x5B, less
  // 0x40 is 0x1B, and "]" likewise gives 0x1D. The events carry those characters as real ones do.
  e.key_with_text(Qt::Key_BracketLeft, QString(QChar(0x1b)), Qt::ControlModifier);
  e.key_with_text(Qt::Key_BracketRight, QString(QChar(0x1d)), Qt::ControlModifier);
  QMimeData data;
  data.setText("dropped");
  drop(e, &data);
  QMimeData link;
  // The second drop offers a link, since plain text and links are turned into inserted text
  // differently and both must be refused.
  link.setData("text/x-moz-url", utf16le("https://e.org/\nE"));
  drop(e, &link);
  EXPECT_EQ(e.text(), before);
  // Equal text alone would not reveal an edit that was made and then reversed; an empty undo
  // history rules out a recorded one.
  EXPECT_FALSE(e.view->undo_manager()->can_undo());
}

}  // namespace
