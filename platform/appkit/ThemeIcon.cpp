/*
 * Looks up a named icon in Qt's current theme and wraps it as an Image.
 */
#include "platform/appkit/ThemeIcon.h"

#include <QIcon>

#include "platform/appkit/Image.h"

namespace platform::appkit {

std::shared_ptr<Image> theme_icon(const std::string& name, Size size) {
  if (name.empty() || QIcon::themeName().isEmpty()) return nullptr;
  const QString qname = QString::fromStdString(name);
  // Without this check, fromTheme could pass on a null QIcon for a missing name.
  if (!QIcon::hasThemeIcon(qname)) return nullptr;
  return Image::from_icon(QIcon::fromTheme(qname), size);
}

}  // namespace platform::appkit
