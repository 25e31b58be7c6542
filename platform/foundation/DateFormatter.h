#pragma once
// Date text in the styles of the user's locale (short, medium, long, full), over ICU, and the time
// zones it writes in. A formatter writes in the current locale and the default time zone unless
// it is given others.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

// A time zone by its identifier ("Europe/Berlin", "UTC").
class TimeZone {
 public:
  // The zone of that name; nothing for a name that names no zone.
  static std::optional<TimeZone> named(std::string_view name);
  // The process's default zone: the one set with `set_default`, else the system's.
  static TimeZone default_zone();
  // Replaces the default zone for the rest of the process (nothing: the system's again).
  static void set_default(std::optional<TimeZone> zone);
  static TimeZone system_zone();

  const std::string& identifier() const { return identifier_; }
  // Seconds by which the zone is ahead of GMT at that moment (daylight saving included).
  int seconds_from_gmt(const Date& at) const;

  friend bool operator==(const TimeZone&, const TimeZone&) = default;

 private:
  explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
  std::string identifier_;
};

// The platform's formatter styles, numbered as the platform numbers them.
enum class DateFormatterStyle { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

class DateFormatter {
 public:
  DateFormatter();

  void set_date_style(DateFormatterStyle style) { date_style_ = style; }
  void set_time_style(DateFormatterStyle style) { time_style_ = style; }
  DateFormatterStyle date_style() const { return date_style_; }
  DateFormatterStyle time_style() const { return time_style_; }
  void set_locale(Locale locale) { locale_ = std::move(locale); }
  const Locale& locale() const { return locale_; }
  void set_time_zone(TimeZone zone) { zone_ = std::move(zone); }
  const TimeZone& time_zone() const { return zone_; }

  // The date in the formatter's styles; the empty text when both styles are none.
  std::string string_from_date(const Date& date) const;

 private:
  DateFormatterStyle date_style_ = DateFormatterStyle::None;
  DateFormatterStyle time_style_ = DateFormatterStyle::None;
  Locale locale_;
  TimeZone zone_;
};

}  // namespace platform::foundation
