#pragma once
// Images: pictures read from files (PNG, SVG), icons of files as the desktop shows them, and
// tinted copies. A template image is drawn in the colour of the text around it (so it follows
// the appearance and a selected row); a tinted copy is drawn in its tint and is never a template.
// Images are values in practice: nothing changes an image except its own setters, and a tinted
// copy leaves the image it came from as it was.

#include <memory>
#include <optional>
#include <string>

#include <QIcon>
#include <QPalette>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/Color.h"

class QColor;
class QPixmap;
class QSize;

namespace platform::appkit {

class Image : public PlatformObject {
 public:
  Image();
  // The image in the file (PNG or SVG); null when it cannot be read. Its size is the picture's
  // (an SVG's view box).
  static std::shared_ptr<Image> from_file(const std::string& path);
  // The desktop's icon for the file or folder at the path, chosen from its name and kind (the
  // file is never opened: a pipe named "x.md" gives a pipe's icon at once), 16 by 16 points.
  static std::shared_ptr<Image> icon_for_file(const std::string& path);
  static std::shared_ptr<Image> from_icon(const QIcon& icon, Size size);
  // An icon by its theme name, or the picture in an image file at an absolute path, 16 by 16
  // points; the generic program icon when neither is found.
  static std::shared_ptr<Image> icon_named(const std::string& name_or_path);
  // Pictures and icons are looked up once for what decides them (a file's identity and time, the
  // icon theme); this forgets them.
  static void forget_looked_up_for_testing();
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  Size size() const { return size_; }
  void set_size(Size size) { size_ = size; }
  bool is_template() const { return template_; }
  void set_template(bool is_template) { template_ = is_template; }
  const std::string& accessibility_description() const { return accessibility_; }
  void set_accessibility_description(std::string text) { accessibility_ = std::move(text); }
  // What the image was made from (a file path, or the icon names of a file's icon).
  const std::string& source_name() const { return source_name_; }

  // A copy; with a colour, every drawn pixel of it takes the colour (transparency stays) and
  // it is not a template image; without one, a plain copy that keeps the template flag.
  std::shared_ptr<Image> tinted_with_color(const std::optional<pf::Color>& color) const;
  const std::optional<pf::Color>& tint() const { return tint_; }

  // The picture at the size (device pixels times the ratio), a template image in the colour.
  QPixmap pixmap(QSize size, double device_pixel_ratio, const QColor& template_color) const;
  // The picture as a control's icon: a template image in the palette's colour of the role for
  // an enabled control and in its disabled colour for a disabled one, in every appearance (the
  // toolkit's own faint copy of a light picture looks as light as it on a dark control); other
  // images are left to the toolkit's disabled look.
  QIcon control_icon(QSize size, double device_pixel_ratio, const QPalette& palette,
                     QPalette::ColorRole role = QPalette::ButtonText) const;

 private:
  QIcon icon_;
  Size size_{16, 16};
  bool template_ = false;
  std::optional<pf::Color> tint_;
  std::string accessibility_;
  std::string source_name_;
};

}  // namespace platform::appkit
