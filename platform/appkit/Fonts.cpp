#include "platform/appkit/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace platform::appkit {

namespace {

// When the application font is given in pixels, a point size of the platform's usual proportion.
constexpr double kFallbackStandardSize = 13.0;

double to_half_point(double size) {
  return std::round(size * 2) / 2;
}

}  // namespace

double SystemFont::standard_size() {
  const QFont font = QGuiApplication::font();
  if (font.pointSizeF() > 0) return font.pointSizeF();
  const double points = QFontInfo(font).pointSizeF();
  return points > 0 ? points : kFallbackStandardSize;
}

double SystemFont::small_size() {
  return to_half_point(standard_size() * 11.0 / 13.0);
}

double SystemFont::label_size() {
  return to_half_point(standard_size() * 10.0 / 13.0);
}

pf::Font SystemFont::regular(double size) {
  const double points = std::isfinite(size) && size > 0 ? size : standard_size();
  return pf::Font(QGuiApplication::font().family().toStdString(), points);
}

pf::Font SystemFont::bold(double size) {
  const pf::Font font = regular(size);
  return pf::Font(font.family_name(), font.point_size(), true);
}

QFont qfont(const pf::Font& font) {
  const QString family = QString::fromStdString(font.family_name());
  QFont f(family);
  f.setPointSizeF(font.point_size());
  f.setBold(font.is_bold());
  f.setItalic(font.is_italic());
  const QString face = QString::fromStdString(font.face_name());
  // The face by its style name, as the font database knows it (its weight and slant too, for
  // the text that asks for bold or italic over it).
  if (!face.isEmpty() && QFontDatabase::styles(family).contains(face)) {
    const QFont named = QFontDatabase::font(family, face, 12);
    f.setWeight(named.weight());
    f.setStyle(named.style());  // oblique faces too
    f.setStyleName(face);
  }
  if (font.family_name() == "monospace") f.setStyleHint(QFont::TypeWriter);
  return f;
}

pf::ClassInfo& FontObject::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSFont");
  return c;
}

std::string FontObject::description() const {
  return "\"" + font_.font_name() + "\" " + std::to_string(font_.point_size()) + "pt";
}

pf::Font font_of(const QFont& font) {
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
  // The font database names a family that two foundries make "C059 [urw]": the family is "C059".
  static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]+\\]$"));
  const std::string family = QString(font.family()).remove(foundry).toStdString();
  // A font of a named face (the font panel's) is that face.
  if (!font.styleName().isEmpty())
    if (auto face = pf::Font::with_face(family, font.styleName().toStdString(), points))
      return *face;
  return pf::Font(family, points, font.weight() >= QFont::Bold, font.style() != QFont::StyleNormal);
}

Size size_of_text(std::string_view text, const pf::Font& font) {
  // Each line as a field draws it: its advance, the lines one line spacing apart.
  const QFontMetricsF metrics(qfont(font));
  const QStringList lines =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(u'\n');
  double width = 0;
  for (const QString& line : lines)
    width = std::max(width, metrics.horizontalAdvance(line));
  return Size{width,
              metrics.height() + metrics.lineSpacing() * static_cast<double>(lines.size() - 1)};
}

}  // namespace platform::appkit
