#include "platform/appkit/PlainText.h"

namespace platform::appkit {

QString plain_tool_tip(const std::string& text) {
  if (text.empty()) return QString();
  return QStringLiteral("<p style='white-space:pre'>") +
         QString::fromStdString(text).toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace platform::appkit
