/*
 * Writes dates as text in several ways and builds dates from components or from offsets in
 * seconds. string_with_format is the entry point: a symbol selects a named list of parts, while a
 * text is a locale template or, with the unicode option, a literal pattern. Those three routes end
 * in format_with, which reuses formatters held in one process-wide cache behind one mutex. The
 * style functions stay outside the cache and make a formatter for each call. Named formats live in
 * a table that callers can change while the program runs.
 */
#include "libs/roridurov/cocoa/NSDate.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "libs/roridurov/osx/Constants.h"
#include "platform/foundation/Object.h"

namespace RoridUrov {

namespace {

// The formatters kept for templates (per locale identifier, then template), for the parts of
// named formats and for patterns. A formatter is made once; its zone is set before every use,
// under the lock, since formatters keep the zone they were last given.
struct FormatterCaches {
  // Covers the three maps and also the use of any formatter in them, since setting a zone and
  // formatting must not interleave between threads.
  std::mutex mutex;
  // The locale comes first because one template yields different patterns: "yMd" is month first in
  // en_US and day first in German.
  std::map<std::string, std::map<std::string, std::unique_ptr<pf::DateFormatter>>> templates;
  std::map<std::string, std::unique_ptr<pf::DateFormatter>> named_parts;
  // Nothing removes entries, so the map grows by one formatter for each distinct pattern; callers
  // do best with a small, fixed set of patterns.
  std::map<std::string, std::unique_ptr<pf::DateFormatter>> patterns;
};

// The local static is built on the first call, and the language makes that construction happen
// once even when threads race for it.
FormatterCaches& caches() {
  static FormatterCaches c;
  return c;
}

// The caller must hold the cache mutex, because slot refers to an entry inside one of the maps. If
// make throws, the slot stays empty and the next call tries again.
template <class Make>
std::string format_with(std::unique_ptr<pf::DateFormatter>& slot, const Make& make,
                        const pf::Date& date, const std::optional<pf::TimeZone>& zone) {
  if (!slot) slot = make();
  // The default zone is looked up on each call rather than stored with the formatter, so a changed
  // default takes effect on the next text.
  slot->set_time_zone(zone ? *zone : pf::TimeZone::default_zone());
  return slot->string_from_date(date);
}

// A part of a named format: its template arranged as en_US arranges it, written in the POSIX
// locale and the Gregorian calendar, so that a Thai or Arabic locale still writes "2012".
std::string named_part(const pf::Date& date, const std::string& date_template,
                       const std::optional<pf::TimeZone>& zone) {
  FormatterCaches& c = caches();
  // Held for one part only. string_with_roridurov_format must not hold it when calling here, since
  // a std::mutex cannot be locked twice by the same thread.
  std::lock_guard lock(c.mutex);
  return format_with(
      c.named_parts[date_template],
      [&] {
        auto f = std::make_unique<pf::DateFormatter>();
        f->set_locale(pf::Locale("en_US_POSIX"));
        f->set_calendar("gregorian");
        f->set_date_format(
            pf::DateFormatter::date_format_from_template(date_template, pf::Locale("en_US")));
        return f;
      },
      date, zone);
}

// Builds the four named formats of the table.
Table<pf::Value> initial_formats() {
  // Symbols become date parts and plain texts are copied, so the "T" of "universal" has to be a
  // text. 9:05:07 on 17 October 2012 reads "2012-10-17T09:05:07".
  auto sym = [](const char* name) { return pf::Value::symbol(name); };
  return Table<pf::Value>{
      {"iso8601", pf::Array{sym("yyyy"), "-", sym("MM"), "-", sym("dd"), " ", sym("HH:mm:ss.SSS")}},
      {"universal", pf::Array{sym("yyyy"), "-", sym("MM"), "-", sym("dd"), "T", sym("HH:mm:ss")}},
      {"ymd", pf::Array{sym("yyyy"), "-", sym("MM"), "-", sym("dd")}},
      {"hms", pf::Array{sym("HH:mm:ss.SSS")}},
  };
}

// The zone of the options: none, or a name that names no zone, is the default zone.
std::optional<pf::TimeZone> zone_of(const FormatOptions& options) {
  // An empty answer is not an error: format_with replaces it with the default zone.
  if (!options.timezone) return std::nullopt;
  if (const auto* zone = std::get_if<pf::TimeZone>(&*options.timezone)) return *zone;
  return pf::TimeZone::named(std::get<std::string>(*options.timezone));
}

using ComponentSetter = void (*)(pf::DateComponents&, const pf::Value&);

// Accepts a float only when it is whole: 3.0 gives 3, while 3.5 is cut to 3, no longer equals
// itself and throws.
int64_t integer_component(const pf::Value& value) {
  if (value.is_integer()) return value.as_integer();
  // The finite test must precede the cast, because converting infinity or NaN to an integer is
  // undefined.
  if (value.is_float() && std::isfinite(value.as_float()) &&
      value.as_float() == static_cast<double>(static_cast<int64_t>(value.as_float())))
    return static_cast<int64_t>(value.as_float());
  throw std::invalid_argument("A date component must be an integer, not " + value.inspect());
}

// The settable fields of date components by name.
const std::map<std::string, ComponentSetter>& component_setters() {
  // Built once, on the first call, and only read afterwards. The lambdas capture nothing, which is
  // what lets them convert to the plain ComponentSetter pointer.
  static const std::map<std::string, ComponentSetter> setters = [] {
    std::map<std::string, ComponentSetter> m;
    m["era"] = [](pf::DateComponents& c, const pf::Value& v) { c.era = integer_component(v); };
    m["year"] = [](pf::DateComponents& c, const pf::Value& v) { c.year = integer_component(v); };
    m["month"] = [](pf::DateComponents& c, const pf::Value& v) { c.month = integer_component(v); };
    m["day"] = [](pf::DateComponents& c, const pf::Value& v) { c.day = integer_component(v); };
    m["hour"] = [](pf::DateComponents& c, const pf::Value& v) { c.hour = integer_component(v); };
    m["minute"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.minute = integer_component(v);
    };
    m["second"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.second = integer_component(v);
    };
    m["nanosecond"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.nanosecond = integer_component(v);
    };
    m["weekday"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.weekday = integer_component(v);
    };
    // Both spellings get the same setter: the inner assignment turns the lambda into a function
    // pointer and the outer one copies it. References into a std::map survive insertions, so
    // chaining two lookups is sound.
    m["weekdayOrdinal"] = m["weekday_ordinal"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.weekday_ordinal = integer_component(v);
    };
    m["quarter"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.quarter = integer_component(v);
    };
    m["weekOfMonth"] = m["week_of_month"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.week_of_month = integer_component(v);
    };
    m["weekOfYear"] = m["week_of_year"] = [](pf::DateComponents& c, const pf::Value& v) {
      c.week_of_year = integer_component(v);
    };
    m["yearForWeekOfYear"] =
        m["year_for_week_of_year"] = [](pf::DateComponents& c, const pf::Value& v) {
          c.year_for_week_of_year = integer_component(v);
        };
    m["leapMonth"] = m["leap_month"] = [](pf::DateComponents& c, const pf::Value& v) {
      // Takes the value's truthiness instead of demanding an integer as the numeric fields do.
      c.leap_month = v.truthy();
    };
    m["timeZone"] = m["time_zone"] = [](pf::DateComponents& c, const pf::Value& v) {
      // A value without a text form and a name that matches no zone both end in the exception
      // below. This is stricter than zone_of, where an unknown name falls back to the default
      // zone.
      const auto name = v.text();
      auto zone = name ? pf::TimeZone::named(*name) : std::nullopt;
      if (!zone) throw std::invalid_argument("No time zone is named " + v.inspect());
      c.time_zone = std::move(zone);
    };
    return m;
  }();
  return setters;
}

}  // namespace

// ---- Text in styles ----------------------------------------------------------------------------

pf::DateFormatterStyle date_formatter_style(const pf::Value& style) {
  int64_t n = -1;
  if (style.is_symbol())
    n = nsdatestyle(style.as_symbol());
  else if (style.is_integer())
    n = style.as_integer();
  else
    throw std::invalid_argument("A date style is a number or a symbol, not " + style.inspect());
  // Checked for numbers and symbols alike, since the cast below would accept any integer. The
  // message shows the style as it was passed in, not the number it led to.
  if (n < 0 || n > 4)
    throw std::invalid_argument("No date style has the number " + style.inspect());
  return static_cast<pf::DateFormatterStyle>(n);
}

std::string string_with_style(const pf::Date& date, pf::DateFormatterStyle date_style,
                              pf::DateFormatterStyle time_style) {
  // The formatter is local, so no lock is needed, and its zone and locale stay at the formatter's
  // own defaults.
  pf::DateFormatter formatter;
  formatter.set_date_style(date_style);
  formatter.set_time_style(time_style);
  return formatter.string_from_date(date);
}

std::string string_with_style(const pf::Date& date, const pf::Value& date_style,
                              const pf::Value& time_style) {
  return string_with_style(date, date_formatter_style(date_style),
                           date_formatter_style(time_style));
}

// ---- Construction ------------------------------------------------------------------------------

namespace NSDate {

Table<pf::Value>& RoridUrovFormats() {
  // initial_formats runs on the first call only. The reference is to the live table, so an entry
  // added or replaced through it is used by the next string_with_roridurov_format.
  static Table<pf::Value> formats = initial_formats();
  return formats;
}

pf::Date now() {
  return pf::Date::now();
}

pf::Date today() {
  return start_of_day(now());
}

pf::Date tomorrow() {
  // The day is shifted first and the time cut off afterwards: from 14:30 on 5 March to 14:30 on 6
  // March, then to the start of 6 March.
  return start_of_day(delta(now(), {{"days", 1}}));
}

pf::Date yesterday() {
  return start_of_day(delta(now(), {{"days", -1}}));
}

std::optional<pf::Date> from_components(const pf::Dictionary& components) {
  // Fields not named in the dictionary keep the state a new DateComponents has.
  pf::DateComponents c;
  const auto& setters = component_setters();
  for (const auto& [name, value] : components) {
    auto it = setters.find(name);
    // An unknown name stops the whole conversion, and the error names it as a setter: "foo" is
    // reported as "foo=".
    if (it == setters.end()) throw pf::NoMethodError(name + "=", "NSDateComponents");
    it->second(c, value);
  }
  return pf::Calendar::gregorian().date_from_components(c);
}

}  // namespace NSDate

// ---- Formats -----------------------------------------------------------------------------------

std::string string_with_format(const pf::Date& date, const pf::Symbol& format,
                               const FormatOptions& options) {
  // Only the zone is taken from the options; unicode and locale have no effect on a named format,
  // whose parts are always written in the POSIX locale.
  return string_with_roridurov_format(date, format, zone_of(options));
}

std::string string_with_format(const pf::Date& date, std::string_view format,
                               const FormatOptions& options) {
  const std::optional<pf::TimeZone> zone = zone_of(options);
  // Returns before the locale is looked at, so a locale given together with unicode is ignored.
  if (options.unicode) return string_with_unicode_format(date, format, zone);
  pf::Locale locale = pf::Locale::current();
  if (options.locale) {
    if (const auto* l = std::get_if<pf::Locale>(&*options.locale))
      locale = *l;
    else
      locale = pf::Locale(std::get<std::string>(*options.locale));
  }
  return string_with_nsdate_format(date, format, zone, locale);
}

std::string string_with_roridurov_format(const pf::Date& date, const pf::Symbol& name,
                                         const std::optional<pf::TimeZone>& zone) {
  const pf::Value* entry = NSDate::RoridUrovFormats().find(name.name);
  // An entry set to nil or false counts as absent, so a format can be switched off without
  // removing its key.
  if (!entry || !entry->truthy())
    throw std::runtime_error("No format found for " + inspect_name(name));
  if (!entry->is_array())
    throw std::invalid_argument("The format " + inspect_name(name) + " is not a list of parts");
  const pf::Array parts = entry->as_array();  // a copy: the table may change meanwhile
  std::string out;
  // Each symbol is formatted separately and the results joined in list order: "ymd" adds "2012",
  // "-", "10", "-", "17". A part that is neither symbol nor text adds nothing.
  for (const pf::Value& part : parts) {
    if (part.is_symbol())
      out += named_part(date, part.as_symbol().name, zone);
    else if (part.is_string())
      out += part.as_string();
  }
  return out;
}

std::string string_with_nsdate_format(const pf::Date& date, std::string_view date_template,
                                      const std::optional<pf::TimeZone>& zone,
                                      const pf::Locale& locale) {
  FormatterCaches& c = caches();
  std::lock_guard lock(c.mutex);
  const std::string key(date_template);
  return format_with(
      c.templates[locale.identifier()][key],
      [&] {
        auto f = std::make_unique<pf::DateFormatter>();
        f->set_date_format(pf::DateFormatter::date_format_from_template(key, locale));
        return f;
      },
      date, zone);
}

// Uses the pattern exactly as written, unlike the template route, where the locale decides order
// and punctuation. "dd.MM.yyyy" gives "17.10.2012".
std::string string_with_unicode_format(const pf::Date& date, std::string_view pattern,
                                       const std::optional<pf::TimeZone>& zone) {
  FormatterCaches& c = caches();
  std::lock_guard lock(c.mutex);
  const std::string key(pattern);
  return format_with(
      c.patterns[key],
      [&] {
        auto f = std::make_unique<pf::DateFormatter>();
        f->set_date_format(key);
        return f;
      },
      date, zone);
}

// ---- Numbers as seconds ------------------------------------------------------------------------

pf::Date nsdate(double seconds_since_1970) {
  return pf::Date(seconds_since_1970);
}
pf::Date before(double seconds, const pf::Date& date) {
  // The sign is simply reversed, so a negative count moves forward: before(-60, date) equals
  // after(60, date).
  return date.adding(-seconds);
}
pf::Date ago(double seconds) {
  // The clock is read on each call, so two calls with the same seconds can give slightly different
  // dates; use before with one stored date when results must agree.
  return before(seconds, pf::Date::now());
}
pf::Date after(double seconds, const pf::Date& date) {
  return date.adding(seconds);
}
pf::Date hence(double seconds) {
  return after(seconds, pf::Date::now());
}

}  // namespace RoridUrov
