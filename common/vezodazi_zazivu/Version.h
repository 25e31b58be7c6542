#pragma once
// The shared code's own version, independent of the application's bundle version.

namespace RadodoraCommon {
inline constexpr const char* VERSION = "0.2.0";
}
