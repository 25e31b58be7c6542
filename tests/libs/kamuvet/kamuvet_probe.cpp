// A helper the convenience library's tests start in another environment (a locale, a scale
// factor) and read the answers of.
//   kamuvet_probe iso      the ISO forms against the shared cases, the process's locale and zone
//   kamuvet_probe retina   whether the main screen is a retina one, and its scale factor
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "libs/kamuvet/core/Time.h"
#include "libs/kamuvet/core/device/Device.h"
#include "platform/appkit/Screen.h"
#include "platform/foundation/DateFormatter.h"
#include "tests/libs/kamuvet/IsoCases.h"

extern "C" void radodora_register_kamuvet();

namespace pf = platform::foundation;

namespace {

int iso() {
  std::printf("locale %s\n", pf::Locale::current().identifier().c_str());
  std::printf("zone %s\n", pf::TimeZone::system_zone().identifier().c_str());
  pf::DateFormatter user;  // the user's locale and its calendar
  user.set_date_format("yyyy-MM-dd");
  user.set_time_zone(*pf::TimeZone::named("UTC"));
  auto year = user.date_from_string("2012-01-01");
  if (year && year->seconds_since_1970() != 1325376000.0)
    std::printf("user locale reads another year\n");
  int wrong = 0;
  for (const auto& c : kamuvet_testing::iso_cases()) {
    auto parsed = Kamuvet::Time::iso8601(c.text);
    const bool same = parsed.has_value() == c.seconds.has_value() &&
                      (!parsed || parsed->seconds_since_1970() == *c.seconds);
    if (!same) {
      ++wrong;
      std::printf("differs: %s -> %f\n", c.text.c_str(),
                  parsed ? parsed->seconds_since_1970() : -1.0);
    }
  }
  if (wrong == 0) std::printf("all moments agree\n");
  return 0;
}

int retina(int argc, char** argv) {
  QApplication app(argc, argv);
  radodora_register_kamuvet();
  auto main = platform::appkit::Screen::main();
  if (!main) {
    std::printf("no screen\n");
    return 0;
  }
  std::printf("retina %d by name %d factor %g\n", Device::is_retina() ? 1 : 0,
              Device::Screen::is_retina(pf::ObjectRef(main)) ? 1 : 0, main->backing_scale_factor());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "iso") == 0) return iso();
  if (argc > 1 && std::strcmp(argv[1], "retina") == 0) return retina(argc, argv);
  std::fprintf(stderr, "usage: kamuvet_probe iso|retina\n");
  return 2;
}
