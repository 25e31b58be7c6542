#include "platform/appkit/Image.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <sys/stat.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>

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

// Values kept under their keys, at most `kMost` of them (past that all are let go and looked up
// anew: a sidebar needs only a few at once), shared by every thread.
template <typename Value>
class Kept {
 public:
  std::optional<Value> find(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void keep(std::string key, Value value) {
    std::lock_guard lock(mutex_);
    if (values_.size() >= kMost) values_.clear();
    values_.emplace(std::move(key), std::move(value));
  }
  void forget() {
    std::lock_guard lock(mutex_);
    values_.clear();
  }

 private:
  static constexpr size_t kMost = 256;
  std::mutex mutex_;
  std::unordered_map<std::string, Value> values_;
};

// Pictures read from files and icons found in the theme, each looked up once: reading an SVG or
// searching the icon theme costs far more than drawing the result, and a sidebar asks for the same
// few for every row it shows. Each is kept under what decides it (a file's identity and time; an
// icon's names and kind with the theme, its search paths and the style), so a changed file or
// theme is looked up afresh. Icons are shared values, so the images made from one share its
// drawn pictures too.
class LookedUp {
 public:
  struct Picture {
    QIcon icon;
    QSize natural;
  };
  static LookedUp& shared() {
    static auto* cache = new LookedUp;
    return *cache;
  }
  Kept<Picture> pictures;
  Kept<QIcon> icons;
};

// What a file's picture is kept under: its path, identity, size and modification time; nothing
// for a file that cannot be examined (it is not kept).
std::optional<std::string> picture_key(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::ostringstream key;
  key << st.st_dev << ':' << st.st_ino << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.'
      << st.st_mtim.tv_nsec << ':' << path;
  return key.str();
}

// What a theme icon is kept under: the names asked for, the kind, and everything of the theme and
// the style that the answer comes from.
std::string icon_key(const std::string& names, pf::Workspace::FileIcon::Kind kind) {
  const QStringList paths = QIcon::themeSearchPaths() + QIcon::fallbackSearchPaths();
  std::ostringstream key;
  key << static_cast<int>(kind) << ':' << names << ':' << QIcon::themeName().toStdString() << ':'
      << QIcon::fallbackThemeName().toStdString() << ':'
      << paths.join(QLatin1Char('\n')).toStdString() << ':'
      << static_cast<const void*>(QApplication::style());
  return key.str();
}

}  // namespace

void Image::forget_looked_up_for_testing() {
  LookedUp::shared().pictures.forget();
  LookedUp::shared().icons.forget();
}

Image::Image() = default;

std::shared_ptr<Image> Image::from_file(const std::string& path) {
  const auto key = picture_key(path);
  std::optional<LookedUp::Picture> picture =
      key ? LookedUp::shared().pictures.find(*key) : std::nullopt;
  if (!picture) {
    const QString qpath = QString::fromStdString(path);
    QImageReader reader(qpath);
    const QSize natural = reader.size();
    if (!reader.canRead() || !natural.isValid()) return nullptr;
    picture = LookedUp::Picture{QIcon(qpath), natural};
    if (key) LookedUp::shared().pictures.keep(*key, *picture);
  }
  auto image = std::make_shared<Image>();
  image->icon_ = picture->icon;
  image->size_ = Size{static_cast<double>(picture->natural.width()),
                      static_cast<double>(picture->natural.height())};
  image->source_name_ = path;
  return image;
}

std::shared_ptr<Image> Image::icon_for_file(const std::string& path) {
  use_fallback_icon_theme();
  const pf::Workspace::FileIcon described = pf::Workspace::icon_for_file(path);
  std::string names;
  for (const auto& name : described.names) {
    if (!names.empty()) names += ' ';
    names += name;
  }
  const std::string key = icon_key(names, described.kind);
  std::optional<QIcon> icon = LookedUp::shared().icons.find(key);
  if (!icon) {
    icon = QIcon();
    for (const auto& name : described.names)
      if (icon->isNull()) icon = QIcon::fromTheme(QString::fromStdString(name));
    if (icon->isNull()) icon = standard_icon(described.kind);
    LookedUp::shared().icons.keep(key, *icon);
  }
  auto image = from_icon(*icon, Size{16, 16});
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
