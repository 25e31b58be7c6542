/*
 * Writes values, objects, colours, errors and collections as console text. inspect_text starts one
 * output string and inspect_into appends to it, recursing through arrays and dictionaries; objects
 * try the special forms first, then the registered hooks, then their own text. The other
 * descriptions are assembled from the same pieces, so quoting and number form agree everywhere.
 * The only shared state is the hook list, guarded by a mutex.
 */
#include "libs/roridurov/cocoa/Description.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "libs/roridurov/osx/Color.h"
#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Sets.h"

namespace RoridUrov {

namespace {
// Guards the list returned by hooks(); take it before touching that list.
std::mutex g_hooks_mutex;
std::vector<DescriptionHook>& hooks() {
  static std::vector<DescriptionHook> list;
  return list;
}
// The list is copied under the lock and the hooks run outside it. A hook may therefore inspect
// other values or add a hook itself, which would deadlock on this non-recursive mutex otherwise.
// Hooks are asked in the order they were added, and the first text wins.
std::optional<std::string> hooked_description(const pf::Object& object) {
  std::vector<DescriptionHook> list;
  {
    std::lock_guard lock(g_hooks_mutex);
    list = hooks();
  }
  for (const auto& hook : list)
    if (auto text = hook(object)) return text;
  return std::nullopt;
}
}  // namespace

void add_description_hook(DescriptionHook hook) {
  std::lock_guard lock(g_hooks_mutex);
  hooks().push_back(std::move(hook));
}

// Bare lowercase hex digits; the callers put the "0x" in front.
std::string identity_text(const void* object) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
  return buffer;
}

std::string integer_text(int64_t value) {
  return std::to_string(value);
}

std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // The # flag keeps the decimal point and trailing zeros, so 10 becomes "10.0000000000000". The
  // code below can then count on a point being there and trims it to "10.0".
  std::snprintf(buffer, sizeof buffer, "%#.15g", value);
  std::string text = buffer;
  size_t exponent = text.find('e');
  // Position of the last character before the exponent, or of the last one overall. It is the
  // point itself when all 15 digits stand before it, as in "123456789012345.".
  const size_t before = (exponent == std::string::npos ? text.size() : exponent) - 1;
  if (!std::isdigit(static_cast<unsigned char>(text[before]))) {
    // Fourteen decimals after one leading digit keep the same 15 significant digits, now with
    // digits after the point: "1.23456789012345e+14".
    std::snprintf(buffer, sizeof buffer, "%#.14e", value);
    text = buffer;
    exponent = text.find('e');
  }
  const size_t end = exponent == std::string::npos ? text.size() : exponent;
  size_t keep = end;
  const size_t point = text.find('.');
  // Stops with one digit left after the point, so a whole number still reads as a float.
  while (keep > point + 2 && text[keep - 1] == '0')
    --keep;
  // Puts the exponent back after the trimmed digits: "1.00000000000000e+20" becomes "1.0e+20".
  return text.substr(0, keep) + text.substr(end);
}

namespace {

// Each continue moves the loop on to the next byte; only bytes without a short escape leave the
// switch and reach the range checks below.
void inspect_string(std::string_view s, std::string& out) {
  static const char hex[] = "0123456789ABCDEF";
  out += '"';
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\v':
        out += "\\v";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case 0x1b:
        out += "\\e";
        continue;
      case '#':
        // "#{", "#$" and "#@" would read as interpolation where the text is pasted back.
        if (i + 1 < s.size() && (s[i + 1] == '{' || s[i + 1] == '$' || s[i + 1] == '@'))
          out += '\\';
        out += '#';
        continue;
      default:
        break;
    }
    // The remaining ASCII control characters get two hex digits, for example \x00 or \x7F.
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // A whole UTF-8 sequence stays as it is when it encodes a printable character; the control
    // characters of Latin-1 and malformed bytes are written byte by byte.
    size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    // The length check comes first, so a sequence cut off at the end of the text is never read
    // past it.
    bool valid = length > 0 && i + length <= s.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, so the lead byte and an upper limit on the
    // second byte identify them.
    const bool c1_control =
        valid && length == 2 && c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0;
    if (valid && !c1_control) {
      out.append(s.substr(i, length));
      // One less than the length, because the loop's own increment adds the last byte.
      i += length - 1;
      continue;
    }
    // Only a control character is still valid at this point, and both its bytes are written, as in
    // "\xC2\x85". For a malformed sequence just the lead byte is written, and reading resumes at
    // the very next byte, which may begin good text.
    const size_t bytes = valid ? length : 1;
    for (size_t k = 0; k < bytes; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    i += bytes - 1;
  }
  out += '"';
}

// Appends to out instead of returning text, so nested collections build a single string.
// Dictionary keys go through the same quoting as string values.
void inspect_into(const pf::Value& v, std::string& out) {
  using K = pf::Value::Kind;
  switch (v.kind()) {
    case K::Nil:
      out += "nil";
      return;
    case K::Boolean:
      out += v.as_bool() ? "true" : "false";
      return;
    case K::Integer:
      out += integer_text(v.as_integer());
      return;
    case K::Float:
      out += number_text(v.as_float());
      return;
    case K::String:
      inspect_string(v.as_string(), out);
      return;
    case K::Symbol:
      out += ':';
      out += v.as_symbol().name;
      return;
    case K::Array: {
      out += '[';
      bool first = true;
      for (const auto& e : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        inspect_into(e, out);
      }
      out += ']';
      return;
    }
    case K::Dictionary: {
      out += '{';
      bool first = true;
      for (const auto& [key, e] : v.as_dictionary()) {
        if (!first) out += ", ";
        first = false;
        inspect_string(key, out);
        out += "=>";
        inspect_into(e, out);
      }
      out += '}';
      return;
    }
    default:
      // Dates, data and objects read as their own descriptions; a colour as the one above.
      if (auto color = v.object_as<pf::ColorObject>()) {
        out += to_s(color->color());
        return;
      }
      // Index paths and sets read as their console descriptions, not the platform's own.
      if (auto path = v.object_as<pf::IndexPath>()) {
        std::vector<int64_t> indexes;
        for (uint64_t i : path->indexes())
          indexes.push_back(static_cast<int64_t>(i));
        out += index_path_description(indexes);
        return;
      }
      if (auto set = v.object_as<pf::Set>()) {
        out += set_description(std::vector<pf::Value>(set->begin(), set->end()));
        return;
      }
      // Hooks come after colours, index paths and sets, so they cannot change how those three
      // read. A value without an object, or one that no hook describes, falls through to its own
      // text.
      if (auto object = v.object_as<pf::Object>()) {
        if (auto text = hooked_description(*object)) {
          out += *text;
          return;
        }
      }
      out += v.to_s();
      return;
  }
}

}  // namespace

std::string inspect_text(const pf::Value& value) {
  std::string out;
  inspect_into(value, out);
  return out;
}

std::string default_description(std::string_view class_name, const void* object) {
  return "#<" + std::string(class_name) + ":0x" + identity_text(object) + ">";
}

std::string to_s(const pf::Url& url) {
  return url.absolute_string();
}

// The number is the address of the object passed in, so two equal copies of a URL read
// differently.
std::string inspect(const pf::Url& url, std::string_view class_name) {
  return "#<" + std::string(class_name) + ":0x" + identity_text(&url) +
         ", URL=" + inspect_text(pf::Value(url.absolute_string())) + ">";
}

std::string to_s(const pf::Notification& notification) {
  return notification.name;
}

std::string inspect(const pf::Notification& notification, std::string_view class_name) {
  return "#<" + std::string(class_name) + ":0x" + identity_text(&notification) +
         ", name=" + inspect_text(pf::Value(notification.name)) +
         ", object=" + inspect_text(notification.object) +
         ", userInfo=" + inspect_text(notification.user_info) + ">";
}

std::string to_s(const pf::Color& color) {
  // The alpha part appears only below 1; an opaque colour reads as its bare name or hex form.
  const double alpha = color.alpha_component();
  const std::string alpha_part = alpha < 1 ? "(" + number_text(alpha) + ")" : std::string();
  // The most specific form wins: system name, then CSS name, then hex digits. With alpha 0.5 the
  // CSS form ends in ".nscolor(0.5)", while the system form needs the longer
  // ".colorWithAlphaComponent(0.5)".
  if (auto name = system_name(color)) {
    return "NSColor." + *name +
           (alpha_part.empty() ? std::string() : ".colorWithAlphaComponent" + alpha_part);
  }
  if (auto name = css_name(color)) return ":" + *name + ".nscolor" + alpha_part;
  // A named or pattern colour that neither lookup recognised skips the hex form and is described
  // by its address.
  if (!color.is_named() && !color.is_pattern()) return "'" + hex(color) + "'.nscolor" + alpha_part;
  return default_description("NSColor", &color);
}

// Description and domain are boxed as values so that they come out quoted and escaped, like the
// strings inside userInfo.
std::string error_description(std::string_view class_name, const void* object,
                              const std::string& localized_description, int64_t code,
                              const std::string& domain, const pf::Value& user_info) {
  return "#<" + std::string(class_name) + ":0x" + identity_text(object) +
         ", description=" + inspect_text(pf::Value(localized_description)) +
         ", code=" + integer_text(code) + ", domain=" + inspect_text(pf::Value(domain)) +
         ", userInfo=" + inspect_text(user_info) + ">";
}

// Boxing the indexes as an array borrows the list format: 1 and 2 give "<NSIndexPath [1, 2]>".
std::string index_path_description(const std::vector<int64_t>& indexes) {
  pf::Array list;
  for (int64_t i : indexes)
    list.emplace_back(i);
  return "<NSIndexPath " + inspect_text(pf::Value(list)) + ">";
}

// Members appear in the order given, each in its inspected form: the integer 1 and the text a give
// NSSet(2){1, "a"}, and no members give "NSSet(0){}".
std::string set_description(const std::vector<pf::Value>& members) {
  std::string out = "NSSet(" + integer_text(static_cast<int64_t>(members.size())) + "){";
  bool first = true;
  for (const auto& m : members) {
    if (!first) out += ", ";
    first = false;
    out += inspect_text(m);
  }
  return out + "}";
}

}  // namespace RoridUrov
