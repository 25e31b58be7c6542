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
// An object takes over its own printing in one of two ways. A C++ class derives from PrintHook
// and says which of the three call forms its hook takes (the printer module; the module and the
// options; nothing, and the answer is shown as a value). A class table answers the named
// operation "pelizo": the printer sends it with one argument, the options as a record
// (Options::record), and prints the text it answers unchanged. Objects that print neither way
// list their instance variables (their class's properties), one level deep.
//
// `mp` prints any value and a line break on standard output (standard error in the test build)
// and answers the value, or nil while the developer console runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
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

// A folder handle: printed with a listing of the folder.
class Dir : public pf::Object {
 public:
  explicit Dir(std::string path) : path_(std::move(path)) {}
  static std::shared_ptr<Dir> open(std::string path) { return std::make_shared<Dir>(path); }
  const std::string& path() const { return path_; }
  pf::ClassInfo& object_class() const override;
  // "#<Dir:" path ">"
  std::string description() const override;

 private:
  std::string path_;
};

// What a print hook receives as "the printer": the printer's operations, to build its text with.
struct Module {
  std::string colorize(const pf::Value& value, std::string_view force_color = {}) const;
  std::string logger(const pf::Value& value, const Options& options = {}) const;
  std::string l_hash(const pf::Dictionary& hash, const Options& options) const;
  std::string l_array(const pf::Array& array, const Options& options) const;
  std::string hash_rocket(std::string_view force_color = {}) const;
  std::string indent_by(int64_t indent_level) const;
  std::string align(const std::string& key, size_t width, int64_t indent_level = 1) const;
};
const Module& module();

// An object that prints itself. The form decides which of the three calls the printer makes:
// with the module, the text is printed unchanged; with the module and the options, the same; with
// nothing, the answer is printed as a value (coloured inspection text in the forced colour).
class PrintHook {
 public:
  enum class Form { Module, ModuleAndOptions, NoArguments };
  virtual ~PrintHook() = default;
  virtual Form pelizo_form() const = 0;
  virtual std::string pelizo(const Module&) { return {}; }
  virtual std::string pelizo(const Module&, const Options&) { return {}; }
  virtual pf::Value pelizo() { return pf::Value(); }
};

// Prints the value and a line break on standard output, or on standard error in the test build;
// answers the value, or nil while the developer console runs. Errors of the printing propagate
// and nothing is written.
pf::Value mp(const pf::Value& value, const Options& options = {});
// Whether the developer console runs in this process.
bool is_console();
// The console says that it starts and stops.
void set_console(bool running);

// The printed text of any value, without a final line break.
std::string logger(const pf::Value& value, const Options& options = {});
std::string l_array(const pf::Array& array, const Options& options);
std::string l_hash(const pf::Dictionary& hash, const Options& options);
// A value inside a list or record: one level deeper when it is itself a list or record.
std::string array_hash_logger(const pf::Value& value, const Options& options);
std::string l_symbol(const pf::Value& symbol, const Options& options);
// The text an object's print hook answers, else its instance variables, else the coloured
// inspection text.
std::string l_custom(const pf::Value& value, const Options& options);
// The folder's description and its listing ("ls -alF" of the path, run without a shell), as one
// coloured text; the description alone when nothing could be listed.
std::string l_dir(const Dir& dir, const Options& options);
// The header line, then one aligned line per instance variable (names coloured by whether they
// have a reader, values in "pale" and not expanded further), ending with a line break and the
// enclosing level's indentation. The coloured inspection text when `ivar` is off or there are no
// variables.
std::string l_instance_variables(const pf::Value& object, const Options& options);
// "#<Class:0x0000abcd>" in the forced colour, else the colour of classes ("yellow").
std::string class_address(const pf::Object& object, std::string_view force_color = {});
// The text in single quotes, each single quote in it written as '"'"'.
std::string shellescape(std::string_view text);

}  // namespace Pelizo
