#pragma once
// The root of the Cocoa convenience library: its settings and version. `KV` is the same
// namespace under a short name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Color.h"
#include "platform/foundation/Value.h"

namespace Kamuvet {

namespace pf = platform::foundation;

// The library version and the oldest toolchain it supports (read by nothing at run time).
inline constexpr const char* VERSION = "1.9.7";
inline constexpr const char* MINIMUM_TOOLCHAIN_VERSION = "3.12";

// The library-wide settings (keys `debug` and `use_weak_callbacks`). Values are kept as given;
// an absent key reads as nil. Nothing in the application sets them.
pf::Dictionary SETTINGS();
pf::Value set_debug(pf::Value value);
pf::Value is_debug();
pf::Value set_use_weak_callbacks(pf::Value value);
pf::Value is_use_weak_callbacks();
std::string version();

// The text form of a value, as the library's messages and comparisons use it: a string is
// itself, a symbol its name, numbers their decimal form, nil the empty text.
std::string to_s(const pf::Value& value);

// Root conveniences.
// A device-RGB colour from red, green and blue on the 0 to 255 scale (not clamped). An alpha
// above 1.0 is on the same scale and is divided by 255; 1.0 or less is a fraction (so 1 is opaque).
pf::Color rgba_color(double r, double g, double b, double a);
pf::Color rgb_color(double r, double g, double b);
// The key's text in the user's language; without one, `value` when not empty, else the key.
std::string localized_string(std::string_view key,
                             const std::optional<std::string>& value = std::nullopt);
// Writes the value's inspection text to the process log as one line; answers nil.
pf::Value p(const pf::Value& value);
// A new random UUID in the canonical upper-case form (36 characters).
std::string create_uuid();

}  // namespace Kamuvet

namespace KV = Kamuvet;
