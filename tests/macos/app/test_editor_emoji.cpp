// What the user types is drawn: an emoji typed into the editor comes out as its picture, never
// as the empty box of a glyph no installed font has (scripts/install-deps.sh installs a colour
// emoji font for it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "platform/appkit/EmojiText.h"
#include "tests/macos/app/EditorCase.h"
#include "tests/support/ColourPixels.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
using radodora::testing::run_until;

TEST(EditorGlyphs, AnEmojiTypedInTheEditorIsDrawnWithAGlyphOfItsOwn) {
  editor_case::Editor editor;
  QPlainTextEdit* edit = editor.view->text_edit();
  ASSERT_TRUE(run_until([&] { return edit->isVisible() && edit->width() > 0; }));
  edit->setFocus();

  // Typed as a keyboard or an input method hands it over: one key event with the text.
  const struct {
    const char* label;
    const char* text;
  } typed[] = {{"grinning face", "\xF0\x9F\x98\x80"},
               {"thumbs up", "\xF0\x9F\x91\x8D"},
               {"party popper", "\xF0\x9F\x8E\x89"},
               {"red heart", "\xE2\x9D\xA4\xEF\xB8\x8F"},
               {"among words", "Done \xF0\x9F\x9A\x80 today"}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.label);
    edit->clear();
    const QString text = QString::fromUtf8(t.text);
    radodora::testing::type_text(edit, text);
    ASSERT_EQ(edit->toPlainText().toStdString(), text.toStdString());
    // Drawn once, so that the block is laid out as the screen shows it.
    edit->viewport()->grab();

    const QTextBlock block = edit->document()->firstBlock();
    QTextLayout* lines = block.layout();
    ASSERT_TRUE(lines);
    ASSERT_GT(lines->lineCount(), 0);
    QList<QGlyphRun> runs;
    for (int i = 0; i < lines->lineCount(); ++i)
      runs += lines->lineAt(i).glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs) {
      for (quint32 glyph : run.glyphIndexes())
        EXPECT_NE(glyph, 0u) << "drawn as the empty box of "
                             << run.rawFont().familyName().toStdString();
    }
  }
}

}  // namespace

namespace editor_colour_emoji_tests {

// An emoji that the text fonts also have as an outline (U+1F600 is in DejaVu Sans) is drawn in
// colour from the emoji font, loaded or typed, beside one that only the emoji font has.
TEST(EditorGlyphs, EmojiAreDrawnInColourFromTheEmojiFont) {
  editor_case::Editor editor;
  auto view = editor.view;
  QPlainTextEdit* edit = editor.view->text_edit();
  ASSERT_TRUE(run_until([&] { return edit->isVisible() && edit->width() > 0; }));

  // The families of the glyph runs that draw the first block.
  const auto families = [&] {
    edit->viewport()->grab();
    QStringList names;
    QTextLayout* lines = edit->document()->firstBlock().layout();
    for (int i = 0; lines && i < lines->lineCount(); ++i)
      for (const QGlyphRun& run : lines->lineAt(i).glyphRuns())
        names << run.rawFont().familyName();
    return names;
  };
  view->set_string("plain words");
  EXPECT_EQ(radodora::testing::colour_pixels(edit->viewport()->grab().toImage()), 0);
  EXPECT_FALSE(families().contains(ak::emoji_font_family()));

  view->set_string("\xF0\x9F\x98\x80 beside \xF0\x9F\x8E\x89");
  EXPECT_TRUE(families().contains(ak::emoji_font_family())) << families().join(", ").toStdString();
  QImage shown = edit->viewport()->grab().toImage();
  // Only the emoji font draws in colour: the first picture's place holds colour of its own.
  QTextCursor after_first(edit->document());
  after_first.setPosition(2);  // after the surrogate pair
  const QRect first = edit->cursorRect(after_first);
  EXPECT_GT(radodora::testing::colour_pixels(shown.copy(0, 0, first.left(), shown.height())), 20);

  // Typed after a word: the new picture is drawn in colour too.
  view->set_string("word ");
  view->set_selected_range({5, 0});
  edit->setFocus();
  radodora::testing::type_text(edit, QString::fromUtf8("\xF0\x9F\x98\x80"));
  ASSERT_EQ(view->string(), "word \xF0\x9F\x98\x80");
  EXPECT_GT(radodora::testing::colour_pixels(edit->viewport()->grab().toImage()), 20);
}

}  // namespace editor_colour_emoji_tests
