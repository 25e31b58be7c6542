/*
 * Turns text into dates, time zones and durations through a chain of readers in which the first to
 * accept the text wins. Dates pass from the ISO formatter to cached pattern formatters and last to
 * the natural-language detector, while detected zones and durations start at the detector.
 * nstimezone stands apart, working from regular expressions and zone names. The pattern formatters
 * are shared by the process under one lock.
 */
#include "libs/roridurov/cocoa/DateParser.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Iso8601DateFormatter.h"
#include "platform/foundation/Text.h"

namespace RoridUrov {

namespace {

// The fallback readers, made on first need and kept; a formatter reads on one thread at a time.
struct FallbackReaders {
  // Covers both the making and the use of the formatters, so it is held for the whole fallback
  // loop.
  std::mutex mutex;
  std::array<std::unique_ptr<pf::DateFormatter>, 4> formatters;
};

FallbackReaders& fallback_readers() {
  static FallbackReaders readers;
  return readers;
}

std::optional<pf::Date> read_with_fallbacks(std::string_view text) {
  static const char* const kPatterns[] = {
      "yyyy-MM-dd'T'HH:mm:ss",
      "yyyy-MM-dd'T'HH:mm:ssZ",
      "yyyy-MM-dd'T'HH:mm:ss.S",
      "yyyy-MM-dd'T'HH:mm:ss.SZ",
  };
  FallbackReaders& readers = fallback_readers();
  std::lock_guard lock(readers.mutex);
  // Formatters and patterns are paired by index: a further pattern also needs a larger array in
  // FallbackReaders.
  for (size_t i = 0; i < readers.formatters.size(); ++i) {
    auto& formatter = readers.formatters[i];
    // Made only when a text got past the earlier patterns. The fixed locale, calendar and zone
    // keep the reading independent of the machine's settings.
    if (!formatter) {
      formatter = std::make_unique<pf::DateFormatter>();
      formatter->set_locale(pf::Locale("en_US_POSIX"));
      formatter->set_calendar("gregorian");
      formatter->set_time_zone(*pf::TimeZone::named("UTC"));
      formatter->set_date_format(kPatterns[i]);
    }
    if (auto date = formatter->date_from_string(text)) return date;
  }
  return std::nullopt;
}

std::vector<pf::DateMatch> detect(std::string_view text) {
  static const pf::DateDetector detector;
  return detector.matches(text);
}

}  // namespace

namespace DateParser {

std::optional<pf::Date> iso8601(std::string_view text) {
  if (auto date = pf::Iso8601DateFormatter::date_from_string(text)) return date;
  return read_with_fallbacks(text);
}

std::optional<pf::Date> parse_date(std::string_view text) {
  if (auto date = iso8601(text)) return date;
  const auto matches = detect(text);
  if (matches.empty()) return std::nullopt;
  return matches.front().date;
}

std::optional<pf::TimeZone> parse_time_zone(std::string_view text) {
  const auto matches = detect(text);
  // Only the first match counts: if it carries no zone, later matches are not consulted.
  if (matches.empty()) return std::nullopt;
  return matches.front().time_zone;
}

std::optional<double> parse_duration(std::string_view text) {
  const auto matches = detect(text);
  if (matches.empty()) return std::nullopt;
  return matches.front().duration;
}

std::vector<pf::DateMatch> match(std::string_view text) {
  return detect(text);
}

}  // namespace DateParser

std::optional<pf::Date> to_date(std::string_view text) {
  return DateParser::parse_date(text);
}
std::optional<pf::TimeZone> to_timezone(std::string_view text) {
  return DateParser::parse_time_zone(text);
}
std::optional<double> to_duration(std::string_view text) {
  return DateParser::parse_duration(text);
}
std::optional<pf::Date> nsdate(std::string_view text) {
  return DateParser::parse_date(text);
}

// The offset is tried first and may stand anywhere in the text, so "GMT+0530" is read by its
// digits as 5 h 30 min. "GMT-5" lacks four digits in a row and falls to the second pattern.
std::optional<pf::TimeZone> nstimezone(std::string_view text) {
  static const pf::RegularExpression offset("([+-]?[0-9]{4})");
  static const pf::RegularExpression gmt("(GMT|UTC)([+-][0-9]{1,2})?");
  if (auto m = offset.first_match(text)) {
    const std::string& group = *m->groups[0];
    // The group is four digits with at most one sign before them, so its last four characters are
    // the digits. "-0800" gives 8 hours, 0 minutes and sign -1, thus -28800 seconds; without a
    // sign the offset is positive.
    const std::string_view digits = std::string_view(group).substr(group.size() - 4);
    const int64_t hours = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int64_t minutes = (digits[2] - '0') * 10 + (digits[3] - '0');
    const int64_t sign = group[0] == '-' ? -1 : 1;
    return pf::TimeZone::for_seconds_from_gmt(sign * (hours * 3600 + minutes * 60));
  }
  if (auto m = gmt.first_match(text)) {
    // The hour group is absent for a bare "GMT" or "UTC", which then means offset 0. The pattern
    // admits at most two digits, so the conversion cannot overflow.
    const int64_t hours = m->groups.size() > 1 && m->groups[1] ? std::stoll(*m->groups[1]) : 0;
    return pf::TimeZone::for_seconds_from_gmt(hours * 3600);
  }
  return pf::TimeZone::named(text);
}

std::optional<pf::TimeZone> nstimezone(int64_t seconds_from_gmt) {
  return pf::TimeZone::for_seconds_from_gmt(seconds_from_gmt);
}

}  // namespace RoridUrov
