#include "libs/roridurov/cocoa/NSDate.h"

#include <stdexcept>

#include "libs/roridurov/osx/Constants.h"

namespace RoridUrov {

pf::DateFormatterStyle date_formatter_style(const pf::Value& style) {
  int64_t n = -1;
  if (style.is_symbol())
    n = nsdatestyle(style.as_symbol());
  else if (style.is_integer())
    n = style.as_integer();
  else
    throw std::invalid_argument("A date style is a number or a symbol, not " + style.inspect());
  if (n < 0 || n > 4)
    throw std::invalid_argument("No date style has the number " + style.inspect());
  return static_cast<pf::DateFormatterStyle>(n);
}

std::string string_with_style(const pf::Date& date, pf::DateFormatterStyle date_style,
                              pf::DateFormatterStyle time_style) {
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

}  // namespace RoridUrov
