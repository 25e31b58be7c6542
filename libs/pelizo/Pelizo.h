#pragma once
// The console pretty-printer's core: the colour operations, the colour table, colouring of one
// value's inspection text, key alignment, and the formatters of lists and records. A value is
// printed as indented text coloured with terminal escape sequences (written whatever the stream
// is); nested lists and records are printed one level deeper.
//
//   Pelizo::l_hash({{"name", "Ideas"}, {"row_order", 2}}, {})
//   {
//     "name"       => "Ideas",
//     "row_order"  => 2
//   }                                  (keys, separators and values in their colours)
//
// An object takes over its own printing by answering the named operation "pelizo" in its class
// table: the printer sends it with one argument, the print options as a record (Options::record),
// and prints the text it answers unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace Pelizo {

namespace pf = platform::foundation;

inline constexpr const char* VERSION = "1.2.0";

// The print options. An empty colour name is no forced colour.
struct Options {
  int64_t indent_level = 1;  // the nesting depth of the value printed
  std::string force_color;   // when set, every coloured piece takes this colour
  bool ivar = true;
  pf::Dictionary others;  // keys of the caller's own, carried along and never read

  // As a keyed record ("indent_level", "force_color" (a symbol, or nil), "ivar", then the
  // others), and back: missing keys take their defaults, nil and false are no forced colour.
  pf::Dictionary record() const;
  static Options from(const pf::Dictionary& record);
  Options with_indent_level(int64_t level) const;
};

// The terminal colours: ESC "[" weight ";" code "m", the text, ESC "[0m". "gray", "red",
// "green", "yellow", "blue", "purple", "cyan", "white" are bold (weight 1) with the codes 30 to
// 37; the same names followed by "ish" are normal (weight 0); "black" is "grayish" and "pale"
// "whiteish".
namespace Colorizer {
// The text in the named colour; pf::NoMethodError for a name that is no colour.
std::string paint(std::string_view color, std::string_view text);
bool is_color(std::string_view color);
}  // namespace Colorizer

// The colour table: type keys (lower-case class names, and "class", "method", "ivar", "hash")
// to colour names, 21 rows in their fixed order; a new table on every call.
std::vector<std::pair<std::string, std::string>> colors();
// The class name the printer sees for a value: NilClass, TrueClass, FalseClass, Fixnum, Float,
// String, Symbol, Array, Hash, Time (dates), NSData, or an object's class in the class table.
std::string class_name_of(const pf::Value& value);
// The colour of the value's type; "white" when the table has no row for it.
std::string decide_color(const pf::Value& value);
// The options' forced colour when set, else the given one.
std::string specific_color(std::string color, const Options& options);
// The value's inspection text (a text quoted and escaped, a symbol with its colon, nil as nil)
// in the forced colour when one is given, else in its type's colour.
std::string colorize(const pf::Value& value, std::string_view force_color = {});
// " => " in the forced colour, else in the colour of records ("pale").
std::string hash_rocket(std::string_view force_color = {});
// Two blanks per level; std::invalid_argument for a negative level.
std::string indent_by(int64_t indent_level);
// The indentation, then the key filled with blanks to `width` characters (never cut), without
// one final line break. Lengths count characters, colour sequences included.
std::string align(const std::string& key, size_t width, int64_t indent_level = 1);

// The printed text of any value, without a final line break.
std::string logger(const pf::Value& value, const Options& options = {});
std::string l_array(const pf::Array& array, const Options& options);
std::string l_hash(const pf::Dictionary& hash, const Options& options);
// A value inside a list or record: one level deeper when it is itself a list or record.
std::string array_hash_logger(const pf::Value& value, const Options& options);
std::string l_symbol(const pf::Value& symbol, const Options& options);
// The text an object's "pelizo" operation answers, else the coloured inspection text.
std::string l_custom(const pf::Value& value, const Options& options);

}  // namespace Pelizo
