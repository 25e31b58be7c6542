#pragma once
// ISO 8601 texts and the moments they stand for (nothing: the text does not fit the form that
// the routing chooses), shared by the tests and the probe that reads them under other locales.

#include <optional>
#include <string>
#include <vector>

namespace kamuvet_testing {

struct IsoCase {
  std::string text;
  std::optional<double> seconds;
};

inline std::vector<IsoCase> iso_cases() {
  return {
      {"2012-04-13T13:13:05Z", 1334322785.0},            // zulu
      {"2012-04-13T13:13:05.250Z", 1334322785.25},       // fractional zulu
      {"2012-04-13T15:13:05+02:00", 1334322785.0},       // offset: two hours earlier in UTC
      {"2012-04-13T15:13:05.250+02:00", 1334322785.25},  // fractional with an offset
      {"2012-04-13T07:43:05-05:30", 1334322785.0},
      {"1999-12-31T23:59:59Z", 946684799.0},
      {"2012-04-13", std::nullopt},                      // no time: the offset form, no fit
      {"2012-04-13T13:13:05", std::nullopt},             // no zone at all
      {"2012-04-13T15:13:05.250+02:00Z", std::nullopt},  // a Z anywhere: fractional zulu
      {"2012-04-13T13:13:05Zjunk", std::nullopt},        // the pattern must cover all of it
      {"2012-04-13T13:13:05.250", std::nullopt},
      {"", std::nullopt},
  };
}

}  // namespace kamuvet_testing
