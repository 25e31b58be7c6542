#pragma once
// XML property lists: the text form of dictionaries, arrays, strings, integers, reals, booleans,
// dates and data, written and read by our own code over `Value`.
//
// Written: an XML declaration, then <plist version="1.0"> holding one value, tab-indented; dates
// in UTC to the second ("2026-01-31T12:00:00Z"), data as base64, reals in their shortest exact
// form ("nan", "+infinity", "-infinity" for the special values). A symbol is written as its name.
// Read: any XML property list of that form (a document type declaration is allowed and ignored);
// anything else — another property-list format, XML that is not a property list, a truncated
// document, a value of an unknown kind, nesting deeper than 512 levels — reads as nothing.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::foundation::property_list {

// The XML text of a value, or nothing when the value holds what a property list cannot: nil, an
// object reference, or text that is not valid UTF-8 or holds a character XML cannot carry (a
// control character other than tab, line feed and carriage return).
std::optional<std::string> to_xml(const Value& value);

// The value of an XML property list, or nothing when the bytes are not one.
std::optional<Value> from_xml(std::string_view bytes);

}  // namespace platform::foundation::property_list
