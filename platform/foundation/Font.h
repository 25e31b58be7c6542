#pragma once
// Fonts by name: a font is a name, a point size and which of the family's faces (bold, italic),
// nothing drawn. The names are those of the
// installed font families as the system's font configuration (fontconfig) knows them, which is
// also where the view layer's font database gets them on Linux; asking here needs no GUI
// application object, so settings code and its tests can ask from any thread.
//
//   auto font = pf::Font::with_name("DejaVu Sans Mono", 13);  // nothing when not installed
//   pf::Font fixed = pf::Font::user_fixed_pitch(13);         // the user's monospace font
//
// A font answers the family name the system reports for it, which need not be the text it was
// asked for ("dejavu sans mono" answers "DejaVu Sans Mono").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class Font {
 public:
  // The size a font gets when asked for a size that is not a positive number.
  static constexpr double kDefaultPointSize = 12.0;

  // `bold`, `italic`: the family's bold, italic (or oblique) face.
  Font(std::string name, double point_size, bool bold = false, bool italic = false);

  const std::string& font_name() const { return name_; }
  double point_size() const { return point_size_; }
  bool is_bold() const { return bold_; }
  bool is_italic() const { return italic_; }
  friend bool operator==(const Font&, const Font&) = default;

  // The installed font whose family, full name or PostScript name is `name` (compared without
  // regard to ASCII case) at the size; nothing when no installed font has that name.
  static std::optional<Font> with_name(std::string_view name, double point_size);
  // Whether an installed font has that name (as `with_name` compares).
  static bool is_installed(std::string_view name);
  // The user's fixed-pitch font at the size: what the font configuration picks for "monospace".
  // Answers the generic family "monospace" itself when no font at all is installed, so there is
  // always a font to show text in.
  static Font user_fixed_pitch(double point_size);
  // The installed families, sorted, each once.
  static std::vector<std::string> family_names();

  // Tests may stand in a catalogue of their own: the families that count as installed and the
  // family picked for "monospace" (nothing: no font at all). `reset_for_testing` goes back to
  // the system's fonts.
  static void set_catalogue_for_testing(std::vector<std::string> families,
                                        std::optional<std::string> fixed_pitch_family);
  static void reset_for_testing();

 private:
  std::string name_;
  double point_size_;
  bool bold_ = false;
  bool italic_ = false;
};

}  // namespace platform::foundation
