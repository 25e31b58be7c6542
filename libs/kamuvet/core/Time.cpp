#include "libs/kamuvet/core/Time.h"

#include <map>
#include <memory>

namespace Kamuvet {

pf::DateFormatter& Time::cached_date_formatter(const std::string& pattern) {
  thread_local std::map<std::string, std::unique_ptr<pf::DateFormatter>> date_formatters;
  auto& slot = date_formatters[pattern];
  if (!slot) {
    slot = std::make_unique<pf::DateFormatter>();
    // Not the user's locale: under a Thai one "2012" would be read as a Buddhist year.
    slot->set_locale(pf::Locale("en_US_POSIX"));
    slot->set_calendar("gregorian");
    slot->set_date_format(pattern);
    slot->set_time_zone(*pf::TimeZone::named("UTC"));
  }
  return *slot;
}

std::optional<pf::Date> Time::iso8601_zulu(std::string_view time) {
  return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss'Z'").date_from_string(time);
}

std::optional<pf::Date> Time::iso8601_with_timezone(std::string_view time) {
  return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ssZZZZZ").date_from_string(time);
}

std::optional<pf::Date> Time::iso8601_with_fractional_seconds(std::string_view time) {
  return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'").date_from_string(time);
}

std::optional<pf::Date> Time::iso8601_with_fractional_seconds_and_timesone(std::string_view time) {
  return cached_date_formatter("yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ").date_from_string(time);
}

std::optional<pf::Date> Time::iso8601(std::string_view time) {
  const bool zulu = time.find('Z') != std::string_view::npos;
  if (time.find('.') != std::string_view::npos)
    return zulu ? iso8601_with_fractional_seconds(time)
                : iso8601_with_fractional_seconds_and_timesone(time);
  return zulu ? iso8601_zulu(time) : iso8601_with_timezone(time);
}

}  // namespace Kamuvet
