#pragma once
// The shared font manager and its font panel: a non-modal font dialog. The manager holds the
// selected font that the panel starts from and a target action; every font the user picks in the
// open panel (each change, while it stays open) calls the action with the manager, whose
// `convert_font` then answers the picked font. The action stays set until it is replaced, so a
// panel left open keeps reaching its target after the window that opened it closed.
//
// Fonts are `pf::Font`: fontconfig family names, point sizes and faces. The panel opens on the
// face the selected font draws with, by the font database's name for that face's style.

#include <functional>
#include <optional>

#include "platform/foundation/Font.h"

class QFontDialog;

namespace platform::appkit {

namespace pf = platform::foundation;

class FontManager {
 public:
  static FontManager& shared();

  const std::optional<pf::Font>& selected_font() const { return selected_; }
  void set_selected_font(std::optional<pf::Font> font, bool is_multiple = false);
  // The action the panel's changes call (the "changeFont:" of its target).
  void set_action(std::function<void(FontManager&)> action) { action_ = std::move(action); }
  // The font the panel has picked, in place of `font` (`font` itself while nothing is picked).
  pf::Font convert_font(const pf::Font& font) const;
  // Shows the font panel (made on first use) with the selected font, and brings it to the front.
  void order_front_font_panel();
  bool is_font_panel_visible() const;
  QFontDialog* font_panel() const { return panel_; }

  // What a pick in the panel does: the picked font becomes the panel's, then the action runs
  // (nothing when it is the font the panel shows already).
  void panel_picked(const pf::Font& font);

 private:
  FontManager() = default;
  std::optional<pf::Font> selected_;
  std::optional<pf::Font> picked_;
  std::function<void(FontManager&)> action_;
  QFontDialog* panel_ = nullptr;
};

}  // namespace platform::appkit
