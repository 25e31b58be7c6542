/*
 * Makes colours from texts, numbers, lists, names and images, and turns them back into components,
 * hex text and names. nscolor_of picks the conversion by a value's kind; hash texts and CSS names
 * come down to a packed 0xRRGGBB integer, while system names ask the platform. The way back starts
 * at red, green and blue, which to_a rounds to bytes and to_i packs for hex and css_name. The name
 * tables are built once on first use, and a mutex guards the cache of CSS colours, which grows as
 * names are asked for.
 */
#include "libs/roridurov/osx/Color.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/foundation/Bundle.h"

namespace RoridUrov {

namespace {

std::string camel_operation(const std::string& name) {
  // "control_text_color" gives "controlTextColor", "dark_gray" gives "darkGrayColor".
  std::string out;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  // The length test keeps size() - 6 from wrapping on short names. The underscore belongs to the
  // suffix, so a name without it, such as gray, gets "Color" added.
  const bool ends_in_color = name.size() >= 6 && name.compare(name.size() - 6, 6, "_color") == 0;
  return ends_in_color ? out : out + "Color";
}

// Keys are the names callers write, values the operations they stand for. The first fourteen names
// are in the CSS table as well, but nscolor for a symbol takes them from here, since it tests this
// table first.
Table<std::string> build_nscolors() {
  static const char* const names[] = {
      "black",
      "blue",
      "brown",
      "cyan",
      "dark_gray",
      "gray",
      "green",
      "light_gray",
      "magenta",
      "orange",
      "purple",
      "red",
      "yellow",
      "white",
      "clear",
      "system_control_color",
      "blue_control_color",
      "graphite_control_color",
      "alternate_selected_control_color",
      "alternate_selected_control_text_color",
      "control_background_color",
      "control_color",
      "control_highlight_color",
      "control_light_highlight_color",
      "control_shadow_color",
      "control_dark_shadow_color",
      "control_text_color",
      "disabled_control_text_color",
      "grid_color",
      "header_color",
      "header_text_color",
      "highlight_color",
      "keyboard_focus_indicator_color",
      "knob_color",
      "scroll_bar_color",
      "secondary_selected_control_color",
      "selected_control_color",
      "selected_control_text_color",
      "selected_menu_item_color",
      "selected_menu_item_text_color",
      "selected_text_background_color",
      "selected_text_color",
      "selected_knob_color",
      "shadow_color",
      "text_background_color",
      "text_color",
      "window_background_color",
      "window_frame_color",
      "window_frame_text_color",
      "under_page_background_color",
  };
  Table<std::string> t;
  for (const char* n : names)
    t.set(n, camel_operation(n));
  return t;
}

// Each value packs red, green and blue as 0xRRGGBB. Some values occur twice, such as 0x00ffff for
// cyan and aqua, so going from a value back to a name depends on the order of the entries.
Table<int64_t> build_css_colors() {
  // The CSS named colours, except where the system's own basic colours and a few older values
  // differ (brown, green, orange, mediumpurple, palevioletred) and two names the standard lacks.
  return Table<int64_t>{
      {"black", 0x000000},
      {"blue", 0x0000ff},
      {"brown", 0x996633},
      {"cyan", 0x00ffff},
      {"dark_gray", 0x555555},
      {"gray", 0x808080},
      {"green", 0x00ff00},
      {"light_gray", 0xaaaaaa},
      {"magenta", 0xff00ff},
      {"orange", 0xff8000},
      {"purple", 0x800080},
      {"red", 0xff0000},
      {"yellow", 0xffff00},
      {"white", 0xffffff},
      {"aliceblue", 0xf0f8ff},
      {"antiquewhite", 0xfaebd7},
      {"aqua", 0x00ffff},
      {"aquamarine", 0x7fffd4},
      {"azure", 0xf0ffff},
      {"beige", 0xf5f5dc},
      {"bisque", 0xffe4c4},
      {"blanchedalmond", 0xffebcd},
      {"blueviolet", 0x8a2be2},
      {"burlywood", 0xdeb887},
      {"cadetblue", 0x5f9ea0},
      {"chartreuse", 0x7fff00},
      {"chocolate", 0xd2691e},
      {"coral", 0xff7f50},
      {"cornflowerblue", 0x6495ed},
      {"cornsilk", 0xfff8dc},
      {"crimson", 0xdc143c},
      {"darkblue", 0x00008b},
      {"darkcyan", 0x008b8b},
      {"darkgoldenrod", 0xb8860b},
      {"darkgreen", 0x006400},
      {"darkkhaki", 0xbdb76b},
      {"darkmagenta", 0x8b008b},
      {"darkolivegreen", 0x556b2f},
      {"darkorange", 0xff8c00},
      {"darkorchid", 0x9932cc},
      {"darkred", 0x8b0000},
      {"darksalmon", 0xe9967a},
      {"darkseagreen", 0x8fbc8f},
      {"darkslateblue", 0x483d8b},
      {"darkslategray", 0x2f4f4f},
      {"darkturquoise", 0x00ced1},
      {"darkviolet", 0x9400d3},
      {"deeppink", 0xff1493},
      {"deepskyblue", 0x00bfff},
      {"dimgray", 0x696969},
      {"dodgerblue", 0x1e90ff},
      {"firebrick", 0xb22222},
      {"floralwhite", 0xfffaf0},
      {"forestgreen", 0x228b22},
      {"fuchsia", 0xff00ff},
      {"gainsboro", 0xdcdcdc},
      {"ghostwhite", 0xf8f8ff},
      {"gold", 0xffd700},
      {"goldenrod", 0xdaa520},
      {"greenyellow", 0xadff2f},
      {"honeydew", 0xf0fff0},
      {"hotpink", 0xff69b4},
      {"indianred", 0xcd5c5c},
      {"indigo", 0x4b0082},
      {"ivory", 0xfffff0},
      {"khaki", 0xf0e68c},
      {"lavender", 0xe6e6fa},
      {"lavenderblush", 0xfff0f5},
      {"lawngreen", 0x7cfc00},
      {"lemonchiffon", 0xfffacd},
      {"lightblue", 0xadd8e6},
      {"lightcoral", 0xf08080},
      {"lightcyan", 0xe0ffff},
      {"lightgoldenrodyellow", 0xfafad2},
      {"lightgreen", 0x90ee90},
      {"lightpink", 0xffb6c1},
      {"lightsalmon", 0xffa07a},
      {"lightseagreen", 0x20b2aa},
      {"lightskyblue", 0x87cefa},
      {"lightslategray", 0x778899},
      {"lightsteelblue", 0xb0c4de},
      {"lightyellow", 0xffffe0},
      {"lime", 0x00ff00},
      {"limegreen", 0x32cd32},
      {"linen", 0xfaf0e6},
      {"maroon", 0x800000},
      {"mediumaquamarine", 0x66cdaa},
      {"mediumblue", 0x0000cd},
      {"mediumorchid", 0xba55d3},
      {"mediumpurple", 0x9370d8},
      {"mediumseagreen", 0x3cb371},
      {"mediumslateblue", 0x7b68ee},
      {"mediumspringgreen", 0x00fa9a},
      {"mediumturquoise", 0x48d1cc},
      {"mediumvioletred", 0xc71585},
      {"midnightblue", 0x191970},
      {"mintcream", 0xf5fffa},
      {"mistyrose", 0xffe4e1},
      {"moccasin", 0xffe4b5},
      {"navajowhite", 0xffdead},
      {"navy", 0x000080},
      {"oldlace", 0xfdf5e6},
      {"olive", 0x808000},
      {"olivedrab", 0x6b8e23},
      {"orangered", 0xff4500},
      {"orchid", 0xda70d6},
      {"palegoldenrod", 0xeee8aa},
      {"palegreen", 0x98fb98},
      {"paleturquoise", 0xafeeee},
      {"palevioletred", 0xd87093},
      {"papayawhip", 0xffefd5},
      {"peachpuff", 0xffdab9},
      {"peru", 0xcd853f},
      {"pink", 0xffc0cb},
      {"plum", 0xdda0dd},
      {"powderblue", 0xb0e0e6},
      {"rosybrown", 0xbc8f8f},
      {"royalblue", 0x4169e1},
      {"saddlebrown", 0x8b4513},
      {"salmon", 0xfa8072},
      {"sandybrown", 0xf4a460},
      {"seagreen", 0x2e8b57},
      {"seashell", 0xfff5ee},
      {"sienna", 0xa0522d},
      {"silver", 0xc0c0c0},
      {"skyblue", 0x87ceeb},
      {"slateblue", 0x6a5acd},
      {"slategray", 0x708090},
      {"snow", 0xfffafa},
      {"springgreen", 0x00ff7f},
      {"steelblue", 0x4682b4},
      {"tan", 0xd2b48c},
      {"teal", 0x008080},
      {"thistle", 0xd8bfd8},
      {"tomato", 0xff6347},
      {"turquoise", 0x40e0d0},
      {"violet", 0xee82ee},
      {"wheat", 0xf5deb3},
      {"whitesmoke", 0xf5f5f5},
      {"yellowgreen", 0x9acd32},
  };
}

// Guards css_cache(), whose reference may be used only while this is held.
std::mutex g_cache_mutex;
Table<pf::Color>& css_cache() {
  static Table<pf::Color> cache;
  return cache;
}

// The colour of a system colour operation: the platform's catalogue and the control colours.
pf::Color system_color(const std::string& operation) {
  // These three come from the control tint and are answered before the platform's catalogue is
  // asked.
  if (operation == "systemControlColor") return NSColor::systemControlColor();
  if (operation == "blueControlColor") return NSColor::blueControlColor();
  if (operation == "graphiteControlColor") return NSColor::graphiteControlColor();
  if (auto c = pf::Color::system(operation)) return *c;
  throw std::logic_error("No system colour answers " + operation);
}

[[noreturn]] void no_components(const pf::Color& color) {
  throw std::invalid_argument("The colour has no readable components (" + color.color_space_name() +
                              "); convert it with nscolor first");
}

// A colour without RGB components may have a white one, which then serves as red, green and blue
// alike: white 0.5 reads as 0.5 three times. A colour with neither throws.
double component(const pf::Color& color, std::optional<double> rgb) {
  if (rgb) return *rgb;
  if (auto w = color.white_component()) return *w;
  no_components(color);
}

// Rounding, not cutting, brings a byte that was divided by 255 back to itself; 0.5 gives 127.5 and
// so 128. Nothing is clamped: 1.2 gives 306, and a negative component gives a negative result,
// which hex allows for.
int64_t byte_of(double component) {
  return static_cast<int64_t>(std::round(component * 255.0));
}

// The code points of UTF-8 text, each as its bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The leading byte tells the length; a byte that cannot lead counts as a character of its own.
    // The length is then cut to what is left, so a text that ends in the middle of a character is
    // not read past its end.
    size_t len = c < 0x80             ? 1
                 : (c & 0xE0) == 0xC0 ? 2
                 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4
                                      : 1;
    len = std::min(len, text.size() - i);
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A base-16 number as the system's texts read it: leading white space, an optional sign and
// "0x", then digits with single underscores between them, up to the first other character; no
// digits read as 0. Only the low bits matter to a colour, so the value wraps instead of growing.
int64_t read_hex(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is skipped only before a hex digit; in a lone "0x" the 0 is read and the x ends the
  // number.
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      hex_digit(s[i + 2]) >= 0)
    i += 2;
  uint64_t value = 0;
  bool last_was_digit = false;
  for (; i < s.size(); ++i) {
    const int d = hex_digit(s[i]);
    if (d >= 0) {
      value = value * 16 + static_cast<uint64_t>(d);
      last_was_digit = true;
    } else if (s[i] == '_' && last_was_digit && i + 1 < s.size() && hex_digit(s[i + 1]) >= 0) {
      last_was_digit = false;
    } else {
      break;
    }
  }
  // Unsigned negation wraps by definition: "-1" becomes all ones, whose low 24 bits make white.
  if (negative) value = ~value + 1;
  return static_cast<int64_t>(value);
}

// Accepts just a plain file name, so that the path built from it names an entry directly in the
// images folder; an empty name would otherwise stand for the folder itself.
bool safe_image_name(std::string_view name) {
  return !name.empty() && name[0] != '.' && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<NSImage> NSImage::imageNamed(std::string_view name) {
  if (!safe_image_name(name)) return std::nullopt;
  const std::filesystem::path folder =
      std::filesystem::path(pf::Bundle::main().resource_path()) / "images";
  // The bare name is tried first, so "logo.png" finds itself; "logo" prefers logo.png to logo.jpg
  // when both exist.
  static const char* const extensions[] = {"",     ".png", ".jpg", ".jpeg", ".gif",  ".tiff",
                                           ".tif", ".bmp", ".svg", ".pdf",  ".icns", ".webp"};
  std::error_code ec;
  for (const char* ext : extensions) {
    const std::filesystem::path candidate = folder / (std::string(name) + ext);
    if (std::filesystem::is_regular_file(candidate, ec)) return NSImage{candidate.string()};
  }
  return std::nullopt;
}

namespace NSColor {
pf::Color rgba(double red, double green, double blue, double alpha) {
  return pf::Color::rgba(red, green, blue, alpha);
}
pf::Color systemControlColor() {
  return pf::Color::for_control_tint(pf::Color::current_control_tint());
}
pf::Color blueControlColor() {
  return pf::Color::for_control_tint(pf::Color::ControlTint::Blue);
}
pf::Color graphiteControlColor() {
  return pf::Color::for_control_tint(pf::Color::ControlTint::Graphite);
}
}  // namespace NSColor

// A named colour becomes generic RGB so that its components can be read; when that conversion
// gives nothing, the colour stays as it is. Without an alpha argument the colour's own alpha is
// kept.
pf::Color nscolor(const pf::Color& color, Alpha alpha) {
  pf::Color base = color;
  if (is_named_color_space(color))
    if (auto converted = color.using_generic_rgb()) base = *converted;
  return alpha ? base.with_alpha_component(*alpha) : base;
}

bool is_named_color_space(const pf::Color& color) {
  return color.color_space_name() == "NSNamedColorSpace";
}

double red(const pf::Color& color) {
  return component(color, color.red_component());
}
double green(const pf::Color& color) {
  return component(color, color.green_component());
}
double blue(const pf::Color& color) {
  return component(color, color.blue_component());
}
double alpha(const pf::Color& color) {
  return color.alpha_component();
}

std::array<int64_t, 3> to_a(const pf::Color& color) {
  return {byte_of(red(color)), byte_of(green(color)), byte_of(blue(color))};
}

int64_t to_i(const pf::Color& color) {
  const auto [r, g, b] = to_a(color);
  // Multiplying and adding also works for negative or oversized bytes. 255, 128 and 0 give
  // 16711680 + 32768 + 0 = 16744448, which is 0xff8000.
  return r * 65536 + g * 256 + b;
}

std::string hex(const pf::Color& color) {
  const int64_t n = to_i(color);
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  static const char digits[] = "0123456789abcdef";
  std::string body;
  // The lowest digit comes out first, so each one is put in front; zero gives no digits and is
  // filled in below. 255 gives "ff" and ends as "#0000ff", while -1 ends as "#-00001".
  for (uint64_t m = magnitude; m > 0; m /= 16)
    body.insert(body.begin(), digits[m % 16]);
  if (body.empty()) body = "0";
  // Six characters at least; a minus sign stays right after the "#".
  const size_t width = n < 0 ? 5 : 6;
  if (body.size() < width) body.insert(0, width - body.size(), '0');
  return std::string("#") + (n < 0 ? "-" : "") + body;
}

pf::Color required_color(const std::optional<pf::Color>& color, const std::string& from) {
  if (!color) throw std::invalid_argument("No colour can be made from " + from);
  return *color;
}

pf::Color mix_with(const pf::Color& color, const pf::Color& other, double amount) {
  // The other colour is converted first, but color is read as it is, so it throws if its
  // components are needed and cannot be read.
  const pf::Color c = nscolor(other);
  // Holds the amount to 0..1; a NaN becomes 0, since max keeps its first argument when the
  // comparison fails.
  const double t = std::min(std::max(0.0, amount), 1.0);
  const double sa = alpha(color), ca = alpha(c);
  // With equal alphas the ends return the colours themselves and the middle is a plain average.
  // The formula below would not do for the ends: with both alphas at 0.5 it gives the average even
  // at amount 0.
  if (sa == ca) {
    if (t == 0) return color;
    if (t == 1) return c;
    if (t == 0.5)
      return NSColor::rgba((red(color) + red(c)) / 2, (green(color) + green(c)) / 2,
                           (blue(color) + blue(c)) / 2, sa);
  }
  const double mixed_alpha = (ca - sa) * t + sa;
  if (mixed_alpha == 0) return *pf::Color::system("clearColor");
  // Each colour is first laid over the other by its own alpha, then the two results are blended by
  // t. With s 0 at alpha 1, o 1 at alpha 0.5 and t 0.5, other_over is 0.5 and self_over 0, so the
  // component is 0.25, at a mixed alpha of 0.75.
  auto mix = [&](double s, double o) {
    const double other_over = o * ca + s * (1 - ca);
    const double self_over = s * sa + o * (1 - sa);
    return (other_over - self_over) * t + self_over;
  };
  return NSColor::rgba(mix(red(color), red(c)), mix(green(color), green(c)),
                       mix(blue(color), blue(c)), mixed_alpha);
}

// Adds the other colour's light, weighted by its alpha, to color, whose own alpha is kept. Sums
// stop at 1: 0.8 plus 1.0 at alpha 0.5 would be 1.3 and becomes 1.
pf::Color operator<<(const pf::Color& color, const pf::Color& other) {
  const double oa = alpha(other);
  return NSColor::rgba(std::min(1.0, red(other) * oa + red(color)),
                       std::min(1.0, green(other) * oa + green(color)),
                       std::min(1.0, blue(other) * oa + blue(color)), alpha(color));
}

pf::Color invert(const pf::Color& color) {
  return NSColor::rgba(1.0 - red(color), 1.0 - green(color), 1.0 - blue(color), alpha(color));
}

std::optional<std::string> css_name(const pf::Color& color) {
  // These are turned away before to_i, which throws for a colour without readable components.
  // Alpha plays no part in the match, so a half transparent red is still "red".
  if (color.is_named() || color.is_pattern()) return std::nullopt;
  const int64_t n = to_i(color);
  for (const auto& [name, value] : Symbol::css_colors().entries())
    if (value == n) return name;
  return std::nullopt;
}

std::optional<std::string> system_name(const pf::Color& color) {
  const std::optional<pf::Color> unnamed =
      color.is_pattern() ? std::nullopt : std::optional<pf::Color>(nscolor(color));
  for (const auto& [row, operation] : Symbol::nscolors().entries()) {
    const pf::Color system = system_color(operation);
    if (system == color) return operation;
    // The RGB form is compared under the system colour's own alpha, so a difference in opacity
    // alone does not prevent a match. A pattern has no such form and gets the plain comparison
    // only.
    if (unnamed && system == unnamed->with_alpha_component(system.alpha_component()))
      return operation;
  }
  return std::nullopt;
}

std::optional<pf::Color> nscolor(std::string_view text, Alpha alpha) {
  if (!text.empty() && text[0] == '#') {
    const auto chars = characters(text);
    std::string digits;
    // Characters are counted, not bytes. The short form doubles each digit: "#f80" becomes ff8800.
    // Any other length is read as it stands, so a lone "#" gives black, and of "#ff8000ff" only
    // the last six digits count.
    if (chars.size() == 4) {
      for (size_t i = 1; i < 4; ++i)
        digits += chars[i] + chars[i];
    } else {
      digits = std::string(text.substr(1));
    }
    return nscolor(read_hex(digits), alpha);
  }
  // A text without "#" is an image name, not a colour name: "red" looks for an image called red.
  // Colour names have to come as symbols.
  if (auto image = NSImage::imageNamed(text)) return nscolor(*image, alpha);
  return std::nullopt;
}

pf::Color nscolor(int64_t rgb, Alpha alpha) {
  // The masks drop whatever lies above the low 24 bits, so negative and oversized integers still
  // give a colour.
  const double r = static_cast<double>((rgb & 0xff0000) >> 16) / 255.0;
  const double g = static_cast<double>((rgb & 0xff00) >> 8) / 255.0;
  const double b = static_cast<double>(rgb & 0xff) / 255.0;
  return NSColor::rgba(r, g, b, alpha.value_or(1.0));
}

pf::Color nscolor(const pf::Array& components, Alpha alpha) {
  if (components.size() < 3 || !components[0].is_number() || !components[1].is_number() ||
      !components[2].is_number())
    throw std::invalid_argument("A colour list needs red, green and blue numbers from 0 to 255");
  // A truthy fourth element overrides the alpha argument and is used as it is, not divided by 255:
  // [255, 128, 0, 0.5] is half transparent. Further elements are ignored.
  if (components.size() > 3 && components[3].truthy()) {
    if (!components[3].is_number())
      throw std::invalid_argument("The alpha of a colour list must be a number");
    alpha = components[3].as_number();
  }
  return NSColor::rgba(components[0].as_number() / 255.0, components[1].as_number() / 255.0,
                       components[2].as_number() / 255.0, alpha.value_or(1.0));
}

pf::Color nscolor(const NSImage& image, Alpha alpha) {
  pf::Color pattern = pf::Color::pattern(image.path);
  return alpha ? pattern.with_alpha_component(*alpha) : pattern;
}

pf::Color nscolor(const pf::Symbol& name, Alpha alpha) {
  std::optional<pf::Color> color;
  {
    // The lock covers the lookup alone. Two threads may both miss and work out the same CSS
    // colour; they then store equal values.
    std::lock_guard lock(g_cache_mutex);
    if (const pf::Color* cached = css_cache().find(name.name)) color = *cached;
  }
  if (!color) {
    if (Symbol::nscolors().contains(name.name)) {
      // System colours are asked for every time: they follow the user's settings.
      color = system_color(look_in(name, Symbol::nscolors()));
    } else {
      color = nscolor(look_in(name, Symbol::css_colors()));
      std::lock_guard lock(g_cache_mutex);
      css_cache().set(name.name, *color);
    }
  }
  // Applied after the cache, so that the stored colour stays opaque and serves every alpha asked
  // for.
  return alpha ? color->with_alpha_component(*alpha) : *color;
}

std::optional<pf::Color> nscolor_of(const pf::Value& value, Alpha alpha) {
  using K = pf::Value::Kind;
  // Only a text can give an empty answer, when no image has that name. The other cases give a
  // colour or throw, and an object that holds no colour ends at the throw below, like a kind
  // without a case.
  switch (value.kind()) {
    case K::String:
      return nscolor(std::string_view(value.as_string()), alpha);
    case K::Integer:
      return nscolor(value.as_integer(), alpha);
    case K::Array:
      return nscolor(value.as_array(), alpha);
    case K::Symbol:
      return nscolor(value.as_symbol(), alpha);
    case K::Object:
      if (auto c = value.object_as<pf::ColorObject>()) return nscolor(c->color(), alpha);
      break;
    default:
      break;
  }
  throw std::invalid_argument("No colour can be made from " + value.inspect());
}

const Table<std::string>& Symbol::nscolors() {
  static const Table<std::string> table = build_nscolors();
  return table;
}

const Table<int64_t>& Symbol::css_colors() {
  static const Table<int64_t> table = build_css_colors();
  return table;
}

Table<pf::Color> Symbol::css_colors_cache() {
  // The copy is made before the lock is released, so the caller can read it without the mutex.
  std::lock_guard lock(g_cache_mutex);
  return css_cache();
}

}  // namespace RoridUrov
