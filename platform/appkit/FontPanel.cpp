#include "platform/appkit/FontPanel.h"

#include <QFontDialog>

#include <exception>

#include "platform/appkit/Fonts.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

FontManager& FontManager::shared() {
  static FontManager manager;
  return manager;
}

void FontManager::set_selected_font(std::optional<pf::Font> font, bool /*is_multiple*/) {
  selected_ = std::move(font);
  picked_.reset();
  if (panel_ && selected_) {
    const QSignalBlocker quiet(panel_);
    panel_->setCurrentFont(qfont(*selected_));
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
    panel_->setCurrentFont(qfont(*selected_));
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
  if (current && current->font_name() == font.font_name() &&
      current->point_size() == font.point_size() && current->is_bold() == font.is_bold())
    return;
  picked_ = font;
  if (!action_) return;
  try {
    action_(*this);
  } catch (const std::exception& e) {
    pf::Logger("appkit", "FontPanel").error(std::string("A font change failed: ") + e.what());
  }
}

}  // namespace platform::appkit
