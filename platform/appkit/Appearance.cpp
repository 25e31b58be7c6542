#include "platform/appkit/Appearance.h"

#include <QColor>
#include <QPalette>

#include "platform/appkit/View.h"

namespace platform::appkit {

bool is_dark_appearance(const std::string& name) {
  return name == appearance::kDarkAqua || name == appearance::kVibrantDark;
}

bool is_known_appearance(const std::string& name) {
  return name == appearance::kAqua || name == appearance::kDarkAqua ||
         name == appearance::kVibrantLight || name == appearance::kVibrantDark;
}

namespace {

QPalette make_palette(bool dark) {
  // Colours after the platform's own light and dark looks: text stays well readable on each
  // background (contrast above 7:1 for names, above 4.5:1 for secondary text).
  QPalette p;
  const QColor window = dark ? QColor(0x2b, 0x2b, 0x2d) : QColor(0xec, 0xec, 0xec);
  const QColor base = dark ? QColor(0x1f, 0x1f, 0x21) : QColor(0xf6, 0xf6, 0xf6);
  const QColor text = dark ? QColor(0xe8, 0xe8, 0xea) : QColor(0x1d, 0x1d, 0x1f);
  const QColor secondary = dark ? QColor(0xa8, 0xa8, 0xad) : QColor(0x5e, 0x5e, 0x63);
  const QColor accent = dark ? QColor(0x1f, 0x6f, 0xd6) : QColor(0x1a, 0x62, 0xc9);
  const QColor button = dark ? QColor(0x3a, 0x3a, 0x3d) : QColor(0xfb, 0xfb, 0xfb);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, dark ? base.lighter(115) : base.darker(104));
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::BrightText, Qt::white);
    p.setColor(group, QPalette::PlaceholderText, secondary);
    p.setColor(group, QPalette::ToolTipBase, dark ? QColor(0x3a, 0x3a, 0x3d) : QColor(0xff, 0xff, 0xf4));
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::Light, dark ? window.lighter(140) : Qt::white);
    p.setColor(group, QPalette::Midlight, dark ? window.lighter(120) : window.lighter(104));
    p.setColor(group, QPalette::Mid, dark ? window.lighter(160) : window.darker(130));
    p.setColor(group, QPalette::Dark, dark ? Qt::black : window.darker(160));
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::Link, dark ? QColor(0x5a, 0xa9, 0xff) : QColor(0x0a, 0x58, 0xca));
  }
  // The selection: the accent colour while the window is active, a quiet grey otherwise.
  p.setColor(QPalette::Active, QPalette::Highlight, accent);
  p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             dark ? QColor(0x46, 0x46, 0x4a) : QColor(0xd0, 0xd0, 0xd4));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  p.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
  p.setColor(QPalette::Disabled, QPalette::Text, secondary);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
  p.setColor(QPalette::Disabled, QPalette::Window, window);
  // No etched look for disabled text: it would read as enabled on a dark menu.
  p.setColor(QPalette::Disabled, QPalette::Light, window);
  p.setColor(QPalette::Disabled, QPalette::Base, base);
  p.setColor(QPalette::Disabled, QPalette::Button, button);
  return p;
}

}  // namespace

QPalette palette_for_appearance(const std::string& name) {
  static const QPalette light = make_palette(false);
  static const QPalette dark = make_palette(true);
  return is_dark_appearance(name) ? dark : light;
}

QColor resolved_color(const pf::Color& color, const QPalette& palette, BackgroundStyle style) {
  const std::string& name = color.system_name();
  if (name.empty()) return qcolor(color);
  const bool emphasized = style == BackgroundStyle::Emphasized;
  if (name == "controlTextColor" || name == "textColor" || name == "labelColor" ||
      name == "headerTextColor" || name == "windowFrameTextColor" ||
      name == "selectedControlTextColor")
    return emphasized ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
  if (name == "secondaryLabelColor" || name == "disabledControlTextColor")
    return emphasized ? palette.color(QPalette::HighlightedText)
                      : palette.color(QPalette::PlaceholderText);
  if (name == "textBackgroundColor" || name == "controlBackgroundColor")
    return palette.color(QPalette::Base);
  if (name == "windowBackgroundColor") return palette.color(QPalette::Window);
  if (name == "selectedTextBackgroundColor" || name == "selectedControlColor" ||
      name == "alternateSelectedControlColor" || name == "selectedMenuItemColor")
    return palette.color(QPalette::Highlight);
  return qcolor(color);
}

}  // namespace platform::appkit
