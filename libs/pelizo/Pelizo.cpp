#include "libs/pelizo/Pelizo.h"

#include <algorithm>
#include <stdexcept>

#include "libs/roridurov/cocoa/Description.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TextRanges.h"

namespace Pelizo {

namespace {

constexpr char kEsc = '\x1b';

struct Paint {
  char weight;
  int code;
};

// The colour operations by name: the eight bold colours, the eight normal ones, two more names.
bool find_paint(std::string_view name, Paint& out) {
  static const char* const kNames[] = {"gray", "red",    "green", "yellow",
                                       "blue", "purple", "cyan",  "white"};
  if (name == "black") name = "grayish";
  if (name == "pale") name = "whiteish";
  for (int p = 0; p < 8; ++p) {
    const std::string_view base(kNames[p]);
    if (name == base) {
      out = {'1', 30 + p};
      return true;
    }
    if (name.size() == base.size() + 3 && name.substr(0, base.size()) == base &&
        name.substr(base.size()) == "ish") {
      out = {'0', 30 + p};
      return true;
    }
  }
  return false;
}

bool is_container(const pf::Value& v) {
  return v.is_array() || v.is_dictionary();
}

}  // namespace

// --- options

pf::Dictionary Options::record() const {
  pf::Dictionary out;
  out.set("indent_level", pf::Value(indent_level));
  out.set("force_color", force_color.empty() ? pf::Value() : pf::Value::symbol(force_color));
  out.set("ivar", pf::Value(ivar));
  for (const auto& [key, value] : others)
    out.set(key, value);
  return out;
}

Options Options::from(const pf::Dictionary& record) {
  Options out;
  for (const auto& [key, value] : record) {
    if (key == "indent_level" && value.is_integer())
      out.indent_level = value.as_integer();
    else if (key == "force_color")
      out.force_color = value.truthy() ? value.text().value_or("") : "";
    else if (key == "ivar")
      out.ivar = value.truthy();
    else
      out.others.set(key, value);
  }
  return out;
}

Options Options::with_indent_level(int64_t level) const {
  Options out = *this;
  out.indent_level = level;
  return out;
}

// --- colours

namespace Colorizer {

std::string paint(std::string_view color, std::string_view text) {
  Paint p{};
  if (!find_paint(color, p)) throw pf::NoMethodError(color, "Pelizo::Colorizer");
  std::string out;
  out.reserve(text.size() + 11);
  out += kEsc;
  out += '[';
  out += p.weight;
  out += ';';
  out += std::to_string(p.code);
  out += 'm';
  out += text;
  out += kEsc;
  out += "[0m";
  return out;
}

bool is_color(std::string_view color) {
  Paint p{};
  return find_paint(color, p);
}

}  // namespace Colorizer

std::vector<std::pair<std::string, std::string>> colors() {
  return {{"args", "pale"},        {"array", "white"},      {"bigdecimal", "blue"},
          {"class", "yellow"},     {"date", "greenish"},    {"falseclass", "red"},
          {"fixnum", "blue"},      {"float", "blue"},       {"hash", "pale"},
          {"keyword", "cyan"},     {"method", "purpleish"}, {"nilclass", "red"},
          {"rational", "blue"},    {"string", "yellowish"}, {"struct", "pale"},
          {"symbol", "cyanish"},   {"time", "greenish"},    {"trueclass", "green"},
          {"variable", "cyanish"}, {"dir", "white"},        {"ivar", "cyanish"}};
}

std::string class_name_of(const pf::Value& value) {
  using K = pf::Value::Kind;
  switch (value.kind()) {
    case K::Nil:
      return "NilClass";
    case K::Boolean:
      return value.as_bool() ? "TrueClass" : "FalseClass";
    case K::Integer:
      return "Fixnum";
    case K::Float:
      return "Float";
    case K::String:
      return "String";
    case K::Symbol:
      return "Symbol";
    case K::Array:
      return "Array";
    case K::Dictionary:
      return "Hash";
    case K::Date:
      return "Time";
    case K::Data:
      return "NSData";
    case K::Object:
      return value.as_object()->object_class().name();
  }
  return "Object";
}

namespace {
std::string color_of_key(std::string_view key) {
  for (const auto& [k, color] : colors())
    if (k == key) return color;
  return "white";
}
}  // namespace

std::string decide_color(const pf::Value& value) {
  std::string key = class_name_of(value);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return color_of_key(key);
}

std::string specific_color(std::string color, const Options& options) {
  return options.force_color.empty() ? std::move(color) : options.force_color;
}

std::string colorize(const pf::Value& value, std::string_view force_color) {
  const std::string color = force_color.empty() ? decide_color(value) : std::string(force_color);
  return Colorizer::paint(color, RoridUrov::inspect_text(value));
}

std::string hash_rocket(std::string_view force_color) {
  return Colorizer::paint(force_color.empty() ? color_of_key("hash") : force_color, " => ");
}

std::string indent_by(int64_t indent_level) {
  if (indent_level < 0)
    throw std::invalid_argument("negative indentation level " + std::to_string(indent_level));
  return std::string(static_cast<size_t>(indent_level) * 2, ' ');
}

std::string align(const std::string& key, size_t width, int64_t indent_level) {
  std::string out = indent_by(indent_level) + key;
  const size_t length = pf::text::character_count(key);
  if (length < width) out.append(width - length, ' ');
  if (out.ends_with("\r\n"))
    out.resize(out.size() - 2);
  else if (out.ends_with('\n') || out.ends_with('\r'))
    out.pop_back();
  return out;
}

// --- formatters

std::string logger(const pf::Value& value, const Options& options) {
  if (value.is_nil()) return colorize(value, options.force_color);
  if (value.is_symbol()) return l_symbol(value, options);
  if (value.is_array()) return l_array(value.as_array(), options);
  if (value.is_dictionary()) return l_hash(value.as_dictionary(), options);
  return l_custom(value, options);
}

std::string l_array(const pf::Array& array, const Options& options) {
  if (array.empty()) return "[]";
  const std::string indent = indent_by(options.indent_level);
  std::string out = "[\n";
  bool first = true;
  for (const auto& element : array) {
    if (!first) out += ",\n";
    first = false;
    out += indent + array_hash_logger(element, options);
  }
  return out + "\n" + indent_by(options.indent_level - 1) + "]";
}

std::string l_hash(const pf::Dictionary& hash, const Options& options) {
  if (hash.empty()) return "{}";
  // Every key is printed before any line is made, so that the width is known.
  std::vector<std::pair<std::string, const pf::Value*>> keys;
  size_t width = 0;
  for (const auto& [key, value] : hash) {
    keys.emplace_back(logger(pf::Value(key), options), &value);
    width = std::max(width, pf::text::character_count(keys.back().first));
  }
  width += indent_by(options.indent_level).size();
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : keys) {
    if (!first) out += ",\n";
    first = false;
    out += align(key, width, options.indent_level) + hash_rocket(options.force_color) +
           array_hash_logger(*value, options);
  }
  return out + "\n" + indent_by(options.indent_level - 1) + "}";
}

std::string array_hash_logger(const pf::Value& value, const Options& options) {
  if (is_container(value))
    return logger(value, options.with_indent_level(options.indent_level + 1));
  return logger(value, options);
}

std::string l_symbol(const pf::Value& symbol, const Options& options) {
  return colorize(symbol, options.force_color);
}

std::string l_custom(const pf::Value& value, const Options& options) {
  if (const auto object = value.object_as<pf::Object>(); object && object->responds_to("pelizo")) {
    const pf::Value text = object->send("pelizo", {pf::Value(options.record())});
    return text.is_string() ? text.as_string() : text.to_s();
  }
  return colorize(value, options.force_color);
}

}  // namespace Pelizo
