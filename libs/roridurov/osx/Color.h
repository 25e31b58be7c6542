#pragma once
// Colours from what stands for a colour in settings, themes and code, and back to plain forms.
// Every function answers a new `pf::Color` (platform/foundation/Color.h), which draws nothing: code
// that draws converts it where it draws.
//
//   RoridUrov::nscolor("#fff")             opaque white (nothing for an unknown image name)
//   RoridUrov::nscolor("#ccc", 0.3)        the grey 0xcccccc at opacity 0.3
//   RoridUrov::nscolor(0xff8000)           0xRRGGBB
//   RoridUrov::nscolor(pf::Array{255, 128, 0, 0.5})
//   RoridUrov::nscolor(pf::Symbol("white"))   a system colour, else a web colour; unknown names
//                                          raise RoridUrovNotFoundException (":grey")
//   RoridUrov::nscolor_of(value)           any of these held in a pf::Value
//   RoridUrov::hex(color), to_i, to_a, red, green, blue, alpha
//
// `cgcolor` and `skcolor` are the same conversions under the platform's other names: there is one
// colour type here.
//
// Arithmetic: `mix_with(a, b, 0.25)`, `a + b` (the even mix), `a << b` (additive) and `invert(a)`;
// the operators are found with `using namespace RoridUrov` (or `using RoridUrov::operator+`).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "libs/roridurov/all/RoridUrov.h"
#include "libs/roridurov/osx/Symbol.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

// An opacity from 0.0 (transparent) to 1.0 (opaque); nothing means none was given.
using Alpha = std::optional<double>;

// An image of the application's own, found by name among its image resources.
struct NSImage {
  std::string path;
  // The image called `name` ("logo" or "logo.png") in the application's images; nothing for a
  // name that names no such image, and for any name that could reach outside the images folder
  // ("/" or ".." in it).
  static std::optional<NSImage> imageNamed(std::string_view name);
};

namespace NSColor {
// The one constructor of colours made from numbers: components handed over unchanged (sRGB).
pf::Color rgba(double red, double green, double blue, double alpha);
// The control colours of the user's current tint, of the blue tint and of the graphite tint.
pf::Color systemControlColor();
pf::Color blueControlColor();
pf::Color graphiteControlColor();
}  // namespace NSColor

// A colour itself: a colour of the named space is converted to generic RGB first; the alpha,
// when given, replaces the opacity.
pf::Color nscolor(const pf::Color& color, Alpha alpha = {});
bool is_named_color_space(const pf::Color& color);

// Components. A grey colour answers its white level for each of red, green and blue. A colour of
// the named space or a pattern colour has no readable components: these throw
// std::invalid_argument (convert with `nscolor` first), and so do `to_i`, `to_a` and `hex`.
double red(const pf::Color& color);
double green(const pf::Color& color);
double blue(const pf::Color& color);
double alpha(const pf::Color& color);
// 0xRRGGBB from the components times 255, rounded half away from zero, not clamped.
int64_t to_i(const pf::Color& color);
std::array<int64_t, 3> to_a(const pf::Color& color);
// "#" and the integer form in lower-case hexadecimal, at least six characters ("#0000ff").
std::string hex(const pf::Color& color);

// A colour text: "#" and hexadecimal digits (three digits are each doubled, any other count is
// read as one number of which the low 24 bits count; no digits read as black), or else the name
// of one of the application's images (a pattern colour; nothing when there is no such image).
std::optional<pf::Color> nscolor(std::string_view text, Alpha alpha = {});
// 0xRRGGBB; bits above 23 are ignored (so -1 is white). No alpha means opaque.
pf::Color nscolor(int64_t rgb, Alpha alpha = {});
// Red, green and blue from 0 to 255, then an optional alpha element (nil or false: none) that
// wins over the given alpha. Throws std::invalid_argument without three numbers.
pf::Color nscolor(const pf::Array& components, Alpha alpha = {});
// A pattern colour that paints the image; no alpha keeps the pattern's own opacity.
pf::Color nscolor(const NSImage& image, Alpha alpha = {});
// A named colour: a system colour of `Symbol::nscolors()`, else a web colour of
// `Symbol::css_colors()`. Raises RoridUrovNotFoundException for any other name.
pf::Color nscolor(const pf::Symbol& name, Alpha alpha = {});

// Reverse names. The first row of the web colour table whose 0xRRGGBB value is the colour's
// integer form (the alpha plays no part); nothing when none is, or when the colour has no
// readable components.
std::optional<std::string> css_name(const pf::Color& color);
// The operation name ("blackColor", "controlTextColor") of the first row of the system colour
// table whose colour equals the colour, either as it is or taken out of the named space with that
// row colour's opacity (so a system colour at another opacity still answers its name); nothing
// when no row does.
std::optional<std::string> system_name(const pf::Color& color);

// Any of the above held in a value: a text, an integer, an array, a symbol or a colour object.
// Nothing for a text that names no image; std::invalid_argument for a value of another kind.
std::optional<pf::Color> nscolor_of(const pf::Value& value, Alpha alpha = {});

// ---- Arithmetic ----
// The receiver is used as it is (a colour of the named space fails where its components are
// read); the other colour of `mix_with` and `+` is anything `nscolor` takes, converted first, and
// std::invalid_argument is raised when it gives no colour (a text naming no image).

// The colour `amount` of the way (clamped to 0…1) from the colour to the other. With equal
// opacities 0 is the colour itself, 1 the other colour and 0.5 the even mix of the components;
// otherwise each is blended by coverage, the opacity mixed linearly (and fully transparent is the
// clear colour).
pf::Color mix_with(const pf::Color& color, const pf::Color& other, double amount);
template <class Other>
pf::Color mix_with(const pf::Color& color, const Other& other, double amount);
// The mix at one half.
template <class Other>
pf::Color operator+(const pf::Color& color, const Other& other) {
  return mix_with(color, other, 0.5);
}
// The other colour laid on additively: each component plus the other's times its opacity, at
// most 1.0; the colour's own opacity.
pf::Color operator<<(const pf::Color& color, const pf::Color& other);
// 1 − each component, the opacity kept.
pf::Color invert(const pf::Color& color);

// The other colour of the arithmetic: a colour that `nscolor` gives, or std::invalid_argument.
pf::Color required_color(const std::optional<pf::Color>& color, const std::string& from);
template <class Other>
pf::Color mix_with(const pf::Color& color, const Other& other, double amount) {
  if constexpr (std::is_same_v<Other, pf::Value>)
    return mix_with(color, required_color(nscolor_of(other), other.inspect()), amount);
  else if constexpr (std::is_convertible_v<const Other&, std::string_view>)
    return mix_with(color, required_color(nscolor(std::string_view(other)), std::string(other)),
                    amount);
  else
    return mix_with(color, required_color(nscolor(other), "the value"), amount);
}

template <class T>
auto cgcolor(const T& value, Alpha alpha = {}) {
  return nscolor(value, alpha);
}
template <class T>
auto skcolor(const T& value, Alpha alpha = {}) {
  return nscolor(value, alpha);
}

}  // namespace RoridUrov
