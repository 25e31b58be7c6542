/*
 * Turns a value into indented, coloured text by recursion: logger picks a formatter by the value's
 * kind, and the list and record formatters return to logger for their elements through
 * array_hash_logger. Options are passed by const reference and copied to change a setting, so a
 * nested value cannot alter what its siblings are printed with. Colour names stay plain text until
 * Colorizer::paint resolves them, and an unknown name throws there. The console flag affects only
 * what mp answers, not the printed text.
 */
#include "libs/pelizo/Pelizo.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "libs/roridurov/cocoa/Description.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/StandardStreams.h"
#include "platform/foundation/Subprocess.h"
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
  // A name's position is its colour code minus 30, so the order must stay as it is: "yellow" at
  // position 3 gives 33.
  static const char* const kNames[] = {"gray", "red",    "green", "yellow",
                                       "blue", "purple", "cyan",  "white"};
  // The two extra names are rewritten before the search, so "black" is looked up as "grayish" and
  // ends as weight 0, code 30.
  if (name == "black") name = "grayish";
  if (name == "pale") name = "whiteish";
  for (int p = 0; p < 8; ++p) {
    const std::string_view base(kNames[p]);
    if (name == base) {
      out = {'1', 30 + p};
      return true;
    }
    // The length is compared first, so the substr calls stay within the name. "greenish" has 5 + 3
    // characters and gives weight 0, code 32.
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
  // No forced colour is written as nil, which from() reads back as the empty name.
  out.set("force_color", force_color.empty() ? pf::Value() : pf::Value::symbol(force_color));
  out.set("ivar", pf::Value(ivar));
  for (const auto& [key, value] : others)
    out.set(key, value);
  return out;
}

Options Options::from(const pf::Dictionary& record) {
  Options out;
  for (const auto& [key, value] : record) {
    // A level that is no integer fails this test and lands in `others`, leaving the level at its
    // default of 1.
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
  // 11 characters is what the two sequences add: 7 before the text, as in ESC "[1;31m", and 4
  // after it.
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

// Lower-cases the class name to match the table's keys: a date gives "Time", then "time", then
// "greenish". "NSData" becomes "nsdata", which has no row, so it is shown in white.
std::string decide_color(const pf::Value& value) {
  std::string key = class_name_of(value);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return color_of_key(key);
}

std::string specific_color(std::string color, const Options& options) {
  return options.force_color.empty() ? std::move(color) : options.force_color;
}

// A forced colour skips the type lookup but not the name check: paint still throws for a name it
// does not know.
std::string colorize(const pf::Value& value, std::string_view force_color) {
  const std::string color = force_color.empty() ? decide_color(value) : std::string(force_color);
  return Colorizer::paint(color, RoridUrov::inspect_text(value));
}

std::string hash_rocket(std::string_view force_color) {
  return Colorizer::paint(force_color.empty() ? color_of_key("hash") : force_color, " => ");
}

std::string indent_by(int64_t indent_level) {
  // Without this check a negative level would become a huge length below. The container formatters
  // call this with their level minus 1, so a non-empty list or record needs a level of at least 1.
  if (indent_level < 0)
    throw std::invalid_argument("negative indentation level " + std::to_string(indent_level));
  return std::string(static_cast<size_t>(indent_level) * 2, ' ');
}

std::string align(const std::string& key, size_t width, int64_t indent_level) {
  std::string out = indent_by(indent_level) + key;
  // The key is measured without its indentation, so `width` counts from where the key starts: a
  // key of 6 characters and a width of 10 give 4 blanks.
  const size_t length = pf::text::character_count(key);
  if (length < width) out.append(width - length, ' ');
  // The pair is tested before the single characters, so that "\r\n" goes as one break instead of
  // leaving its "\r" behind.
  if (out.ends_with("\r\n"))
    out.resize(out.size() - 2);
  else if (out.ends_with('\n') || out.ends_with('\r'))
    out.pop_back();
  return out;
}

// --- entry

namespace {
// Atomic, so that one thread may set the flag while another prints.
std::atomic<bool> g_console{false};
}  // namespace

bool is_console() {
  return g_console.load();
}

void set_console(bool running) {
  g_console.store(running);
}

pf::Value mp(const pf::Value& value, const Options& options) {
  // The whole text is made before a stream is touched, so an exception from a formatter leaves no
  // partial output.
  const std::string text = logger(value, options);
  (pf::BuildMode::is("test") ? pf::standard_error() : pf::standard_output()).puts(text);
  return is_console() ? pf::Value() : value;
}

// --- folders and the printer module

pf::ClassInfo& Dir::object_class() const {
  return pf::ClassRegistry::define("Dir", &pf::ClassRegistry::object_class());
}

std::string Dir::description() const {
  return "#<Dir:" + path_ + ">";
}

// Each of these members forwards to the free function of the same name. The Pelizo:: qualifier is
// needed: without it the call would find the member itself and recurse without end.
std::string Module::colorize(const pf::Value& value, std::string_view force_color) const {
  return Pelizo::colorize(value, force_color);
}
std::string Module::logger(const pf::Value& value, const Options& options) const {
  return Pelizo::logger(value, options);
}
std::string Module::l_hash(const pf::Dictionary& hash, const Options& options) const {
  return Pelizo::l_hash(hash, options);
}
std::string Module::l_array(const pf::Array& array, const Options& options) const {
  return Pelizo::l_array(array, options);
}
std::string Module::hash_rocket(std::string_view force_color) const {
  return Pelizo::hash_rocket(force_color);
}
std::string Module::indent_by(int64_t indent_level) const {
  return Pelizo::indent_by(indent_level);
}
std::string Module::align(const std::string& key, size_t width, int64_t indent_level) const {
  return Pelizo::align(key, width, indent_level);
}

const Module& module() {
  static const Module m;
  return m;
}

std::string shellescape(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, a double-quoted ' is
    // added and a new quote is opened: it's becomes 'it'"'"'s'. An empty text becomes ''.
    if (c == '\'')
      out += "'\"'\"'";
    else
      out += c;
  }
  return out + "'";
}

// --- formatters

std::string logger(const pf::Value& value, const Options& options) {
  if (value.is_nil()) return colorize(value, options.force_color);
  if (value.is_symbol()) return l_symbol(value, options);
  if (value.is_array()) return l_array(value.as_array(), options);
  // A folder is an object too, so it must be caught before l_custom, which would print it without
  // its listing.
  if (const auto dir = value.object_as<Dir>()) return l_dir(*dir, options);
  if (value.is_dictionary()) return l_hash(value.as_dictionary(), options);
  return l_custom(value, options);
}

std::string l_array(const pf::Array& array, const Options& options) {
  // The empty list is answered uncoloured and before the level is used, so it prints at any level.
  if (array.empty()) return "[]";
  const std::string indent = indent_by(options.indent_level);
  std::string out = "[\n";
  bool first = true;
  for (const auto& element : array) {
    if (!first) out += ",\n";
    first = false;
    out += indent + array_hash_logger(element, options);
  }
  // The closing bracket belongs to the enclosing level. At level 1, [1, 2] gives "[", two lines
  // indented by two blanks, and "]" with no indentation.
  return out + "\n" + indent_by(options.indent_level - 1) + "]";
}

std::string l_hash(const pf::Dictionary& hash, const Options& options) {
  if (hash.empty()) return "{}";
  // Every key is printed before any line is made, so that the width is known.
  std::vector<std::pair<std::string, const pf::Value*>> keys;
  size_t width = 0;
  for (const auto& [key, value] : hash) {
    // The pointers lead into the caller's record, which must stay unchanged until the lines are
    // made. Keys are printed as strings, hence quoted and coloured.
    keys.emplace_back(logger(pf::Value(key), options), &value);
    width = std::max(width, pf::text::character_count(keys.back().first));
  }
  // Even the longest key is followed by padding as wide as the indentation. At level 1, printed
  // keys of 17 and 22 characters give a width of 24, so they get 7 and 2 blanks.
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
  // Only lists and records go one level deeper. An object inside a list keeps the list's level,
  // and its hook receives that level in the options.
  if (is_container(value))
    return logger(value, options.with_indent_level(options.indent_level + 1));
  return logger(value, options);
}

std::string l_symbol(const pf::Value& symbol, const Options& options) {
  return colorize(symbol, options.force_color);
}

std::string l_custom(const pf::Value& value, const Options& options) {
  const auto object = value.object_as<pf::Object>();
  if (!object) return colorize(value, options.force_color);
  // A C++ hook wins over a "pelizo" operation in the class table, which in turn wins over the
  // instance variables.
  if (auto* hook = dynamic_cast<PrintHook*>(object.get())) {
    switch (hook->pelizo_form()) {
      case PrintHook::Form::Module:
        return hook->pelizo(module());
      case PrintHook::Form::ModuleAndOptions:
        return hook->pelizo(module(), options);
      case PrintHook::Form::NoArguments:
        // The answer goes through colorize, not logger, so a list answered here is shown as
        // inspection text instead of being laid out over several lines.
        return colorize(hook->pelizo(), options.force_color);
    }
  }
  if (object->responds_to("pelizo")) {
    // The options travel as a record, so the operation can rebuild them with Options::from and
    // print nested values at the right level.
    const pf::Value text = object->send("pelizo", {pf::Value(options.record())});
    return text.is_string() ? text.as_string() : text.to_s();
  }
  if (!object->instance_variables().empty()) return l_instance_variables(value, options);
  return colorize(value, options.force_color);
}

std::string l_dir(const Dir& dir, const Options& options) {
  // An argument list, never a shell: a path that begins with "-" or holds quotes is a path.
  const std::string listing = pf::Subprocess::capture_output({"ls", "-alF", "--", dir.path()});
  std::string text = dir.description();
  // Drops the listing's last character, the line break that ls ends with. An empty listing adds
  // nothing, not even a break.
  if (!listing.empty()) text += "\n" + listing.substr(0, listing.size() - 1);
  return colorize(pf::Value(text), options.force_color);
}

std::string class_address(const pf::Object& object, std::string_view force_color) {
  static const char kHex[] = "0123456789abcdef";
  auto address = reinterpret_cast<uintptr_t>(&object);
  std::string hex;
  // Takes the lowest four bits first and inserts each digit at the front. The address 0xabcd gives
  // "abcd", filled to "0000abcd" below; more than 8 digits are kept whole.
  do {
    hex.insert(hex.begin(), kHex[address & 0xf]);
    address >>= 4;
  } while (address != 0);
  if (hex.size() < 8) hex.insert(0, 8 - hex.size(), '0');
  const std::string header = "#<" + object.object_class().name() + ":0x" + hex + ">";
  return Colorizer::paint(force_color.empty() ? color_of_key("class") : force_color, header);
}

std::string l_instance_variables(const pf::Value& value, const Options& options) {
  const auto object = value.object_as<pf::Object>();
  std::vector<std::string> names;
  if (object)
    for (auto& name : object->instance_variables())
      if (name.starts_with('@')) names.push_back(std::move(name));
  // Tested after the filter: an object whose variables all lack the leading '@' is shown as
  // inspection text too.
  if (!options.ivar || names.empty()) return colorize(value, options.force_color);

  const int64_t level = options.indent_level;
  // Every name is printed before any value is read.
  std::vector<std::pair<std::string, std::string>> printed;
  size_t width = 0;
  for (const auto& name : names) {
    const std::string color =
        color_of_key(object->responds_to(std::string_view(name).substr(1)) ? "method" : "ivar");
    Options for_name = options;
    for_name.force_color = specific_color(color, options);
    printed.emplace_back(logger(pf::Value::symbol(name), for_name), name);
    width = std::max(width, pf::text::character_count(printed.back().first));
  }
  width += indent_by(level).size();

  Options for_value = options;
  // Stops the expansion after one level. The flag is carried into nested lists and records as
  // well, so two objects that refer to each other do not recurse through this function.
  for_value.ivar = false;
  for_value.force_color = specific_color("pale", options);
  std::string out = class_address(*object, options.force_color);
  for (const auto& [text, name] : printed)
    out += "\n" + align(text, width, level) + hash_rocket(options.force_color) +
           logger(object->instance_variable_get(name), for_value);
  return out + "\n" + indent_by(level - 1);
}

}  // namespace Pelizo
