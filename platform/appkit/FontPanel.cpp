#include "platform/appkit/FontPanel.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

#include <exception>

#include "platform/appkit/Fonts.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

// The font as the panel is to show it: named by the style of its own face as the font database
// names it ("Book", "Regular", "Bold Oblique"). Given only a weight and a slant, the dialog looks
// for the style "Normal" or "Regular", finds neither in a family whose regular face is called
// something else ("Book") and selects the first style of its list ("Oblique").
QFont panel_font(const pf::Font& font) {
  QFont shown = qfont(font);
  const QFontInfo drawn(shown);
  const QString family = drawn.family();
  const QStringList styles = QFontDatabase::styles(family);
  QString style = drawn.styleName();
  if (!styles.contains(style)) {
    // The face drawn is not one of the family's (a stand-in): the family's of that weight and
    // slant.
    style.clear();
    for (const QString& candidate : styles)
      if (QFontDatabase::weight(family, candidate) == shown.weight() &&
          (QFontDatabase::font(family, candidate, 12).style() != QFont::StyleNormal) ==
              font.is_italic()) {
        style = candidate;
        break;
      }
  }
  if (!style.isEmpty()) shown.setStyleName(style);
  return shown;
}

}  // namespace

FontManager& FontManager::shared() {
  static FontManager manager;
  return manager;
}

void FontManager::set_selected_font(std::optional<pf::Font> font, bool /*is_multiple*/) {
  selected_ = std::move(font);
  picked_.reset();
  if (panel_ && selected_) {
    const QSignalBlocker quiet(panel_);
    panel_->setCurrentFont(panel_font(*selected_));
  }
}

pf::Font FontManager::convert_font(const pf::Font& font) const {
  return picked_ ? *picked_ : font;
}

void FontManager::order_front_font_panel() {
  if (!panel_) {
    // Never deleted: the panel lives as long as the manager, for the whole run.
    panel_ = new QFontDialog;
    panel_->setOption(QFontDialog::NoButtons, true);
    panel_->setWindowTitle(QStringLiteral("Fonts"));
    QObject::connect(panel_, &QFontDialog::currentFontChanged,
                     [this](const QFont& font) { panel_picked(font_of(font)); });
  }
  if (selected_) {
    const QSignalBlocker quiet(panel_);
    panel_->setCurrentFont(panel_font(*selected_));
  }
  panel_->setModal(false);
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

bool FontManager::is_font_panel_visible() const {
  return panel_ && panel_->isVisible();
}

void FontManager::panel_picked(const pf::Font& font) {
  // The dialog also tells of the font it was opened with (as it fills its lists): no change.
  const std::optional<pf::Font>& current = picked_ ? picked_ : selected_;
  if (current && *current == font) return;
  picked_ = font;
  if (!action_) return;
  try {
    action_(*this);
  } catch (const std::exception& e) {
    pf::Logger("appkit", "FontPanel").error(std::string("A font change failed: ") + e.what());
  }
}

}  // namespace platform::appkit
