#pragma once
// An editor theme: how the editor shows its text as a whole ("body"), selected text
// ("selection") and each kind of Markdown element. A theme file is YAML: each top-level key names
// an element (directly, as "heading1" or "inlineCode", or by a short name of `NODE_MAP`, as "h1"
// or "code_inline"), and holds style keys:
//
//   color, background-color, caret   a colour ("#" and three or six hexadecimal digits, quoted)
//   font-style: italic               italic
//   font-weight: bold                bold
//   text-decoration: underline       a single underline
//   font-size: 14px                  the size (a text ending in "px"; a bare number is ignored)
//   font-family: Source Code Pro     the font (with the editor font's size when none is given)
//
// Values that mean nothing to a key are ignored. A colour that converts to no colour (a name that
// names no image, an unknown colour name, a value of another kind) leaves its key out; the keys
// left out are listed in `problems`. A file that cannot be read or is not a usable theme throws
// ThemeFileError: reading fails before anything changes; a text that is not a theme leaves the
// table empty.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/appkit/TextStorage.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/Value.h"

class ThemeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One element of a theme.
struct StyleEntry {
  std::string element_type;  // the name as the file writes it
  unsigned font_traits_to_add = 0;
  std::vector<platform::appkit::TextAttribute> attributes_to_remove;  // loading leaves it empty
  platform::appkit::TextAttributes attributes_to_add;
  std::optional<platform::foundation::Color> caret;
  std::optional<double> font_size;
  std::optional<platform::foundation::Value> font_family;
};

class MarkdownHighlighterStyle {
 public:
  // The file's short names and the element names they stand for.
  static const std::vector<std::pair<std::string, std::string>>& NODE_MAP();

  // Loads the theme file into `styles` (see above).
  void load_style_file(const std::string& path);
  // The entry of one element of a file (`problems` gets the keys left out).
  static StyleEntry create_style_entry(const std::string& name,
                                       const platform::foundation::Dictionary& style,
                                       std::vector<std::string>* problems = nullptr);

  // Nothing until a file has loaded.
  const std::optional<std::map<std::string, StyleEntry>>& styles() const { return styles_; }
  std::optional<std::map<std::string, StyleEntry>>& styles() { return styles_; }
  const StyleEntry* style(const std::string& element) const;
  StyleEntry* style(const std::string& element);
  // What the last load left out, one line per key ("h1: color").
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::optional<std::map<std::string, StyleEntry>> styles_;
  std::vector<std::string> problems_;
};
