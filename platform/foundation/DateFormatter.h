#pragma once
// Date text in the styles of the user's locale (short, medium, long, full) or in a pattern, over
// ICU, and the time zones it writes in. A formatter writes and reads in the current locale and
// the default time zone unless it is given others.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // A zone at a fixed offset east of GMT ("GMT+05:30"; "GMT" for 0); nothing for an offset of
  // more than 18 hours either way.
  static std::optional<TimeZone> for_seconds_from_gmt(int64_t seconds);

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

// Writes and reads dates, by style or by a pattern (Unicode date-format patterns, as in
// "yyyy-MM-dd'T'HH:mm:ssZZZZZ"). A pattern, when set, takes the place of the styles.
//
// One formatter is meant for one thread at a time; it keeps the ICU formatter it made until a
// setting changes. A copy has the same settings and makes its own.
class DateFormatter {
 public:
  DateFormatter();
  ~DateFormatter();
  DateFormatter(const DateFormatter& other);
  DateFormatter& operator=(const DateFormatter& other);

  void set_date_style(DateFormatterStyle style);
  void set_time_style(DateFormatterStyle style);
  DateFormatterStyle date_style() const { return date_style_; }
  DateFormatterStyle time_style() const { return time_style_; }
  void set_locale(Locale locale);
  const Locale& locale() const { return locale_; }
  void set_time_zone(TimeZone zone);
  const TimeZone& time_zone() const { return zone_; }
  // The pattern; the empty text (the default) formats by the styles.
  void set_date_format(std::string pattern);
  const std::string& date_format() const { return pattern_; }
  // The calendar by its identifier ("gregorian", "buddhist"); the empty text (the default) is
  // the locale's own.
  void set_calendar(std::string identifier);
  const std::string& calendar() const { return calendar_; }
  // Lenient parsing guesses at texts that do not fit; off by default.
  void set_lenient(bool lenient);
  bool is_lenient() const { return lenient_; }

  // The date in the formatter's pattern or styles; the empty text when both styles are none and
  // there is no pattern.
  std::string string_from_date(const Date& date) const;
  // The date a text stands for; nothing unless the pattern (or the styles) reads all of it.
  std::optional<Date> date_from_string(std::string_view text) const;

  // The locale's names of the week days in its calendar, Sunday first ("Sunday", …, "Saturday"
  // in English, "dimanche", … in French).
  std::vector<std::string> weekday_symbols() const;
  // The pattern that writes the fields of a template in the order and with the punctuation of
  // the locale ("yyyyMMdd" gives "MM/dd/yyyy" in en_US and "dd.MM.yyyy" in de_DE).
  static std::string date_format_from_template(std::string_view date_template,
                                               const Locale& locale);

 private:
  struct Icu;
  Icu* icu() const;  // the ICU formatter for the current settings, made on first use
  void settings_changed();
  DateFormatterStyle date_style_ = DateFormatterStyle::None;
  DateFormatterStyle time_style_ = DateFormatterStyle::None;
  Locale locale_;
  TimeZone zone_;
  std::string pattern_;
  std::string calendar_;
  bool lenient_ = false;
  mutable std::unique_ptr<Icu> icu_;
};

}  // namespace platform::foundation
