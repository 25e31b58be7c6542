#pragma once
// Fonts by name: a font is a family, one of the family's faces, a point size, nothing drawn. The
// names are those of the installed fonts as the system's font configuration (fontconfig) knows
// them, which is also where the view layer's font database gets them on Linux; asking here needs
// no GUI application object, so settings code and its tests can ask from any thread.
//
//   auto font = pf::Font::with_name("DejaVu Sans Mono", 13);  // nothing when not installed
//   auto bold = pf::Font::with_face("DejaVu Sans Mono", "Bold", 13);
//   pf::Font fixed = pf::Font::user_fixed_pitch(13);         // the user's monospace font
//
// A font made from a family alone stands for the family's regular face (the face the font
// configuration picks for the family), with the bold and italic switches of the view layer. A
// font of another face names that face: its name (`font_name`, what settings store) is the face's
// PostScript name ("DejaVuSansMono-Bold"), its display name family and style ("DejaVu Sans Mono
// Bold"), its face the style name as the font configuration and the view layer's font database
// give it ("Bold"). The family's regular face found by its own names is the family's font, so a
// font and its regular face are one font.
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

  // A family's font; `bold`, `italic`: the family's bold, italic (or oblique) face.
  Font(std::string family, double point_size, bool bold = false, bool italic = false);

  // The name that names family and face: the family for a family's font, else the face's
  // PostScript name. `with_name` finds the font again by it.
  const std::string& font_name() const { return name_; }
  const std::string& family_name() const { return family_; }
  // The face's style name; empty for a family's font.
  const std::string& face_name() const { return face_; }
  // Family and face as users read them: the family, then the face's style name when there is one.
  std::string display_name() const;
  double point_size() const { return point_size_; }
  bool is_bold() const { return bold_; }
  bool is_italic() const { return italic_; }
  friend bool operator==(const Font&, const Font&) = default;

  // The installed font whose family is `name`, else the face whose PostScript name, full name or
  // family and style ("DejaVu Sans Mono Bold") is `name` (compared without regard to ASCII case),
  // at the size; nothing when no installed font has that name.
  static std::optional<Font> with_name(std::string_view name, double point_size);
  // The family's face of that style name ("Bold", compared without regard to ASCII case) at the
  // size; nothing when the family has no such face.
  static std::optional<Font> with_face(std::string_view family, std::string_view style,
                                       double point_size);
  // Whether an installed font has that name (as `with_name` compares).
  static bool is_installed(std::string_view name);
  // Reads the system's font configuration on a background queue and answers at once. The first
  // font anything asks for (a window's first text) waits for that reading otherwise, about as
  // long as a launch's settings take; read ahead of the window, it is there when the window is
  // built.
  static void read_configuration_ahead();
  // The user's fixed-pitch font at the size: what the font configuration picks for "monospace".
  // Answers the generic family "monospace" itself when no font at all is installed, so there is
  // always a font to show text in.
  static Font user_fixed_pitch(double point_size);
  // The installed families, sorted, each once.
  static std::vector<std::string> family_names();

  // Tests may stand in a catalogue of their own: the families that count as installed (with no
  // faces of their own) and the family picked for "monospace" (nothing: no font at all).
  // `reset_for_testing` goes back to the system's fonts.
  static void set_catalogue_for_testing(std::vector<std::string> families,
                                        std::optional<std::string> fixed_pitch_family);
  static void reset_for_testing();

 private:
  // The installed face of that style and name (its PostScript name, or empty).
  static Font of_face(const std::string& family, const std::string& style, const std::string& name,
                      bool bold, bool italic, double point_size);

  std::string name_;
  std::string family_;
  std::string face_;
  double point_size_;
  bool bold_ = false;
  bool italic_ = false;
};

}  // namespace platform::foundation
