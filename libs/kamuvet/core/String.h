#pragma once
// String inflections and conversions: naming styles, URL escapes and encoded bytes.

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace Kamuvet::String
