#include "platform/appkit/Image.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <cmath>
#include <mutex>
#include <sstream>

#include "platform/appkit/View.h"
#include "platform/foundation/Workspace.h"

namespace platform::appkit {

namespace {

// Desktops without an icon theme of their own (no desktop session, as under Xvfb) still find
// the common file icons in the freedesktop default theme when it is installed.
void use_fallback_icon_theme() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  });
}

QIcon standard_icon(pf::Workspace::FileIcon::Kind kind) {
  QStyle* style = QApplication::style();
  if (!style) return QIcon();
  switch (kind) {
    case pf::Workspace::FileIcon::Kind::Folder:
      return style->standardIcon(QStyle::SP_DirIcon);
    case pf::Workspace::FileIcon::Kind::Link:
      return style->standardIcon(QStyle::SP_FileLinkIcon);
    default:
      return style->standardIcon(QStyle::SP_FileIcon);
  }
}

}  // namespace

Image::Image() = default;

std::shared_ptr<Image> Image::from_file(const std::string& path) {
  const QString qpath = QString::fromStdString(path);
  QImageReader reader(qpath);
  const QSize natural = reader.size();
  if (!reader.canRead() || !natural.isValid()) return nullptr;
  auto image = std::make_shared<Image>();
  image->icon_ = QIcon(qpath);
  image->size_ = Size{static_cast<double>(natural.width()), static_cast<double>(natural.height())};
  image->source_name_ = path;
  return image;
}

std::shared_ptr<Image> Image::icon_for_file(const std::string& path) {
  use_fallback_icon_theme();
  const pf::Workspace::FileIcon described = pf::Workspace::icon_for_file(path);
  QIcon icon;
  std::string names;
  for (const auto& name : described.names) {
    if (!names.empty()) names += ' ';
    names += name;
    if (icon.isNull()) icon = QIcon::fromTheme(QString::fromStdString(name));
  }
  if (icon.isNull()) icon = standard_icon(described.kind);
  auto image = from_icon(icon, Size{16, 16});
  image->source_name_ = names;
  return image;
}

std::shared_ptr<Image> Image::icon_named(const std::string& name_or_path) {
  use_fallback_icon_theme();
  QIcon icon;
  if (!name_or_path.empty() && name_or_path.front() == '/')
    icon = QIcon(QString::fromStdString(name_or_path));
  else if (!name_or_path.empty())
    icon = QIcon::fromTheme(QString::fromStdString(name_or_path));
  // An icon that draws nothing at the size counts as none.
  auto draws = [](const QIcon& i) { return !i.isNull() && !i.pixmap(16, 16).isNull(); };
  if (!draws(icon)) icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  if (!draws(icon))
    if (QStyle* style = QApplication::style()) icon = style->standardIcon(QStyle::SP_DesktopIcon);
  auto image = from_icon(icon, Size{16, 16});
  image->source_name_ = name_or_path;
  return image;
}

std::shared_ptr<Image> Image::from_icon(const QIcon& icon, Size size) {
  auto image = std::make_shared<Image>();
  image->icon_ = icon;
  image->size_ = size;
  return image;
}

pf::ClassInfo& Image::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSImage", &PlatformObject::klass());
  return c;
}

std::string Image::description() const {
  std::ostringstream os;
  os << "<NSImage: " << static_cast<const void*>(this) << " " << source_name_ << " "
     << size_.width << "x" << size_.height << (template_ ? " template" : "") << '>';
  return os.str();
}

std::shared_ptr<Image> Image::tinted_with_color(const std::optional<pf::Color>& color) const {
  auto copy = std::make_shared<Image>(*this);
  if (!color) return copy;
  copy->tint_ = color;
  copy->template_ = false;
  return copy;
}

QPixmap Image::pixmap(QSize size, double device_pixel_ratio, const QColor& template_color) const {
  const QSize device(static_cast<int>(std::lround(size.width() * device_pixel_ratio)),
                     static_cast<int>(std::lround(size.height() * device_pixel_ratio)));
  QPixmap out(device);
  out.fill(Qt::transparent);
  {
    QPainter p(&out);
    icon_.paint(&p, QRect(QPoint(0, 0), device));
    // Colour over the drawn pixels only: the tint first, else a template's text colour.
    std::optional<QColor> over;
    if (tint_)
      over = qcolor(*tint_);
    else if (template_)
      over = template_color;
    if (over) {
      p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      p.fillRect(QRect(QPoint(0, 0), device), *over);
    }
  }
  out.setDevicePixelRatio(device_pixel_ratio);
  return out;
}

QIcon Image::control_icon(QSize size, double device_pixel_ratio, const QPalette& palette,
                          QPalette::ColorRole role) const {
  QIcon icon(pixmap(size, device_pixel_ratio, palette.color(QPalette::Active, role)));
  if (template_ && !tint_)
    icon.addPixmap(pixmap(size, device_pixel_ratio, palette.color(QPalette::Disabled, role)),
                   QIcon::Disabled);
  return icon;
}

}  // namespace platform::appkit
