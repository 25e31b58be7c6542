/*
 * Converts text between UTF-16 and Qt's strings, copying the units, and turns tool tips into
 * markup that Qt shows literally.
 */
#include "platform/appkit/PlainText.h"

namespace platform::appkit {

QString qstring(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                        static_cast<size_t>(text.size()));
}

QString plain_tool_tip(const std::string& text) {
  if (text.empty()) return QString();
  // Escaping comes before wrapping, so only the paragraph's own tags act as markup.
  return QStringLiteral("<p style='white-space:pre'>") +
         QString::fromStdString(text).toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace platform::appkit
