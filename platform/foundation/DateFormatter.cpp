/*
 * Turns dates into text and text into dates through ICU's C interface, and resolves the time zones
 * used for that. Most setters only record a value and drop the ICU formatter held in icu_; the
 * next call that formats or parses builds it again in icu(), so repeated calls under the same
 * settings open it once. Text is UTF-8 at the interface and UTF-16 inside ICU, with two local
 * helpers converting between them. The default zone is process-wide and guarded by a mutex,
 * whereas a formatter has no lock, and even its const methods may fill icu_.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::foundation {

namespace {

// Works in two passes: the first has no buffer and only measures, so U_BUFFER_OVERFLOW_ERROR is
// its normal outcome and not a failure. Malformed bytes become U+FFFD instead of failing the whole
// text.
std::u16string to_utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                       nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u16string out(static_cast<size_t>(length), u'\0');
  // ICU functions return at once when handed a failing status, so the overflow left by the
  // measuring pass has to be cleared. The buffer has no room for a terminator, which ICU reports
  // as a warning that still counts as success.
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                       0xFFFD, nullptr, &status);
  return U_SUCCESS(status) ? out : std::u16string();
}

std::string to_utf8(const UChar* text, int32_t length) {
  if (length <= 0) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = 0;
  u_strToUTF8WithSub(nullptr, 0, &size, text, length, 0xFFFD, nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(static_cast<size_t>(size), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), size, nullptr, text, length, 0xFFFD, nullptr, &status);
  return U_SUCCESS(status) ? out : std::string();
}

// A cast would not do: ICU counts from UDAT_FULL = 0 up to UDAT_SHORT = 3, the reverse of this
// enum, and its "none" is -1.
UDateFormatStyle icu_style(DateFormatterStyle style) {
  switch (style) {
    case DateFormatterStyle::Short:
      return UDAT_SHORT;
    case DateFormatterStyle::Medium:
      return UDAT_MEDIUM;
    case DateFormatterStyle::Long:
      return UDAT_LONG;
    case DateFormatterStyle::Full:
      return UDAT_FULL;
    case DateFormatterStyle::None:
      break;
  }
  return UDAT_NONE;
}

// Guards g_default_zone. An empty value means that the system's zone is looked up on each request.
std::mutex g_zone_mutex;
std::optional<TimeZone> g_default_zone;

}  // namespace

// ICU's lookup serves only as a check. The canonical name is discarded and the zone keeps the
// spelling it was given, so two aliases of one zone compare unequal. is_system is not consulted
// either, so custom names such as "GMT+05:30" pass.
std::optional<TimeZone> TimeZone::named(std::string_view name) {
  if (name.empty() || name.size() > 256) return std::nullopt;
  const std::u16string id = to_utf16(name);
  UChar canonical[128];
  UBool is_system = false;
  UErrorCode status = U_ZERO_ERROR;
  ucal_getCanonicalTimeZoneID(reinterpret_cast<const UChar*>(id.data()),
                              static_cast<int32_t>(id.size()), canonical, 128, &is_system, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return TimeZone(std::string(name));
}

TimeZone TimeZone::system_zone() {
  UChar id[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucal_getDefaultTimeZone(id, 128, &status);
  if (U_FAILURE(status) || length <= 0) return TimeZone("UTC");
  return TimeZone(to_utf8(id, length));
}

TimeZone TimeZone::default_zone() {
  {
    // The zone is copied out while the lock is held, and the inner block releases it before ICU is
    // asked for the system's zone.
    std::lock_guard lock(g_zone_mutex);
    if (g_default_zone) return *g_default_zone;
  }
  return system_zone();
}

// Formatters that already exist keep their zone, since each copies the default in its constructor.
void TimeZone::set_default(std::optional<TimeZone> zone) {
  std::lock_guard lock(g_zone_mutex);
  g_default_zone = std::move(zone);
}

std::optional<TimeZone> TimeZone::for_seconds_from_gmt(int64_t seconds) {
  constexpr int64_t kLimit = 18 * 3600;
  if (seconds < -kLimit || seconds > kLimit) return std::nullopt;
  if (seconds == 0) return TimeZone("GMT");
  // The magnitude is split, not the signed value, because division would carry the minus sign into
  // every part. For -19800 this gives 5 hours, 30 minutes and 0 seconds, written "GMT-05:30". The
  // range check above keeps the negation and the narrowing to int from overflowing.
  const int64_t magnitude = std::llabs(seconds);
  char name[32];
  const int hours = static_cast<int>(magnitude / 3600),
            minutes = static_cast<int>(magnitude / 60 % 60),
            rest = static_cast<int>(magnitude % 60);
  const char sign = seconds < 0 ? '-' : '+';
  if (rest)
    std::snprintf(name, sizeof name, "GMT%c%02d:%02d:%02d", sign, hours, minutes, rest);
  else
    std::snprintf(name, sizeof name, "GMT%c%02d:%02d", sign, hours, minutes);
  return TimeZone(name);
}

// Opens a calendar for each call and adds the zone's standard offset to its daylight saving
// offset, both in milliseconds. Berlin in summer has 3600000 + 3600000, which gives 7200. An ICU
// failure gives 0, which a caller cannot tell from GMT.
int TimeZone::seconds_from_gmt(const Date& at) const {
  const std::u16string id = to_utf16(identifier_);
  UErrorCode status = U_ZERO_ERROR;
  UCalendar* cal = ucal_open(reinterpret_cast<const UChar*>(id.data()),
                             static_cast<int32_t>(id.size()), "", UCAL_GREGORIAN, &status);
  if (U_FAILURE(status)) return 0;
  std::unique_ptr<UCalendar, decltype(&ucal_close)> guard(cal, &ucal_close);
  ucal_setMillis(cal, at.seconds_since_1970() * 1000.0, &status);
  const int32_t zone = ucal_get(cal, UCAL_ZONE_OFFSET, &status);
  const int32_t dst = ucal_get(cal, UCAL_DST_OFFSET, &status);
  if (U_FAILURE(status)) return 0;
  return (zone + dst) / 1000;
}

struct DateFormatter::Icu {
  UDateFormat* format = nullptr;
  ~Icu() {
    if (format) udat_close(format);
  }
};

DateFormatter::DateFormatter() : locale_(Locale::current()), zone_(TimeZone::default_zone()) {}
// Defined here and not in the header because the unique_ptr member needs the complete Icu type to
// delete it.
DateFormatter::~DateFormatter() = default;

// Written out by hand because the unique_ptr member rules out a defaulted copy. A new setting must
// be added both here and in operator=, or copies silently lose it.
DateFormatter::DateFormatter(const DateFormatter& other)
    : date_style_(other.date_style_),
      time_style_(other.time_style_),
      locale_(other.locale_),
      zone_(other.zone_),
      pattern_(other.pattern_),
      calendar_(other.calendar_),
      lenient_(other.lenient_) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  if (this != &other) {
    date_style_ = other.date_style_;
    time_style_ = other.time_style_;
    locale_ = other.locale_;
    zone_ = other.zone_;
    pattern_ = other.pattern_;
    calendar_ = other.calendar_;
    lenient_ = other.lenient_;
    settings_changed();
  }
  return *this;
}

// Closes the ICU formatter, so a pointer obtained from icu() must not be used after any setter has
// run.
void DateFormatter::settings_changed() {
  icu_.reset();
}

void DateFormatter::set_date_style(DateFormatterStyle style) {
  date_style_ = style;
  settings_changed();
}
void DateFormatter::set_time_style(DateFormatterStyle style) {
  time_style_ = style;
  settings_changed();
}
void DateFormatter::set_locale(Locale locale) {
  locale_ = std::move(locale);
  settings_changed();
}
void DateFormatter::set_time_zone(TimeZone zone) {
  if (zone == zone_) return;
  // Stored before the live formatter is touched: if the update below fails, icu() builds the next
  // formatter from zone_.
  zone_ = std::move(zone);
  if (!icu_ || !icu_->format) return;
  // Only the calendar's zone changes: a formatter kept for its pattern is not built again.
  UErrorCode status = U_ZERO_ERROR;
  // The formatter's own calendar is read-only to callers. A clone carries over its calendar system
  // and leniency, so that only the zone differs.
  UCalendar* calendar = ucal_clone(udat_getCalendar(icu_->format), &status);
  if (U_SUCCESS(status)) {
    const std::u16string id = to_utf16(zone_.identifier());
    ucal_setTimeZone(calendar, reinterpret_cast<const UChar*>(id.data()),
                     static_cast<int32_t>(id.size()), &status);
    if (U_SUCCESS(status)) udat_setCalendar(icu_->format, calendar);
  }
  // The formatter takes its own copy of the calendar, so the clone is closed whether or not it was
  // installed.
  if (calendar) ucal_close(calendar);
  // After a failure the formatter would still write in the old zone while zone_ names the new one,
  // so it is dropped.
  if (U_FAILURE(status)) settings_changed();
}
void DateFormatter::set_date_format(std::string pattern) {
  pattern_ = std::move(pattern);
  settings_changed();
}
void DateFormatter::set_calendar(std::string identifier) {
  calendar_ = std::move(identifier);
  settings_changed();
}
void DateFormatter::set_lenient(bool lenient) {
  lenient_ = lenient;
  settings_changed();
}

// Gives null when there is neither a pattern nor a style, or when ICU cannot open the formatter.
// Failures are not remembered, so the next call tries again. The result stays owned by icu_.
DateFormatter::Icu* DateFormatter::icu() const {
  if (icu_) return icu_.get();
  std::string locale = locale_.identifier();
  // ICU locale keywords follow one '@' and are separated by ';'. With "buddhist", "de_DE" becomes
  // "de_DE@calendar=buddhist", and "de_DE@numbers=latn" becomes
  // "de_DE@numbers=latn;calendar=buddhist".
  if (!calendar_.empty())
    locale += (locale.find('@') == std::string::npos ? "@calendar=" : ";calendar=") + calendar_;
  const std::u16string zone = to_utf16(zone_.identifier());
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = nullptr;
  if (!pattern_.empty()) {
    const std::u16string pattern = to_utf16(pattern_);
    format = udat_open(
        UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), reinterpret_cast<const UChar*>(zone.data()),
        static_cast<int32_t>(zone.size()), reinterpret_cast<const UChar*>(pattern.data()),
        static_cast<int32_t>(pattern.size()), &status);
  } else {
    const UDateFormatStyle date_style = icu_style(date_style_);
    const UDateFormatStyle time_style = icu_style(time_style_);
    if (date_style == UDAT_NONE && time_style == UDAT_NONE) return nullptr;
    // udat_open takes the time style before the date style. Both have the same type, so swapping
    // them would still compile.
    format = udat_open(time_style, date_style, locale.c_str(),
                       reinterpret_cast<const UChar*>(zone.data()),
                       static_cast<int32_t>(zone.size()), nullptr, -1, &status);
  }
  if (U_FAILURE(status)) {
    if (format) udat_close(format);
    return nullptr;
  }
  // ICU formatters start out lenient, so the setting has to be written even for the default.
  udat_setLenient(format, lenient_);
  if (!lenient_) {
    // Strict means strict: no literal left out, no stray spaces, no digits in place of names.
    for (UDateFormatBooleanAttribute a :
         {UDAT_PARSE_ALLOW_WHITESPACE, UDAT_PARSE_ALLOW_NUMERIC, UDAT_PARSE_PARTIAL_LITERAL_MATCH,
          UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH})
      udat_setBooleanAttribute(format, a, false, &status);
    status = U_ZERO_ERROR;
  }
  icu_ = std::make_unique<Icu>();
  icu_->format = format;
  return icu_.get();
}

// Opens a formatter of its own, since icu() gives null when no style or pattern is set. The medium
// style only serves to open it; the names come from the locale and calendar. The list is empty if
// opening fails.
std::vector<std::string> DateFormatter::weekday_symbols() const {
  std::string locale = locale_.identifier();
  if (!calendar_.empty())
    locale += (locale.find('@') == std::string::npos ? "@calendar=" : ";calendar=") + calendar_;
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format =
      udat_open(UDAT_NONE, UDAT_MEDIUM, locale.c_str(), nullptr, 0, nullptr, 0, &status);
  std::vector<std::string> names;
  if (U_FAILURE(status)) {
    if (format) udat_close(format);
    return names;
  }
  // ICU indexes these symbols by calendar day, 1 for Sunday to 7 for Saturday. A name that cannot
  // be read is added as an empty text, so the later days keep their positions.
  for (int32_t day = UCAL_SUNDAY; day <= UCAL_SATURDAY; ++day) {
    UChar buf[128];
    status = U_ZERO_ERROR;
    const int32_t length = udat_getSymbols(format, UDAT_WEEKDAYS, day, buf, 128, &status);
    names.push_back(U_SUCCESS(status) ? to_utf8(buf, length) : std::string());
  }
  udat_close(format);
  return names;
}

// Falls back to the template itself when ICU cannot supply a pattern.
std::string DateFormatter::date_format_from_template(std::string_view date_template,
                                                     const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UDateTimePatternGenerator* generator = udatpg_open(locale.identifier().c_str(), &status);
  if (U_FAILURE(status)) {
    if (generator) udatpg_close(generator);
    return std::string(date_template);
  }
  const std::u16string skeleton = to_utf16(date_template);
  // A first guess at the size: "yyyyMMdd" gets 8 * 2 + 32 = 48 units. If that is too small, ICU
  // returns the length it needs and the call is repeated once with that size plus a terminator.
  std::u16string pattern(skeleton.size() * 2 + 32, u'\0');
  int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.data()),
                                         static_cast<int32_t>(skeleton.size()),
                                         reinterpret_cast<UChar*>(pattern.data()),
                                         static_cast<int32_t>(pattern.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    pattern.assign(static_cast<size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.data()),
                                   static_cast<int32_t>(skeleton.size()),
                                   reinterpret_cast<UChar*>(pattern.data()),
                                   static_cast<int32_t>(pattern.size()), &status);
  }
  udatpg_close(generator);
  if (U_FAILURE(status)) return std::string(date_template);
  return to_utf8(reinterpret_cast<const UChar*>(pattern.data()), length);
}

std::string DateFormatter::string_from_date(const Date& date) const {
  Icu* made = icu();
  if (!made) return {};
  UDateFormat* fmt = made->format;
  UChar buf[256];
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = date.seconds_since_1970() * 1000.0;
  int32_t length = udat_format(fmt, millis, buf, 256, nullptr, &status);
  // Long patterns can outgrow the stack buffer. A result of 300 units is formatted again into 301,
  // the last one for the terminator.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    std::u16string big(static_cast<size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    length = udat_format(fmt, millis, reinterpret_cast<UChar*>(big.data()), length + 1, nullptr,
                         &status);
    if (U_FAILURE(status)) return {};
    return to_utf8(reinterpret_cast<const UChar*>(big.data()), length);
  }
  if (U_FAILURE(status)) return {};
  return to_utf8(buf, length);
}

// The limit of 1024 counts UTF-8 bytes, not characters. A failing formatter and a text that does
// not fit give the same empty result.
std::optional<Date> DateFormatter::date_from_string(std::string_view text) const {
  if (text.empty() || text.size() > 1024) return std::nullopt;
  Icu* made = icu();
  if (!made) return std::nullopt;
  std::u16string chars = to_utf16(text);
  if (chars.empty()) return std::nullopt;
  const auto length = static_cast<int32_t>(chars.size());
  // The text fits only when the pattern reads all of it and nothing of the pattern is left: ICU
  // lets a literal at the very end go missing, so the text is given a last character that no
  // pattern part matches, and the reading must stop right before it.
  chars.push_back(u'\uFFFF');
  int32_t position = 0;
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = udat_parse(made->format, reinterpret_cast<const UChar*>(chars.data()),
                                  length + 1, &position, &status);
  // For "yyyy-MM-dd", the text "2026-12-03" has length 10 and parsing stops at 10, so it is
  // accepted. "2026-12-03x" has length 11 but parsing still stops at 10, so it is refused.
  if (U_FAILURE(status) || position != length) return std::nullopt;
  return Date(millis / 1000.0);
}

}  // namespace platform::foundation
