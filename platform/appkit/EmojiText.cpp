/*
 * Finds the emoji runs of a text and gives them the emoji family as layout formats.
 * `draw_text_line` uses these formats to lay out and place a line itself, and leaves text without
 * emoji to QPainter.
 */
#include "platform/appkit/EmojiText.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QRect>
#include <QTextCharFormat>

#include "platform/foundation/TextRanges.h"

namespace platform::appkit {

const QString& emoji_font_family() {
  static const QString family = [] {
    QFont font(QStringLiteral("emoji"));
    return QFontInfo(font).family();
  }();
  return family;
}

QList<QTextLayout::FormatRange> emoji_formats(std::u16string_view text) {
  QList<QTextLayout::FormatRange> formats;
  for (const auto& run : platform::foundation::text::emoji_runs(text)) {
    QTextLayout::FormatRange f;
    f.start = static_cast<int>(run.location);
    f.length = static_cast<int>(run.length);
    f.format.setFontFamilies({emoji_font_family()});
    // Not the text font's face: the emoji font has none of that style name.
    f.format.setFontStyleName(QString());
    formats.push_back(std::move(f));
  }
  return formats;
}

QList<QTextLayout::FormatRange> emoji_formats(const QString& text) {
  // A view of the string's own UTF-16 units, without a copy, so run positions match the offsets
  // QTextLayout counts in.
  return emoji_formats(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

void draw_text_line(QPainter& painter, const QRect& area, int flags, const QString& text) {
  const auto formats = emoji_formats(text);
  if (formats.isEmpty()) {
    painter.drawText(area, flags, text);
    return;
  }
  QTextLayout layout(text, painter.font());
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return;
  }
  // Wide enough that the line does not wrap; the text's real width is read from
  // `naturalTextWidth`.
  line.setLineWidth(1e6);
  layout.endLayout();
  const double width = line.naturalTextWidth();
  // QRect's `right()` is left + width - 1, hence the + 1 below: left 10, width 100 and a text 40
  // wide give x = 70.
  double x = area.left();
  if (flags & Qt::AlignRight)
    x = area.right() + 1 - width;
  else if (flags & Qt::AlignHCenter)
    x = area.left() + (area.width() - width) / 2;
  const double y = area.top() + (area.height() - line.height()) / 2;
  painter.save();
  // Text wider than the area would otherwise spill out; intersecting keeps the caller's clip in
  // force.
  painter.setClipRect(area, Qt::IntersectClip);
  line.draw(&painter, QPointF(x, y));
  painter.restore();
}

}  // namespace platform::appkit
