#pragma once
// Date text in the styles of the user's locale, written in the default time zone by a new
// formatter on every call (nothing is shared between calls or threads).
//
//   RoridUrov::string_with_style(pf::Date::now(), pf::DateFormatterStyle::Medium,
//                                pf::DateFormatterStyle::Medium);   // "Sep 27, 2012, 11:29:12 AM"

#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// The date in the given styles; the defaults are the medium date and no time.
std::string string_with_style(const pf::Date& date,
                              pf::DateFormatterStyle date_style = pf::DateFormatterStyle::Medium,
                              pf::DateFormatterStyle time_style = pf::DateFormatterStyle::None);
// Styles given as the platform's numbers (0 to 4) or as symbols (`medium`, `none`, …).
std::string string_with_style(const pf::Date& date, const pf::Value& date_style,
                              const pf::Value& time_style = pf::Value(0));

// A style given as a number or a symbol. std::invalid_argument for a number outside the styles
// or a value of another kind; RoridUrovNotFoundException for an unknown symbol.
pf::DateFormatterStyle date_formatter_style(const pf::Value& style);

}  // namespace RoridUrov
