#include <cstdint>
#include <random>

#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"

namespace Kamuvet {

pf::Color rgba_color(double r, double g, double b, double a) {
  if (a > 1.0) a /= 255.0;
  // Only the desktop branch exists: App::is_osx() always holds in this build.
  return pf::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a, pf::Color::Space::DeviceRGB);
}

pf::Color rgb_color(double r, double g, double b) {
  return rgba_color(r, g, b, 1);
}

std::string localized_string(std::string_view key, const std::optional<std::string>& value) {
  return pf::LocalizedStrings::localized_string(key, value, std::nullopt);
}

pf::Value p(const pf::Value& value) {
  pf::Log::nslog(value.inspect());
  return {};
}

std::string create_uuid() {
  // Version 4 (random) with the RFC 4122 variant, from the system's random source.
  std::random_device device;
  auto word = [&] { return (static_cast<uint64_t>(device()) << 32) | device(); };
  uint64_t hi = word();
  uint64_t lo = word();
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    const uint64_t bits = i < 16 ? hi : lo;
    const int shift = 60 - 4 * (i % 16);
    out += digits[(bits >> shift) & 0xF];
  }
  return out;
}

}  // namespace Kamuvet
