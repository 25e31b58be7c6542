#pragma once
// String inflections and conversions: naming styles, URL escapes, encoded bytes and colours.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Color.h"
#include "platform/foundation/Value.h"

namespace Kamuvet::String {

namespace pf = platform::foundation;

// Upper camel case by default; `first_letter` false, nil or the symbol `lower` gives lower camel
// case. "foo/bar_baz" gives "Foo::BarBaz".
std::string camelize(std::string_view s, const pf::Value& first_letter = pf::Value(true));
// Lower snake case: "HTMLFilter" gives "html_filter", "Foo::BarBaz" gives "foo/bar_baz".
std::string underscore(std::string_view s);

// Percent escapes. The encoding is a number of either encoding space (nil: UTF-8). Without the
// legacy switch every character but ASCII letters, digits and "-._~" is escaped; with it only
// what a legal URL needs. Nothing when a character cannot be represented in the encoding.
std::optional<std::string> to_url_encoded(std::string_view s, const pf::Value& encoding = {},
                                          const pf::Value& legacy = pf::Value(false));
// Replaces every escape; nothing when the escaped bytes are not valid text in the encoding.
std::optional<std::string> to_url_decoded(std::string_view s, const pf::Value& encoding = {},
                                          const pf::Value& legacy = pf::Value(false));
// The text's bytes in the encoding (default UTF-8); nothing when it cannot be represented or the
// encoding is nil or unknown.
std::optional<pf::Data> to_encoded_data(std::string_view s,
                                        const pf::Value& encoding = pf::Value(4));

// A colour from a colour name ("red", "light_gray": the system colour of that name) or from hex
// digits with or without "#" (three digits, each doubled; six as red, green, blue; eight as
// alpha, red, green, blue). Characters that are not hex digits are skipped. Throws
// std::invalid_argument ("ArgumentError") when what is left after removing every "#" is not 3, 6
// or 8 characters long, or does not give 3 or 4 values.
pf::Color to_color(std::string_view s);

}  // namespace Kamuvet::String
