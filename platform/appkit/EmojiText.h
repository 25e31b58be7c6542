#pragma once
// Emoji drawn in colour in the widgets. Qt draws a character with the first font of a text's
// family list that has a glyph for it, and the usual text fonts (DejaVu Sans among them) carry
// outline glyphs for many emoji: 😀 came out as a black outline beside a colour 🎉, which only
// the colour font has. So the runs that are pictures (`pf::text::emoji_runs`) are given the
// family that fontconfig names for emoji ("emoji": the colour emoji font where one is installed)
// as formats of their own, over whatever else formats them; the text keeps its own font.

#include <QList>
#include <QString>
#include <QTextLayout>

#include <string_view>

class QPainter;
class QRect;
class QFont;

namespace platform::appkit {

// The family that draws emoji (fontconfig's match for "emoji"), looked up once.
const QString& emoji_font_family();
// Formats that give the emoji runs of the text the emoji family, positions relative to the
// text's start; none without emoji.
QList<QTextLayout::FormatRange> emoji_formats(std::u16string_view text);
QList<QTextLayout::FormatRange> emoji_formats(const QString& text);
// Draws one line of text in the rectangle as QPainter::drawText does with these flags (the
// horizontal alignment, centred vertically, no wrapping), with its emoji in the emoji family.
void draw_text_line(QPainter& painter, const QRect& area, int flags, const QString& text);

}  // namespace platform::appkit
