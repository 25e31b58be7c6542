#pragma once
// The root of the Cocoa convenience library: its settings and version. `KV` is the same
// namespace under a short name.

#include <string>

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

}  // namespace Kamuvet

namespace KV = Kamuvet;
