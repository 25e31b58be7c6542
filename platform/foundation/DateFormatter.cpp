#include "platform/foundation/DateFormatter.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <memory>
#include <mutex>

namespace platform::foundation {

namespace {

std::u16string to_utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                       nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u16string out(static_cast<size_t>(length), u'\0');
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

std::mutex g_zone_mutex;
std::optional<TimeZone> g_default_zone;

}  // namespace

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
    std::lock_guard lock(g_zone_mutex);
    if (g_default_zone) return *g_default_zone;
  }
  return system_zone();
}

void TimeZone::set_default(std::optional<TimeZone> zone) {
  std::lock_guard lock(g_zone_mutex);
  g_default_zone = std::move(zone);
}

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

DateFormatter::DateFormatter() : locale_(Locale::current()), zone_(TimeZone::default_zone()) {}

std::string DateFormatter::string_from_date(const Date& date) const {
  const UDateFormatStyle date_style = icu_style(date_style_);
  const UDateFormatStyle time_style = icu_style(time_style_);
  if (date_style == UDAT_NONE && time_style == UDAT_NONE) return {};
  const std::u16string zone = to_utf16(zone_.identifier());
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* fmt = udat_open(time_style, date_style, locale_.identifier().c_str(),
                               reinterpret_cast<const UChar*>(zone.data()),
                               static_cast<int32_t>(zone.size()), nullptr, -1, &status);
  if (U_FAILURE(status)) return {};
  std::unique_ptr<UDateFormat, decltype(&udat_close)> guard(fmt, &udat_close);
  UChar buf[256];
  status = U_ZERO_ERROR;
  const UDate millis = date.seconds_since_1970() * 1000.0;
  int32_t length = udat_format(fmt, millis, buf, 256, nullptr, &status);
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

}  // namespace platform::foundation
