#pragma once
// The system font and the sizes of controls: the application font's family in its regular and
// bold faces, its size as the standard size, the smaller sizes of small controls and labels, and
// the exact size a text takes in a font. Asking needs the GUI application object, as views do.
//
//   pf::Font f = ak::SystemFont::bold(ak::SystemFont::small_size());
//   ak::Size s = ak::size_of_text("Hello", f);   // no margin: a label of exactly this size fits

#include <string>
#include <string_view>

#include <QFont>

#include "platform/appkit/Geometry.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/Object.h"

namespace platform::appkit {

class SystemFont {
 public:
  // The system font at the size; a size that is not a positive number is the standard size.
  static pf::Font regular(double size);
  static pf::Font bold(double size);

  // The application font's size.
  static double standard_size();
  // Small controls and labels, below the standard size (in the proportions of the platform's
  // 11 and 10 points to 13), to the half point.
  static double small_size();
  static double label_size();
  // Buttons use the standard size.
  static double button_size() { return standard_size(); }
};

// The size the text takes in the font, each line on its own line: the widest line's advance and
// the lines' height, with no margin.
Size size_of_text(std::string_view text, const pf::Font& font);

// A font as an object ("NSFont"), so that it can travel inside a `Value` (a control's font set
// by name).
class FontObject : public pf::Object {
 public:
  explicit FontObject(pf::Font font) : font_(std::move(font)) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  const pf::Font& font() const { return font_; }
  std::string description() const override;

 private:
  pf::Font font_;
};

// The font to draw a `pf::Font` with, and back.
QFont qfont(const pf::Font& font);
pf::Font font_of(const QFont& font);

}  // namespace platform::appkit
