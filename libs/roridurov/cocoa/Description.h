#pragma once
// One-line descriptions of platform values for logs and the console, and the text forms they are
// built from. A URL's description is exactly its absolute string: the note model names its
// rendered-cache files after that text, so nothing may ever be added to it.
//
//   RoridUrov::to_s(url)            "file:///tmp/a%20b.md"
//   RoridUrov::inspect(url)         "#<NSURL:0x55d0c1a2b3c0, URL=\"file:///tmp/a%20b.md\">"
//   RoridUrov::to_s(color)          "NSColor.blackColor", ":orange.nscolor",
//   "'#123456'.nscolor(0.25)" RoridUrov::inspect_text(value)  "{\"a\"=>[1, 2.5, :sym, nil]}"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// ---- Text forms ----
// The object's address in lower-case hexadecimal, without prefix or leading zeros.
std::string identity_text(const void* object);
std::string integer_text(int64_t value);
// "%#.15g", or "%#.14e" when that would end without a digit, with trailing zeros removed but one
// digit kept after the point: 1.0, 0.5, -0.0, 0.333333333333333, 1.0e-05, 1.0e+14, Infinity, NaN.
std::string number_text(double value);
// nil, true, false, numbers, quoted and escaped texts, :symbols, [lists], {"key"=>value}
// records; any other object reads as its description.
std::string inspect_text(const pf::Value& value);
// Descriptions that a library with more classes supplies (views, layers): a hook answers the text
// for the objects it knows and nothing for the others. Added once, at registration.
using DescriptionHook = std::function<std::optional<std::string>(const pf::Object&)>;
void add_description_hook(DescriptionHook hook);
// "#<" class ":0x" identity ">": what an object without a description of its own reads as.
std::string default_description(std::string_view class_name, const void* object);

// ---- Descriptions ----
// The absolute string, unchanged.
std::string to_s(const pf::Url& url);
// "#<NSURL:0x…, URL=" and the absolute string quoted, ">".
std::string inspect(const pf::Url& url, std::string_view class_name = "NSURL");
// The notification's name, unchanged.
std::string to_s(const pf::Notification& notification);
// "#<NSNotification:0x…, name=…, object=…, userInfo=…>".
std::string inspect(const pf::Notification& notification,
                    std::string_view class_name = "NSConcreteNotification");
// "NSColor.<system name>[.colorWithAlphaComponent(<alpha>)]", else ":<css name>.nscolor[(alpha)]",
// else "'#rrggbb'.nscolor[(alpha)]", else the default description (a pattern colour). The alpha
// part appears below full opacity.
std::string to_s(const pf::Color& color);
// "#<NSError:0x…, description=…, code=…, domain=…, userInfo=…>".
std::string error_description(std::string_view class_name, const void* object,
                              const std::string& localized_description, int64_t code,
                              const std::string& domain, const pf::Value& user_info);
// "<NSIndexPath [0, 3]>".
std::string index_path_description(const std::vector<int64_t>& indexes);
// "NSSet(2){\"a\", \"b\"}" with the members in the order given.
std::string set_description(const std::vector<pf::Value>& members);

}  // namespace RoridUrov
