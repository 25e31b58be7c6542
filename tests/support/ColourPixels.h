#pragma once
// Whether a picture holds colour where text is drawn: emoji drawn by the colour emoji font have
// pixels whose channels differ widely; black, grey or one-coloured text has none.

#include <QColor>
#include <QImage>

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

}  // namespace radodora::testing
