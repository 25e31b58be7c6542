#pragma once
// Whether a picture holds colour where text is drawn: emoji drawn by the colour emoji font have
// pixels whose channels differ widely; black, grey or one-coloured text has none. And typing an
// emoji as a keyboard or an input method hands it over.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QString>

#include <cstdlib>

namespace radodora::testing {

inline int colour_pixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int spread =
          std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
      if (spread > 80) ++count;
    }
  }
  return count;
}

// Types the text into the widget as one key press carrying it, as a keyboard or an input method
// hands over what the test's keys cannot type (an emoji).
inline void type_text(QWidget* widget, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

}  // namespace radodora::testing
