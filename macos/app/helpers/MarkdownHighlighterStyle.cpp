/*
 * Turns a YAML theme into a table of style entries keyed by element name. `load_style_file` reads
 * and parses the text, then starts a new table and problem list and hands each element's
 * dictionary to `create_style_entry`. That function translates the style keys into text
 * attributes, font traits and a font, and reports colours it cannot convert. The `style` lookups
 * read the finished table and give null as long as no load has got past parsing.
 */
#include "macos/app/helpers/MarkdownHighlighterStyle.h"

#include <cstdlib>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/osx/Color.h"
#include "libs/yaml/Yaml.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

namespace {

// "h1" becomes "heading1", while "heading1" or an unlisted name such as "body" passes through
// unchanged. A file that holds both "h1" and "heading1" therefore fills one table slot, and the
// later one replaces the earlier entry whole, without merging their keys.
std::string stored_name(const std::string& name) {
  for (const auto& [short_name, element] : MarkdownHighlighterStyle::NODE_MAP())
    if (short_name == name) return element;
  return name;
}

// A colour value of a theme: nothing when the conversion has no colour for it.
std::optional<pf::Color> theme_color(const pf::Value& value) {
  try {
    return RoridUrov::nscolor_of(value);
  } catch (const std::exception&) {
    return std::nullopt;  // an unknown colour name, or a value of another kind
  }
}

bool is_text(const pf::Value& value, std::string_view text) {
  return value.is_string() && value.as_string() == text;
}

// The number at the start of a text that ends in "px" ("10.5px" gives 10.5; none gives 0).
std::optional<double> pixel_size(const pf::Value& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.as_string();
  // The length test must come first: for a text shorter than two characters, `size() - 2` would
  // wrap round to a huge position and `compare` would throw.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "px") != 0) return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0.0 : number;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& MarkdownHighlighterStyle::NODE_MAP() {
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const std::vector<std::pair<std::string, std::string>> map{
      {"h1", "heading1"},     {"h2", "heading2"}, {"h3", "heading3"},
      {"h4", "heading4"},     {"h5", "heading5"}, {"h6", "heading6"},
      {"a", "link"},          {"hr", "horizontalRule"}, {"em", "emphasis"},
      {"code_inline", "inlineCode"}, {"img", "image"},   {"li", "listItem"}};
  return map;
}

StyleEntry MarkdownHighlighterStyle::create_style_entry(const std::string& name,
                                                        const pf::Dictionary& style,
                                                        std::vector<std::string>* problems) {
  StyleEntry entry;
  entry.element_type = name;
  // Family and size are only remembered inside the loop, because a font needs both and the
  // dictionary may give them in either order or give just one.
  std::optional<pf::Value> family;
  double size = 0;
  // Without a `problems` list a bad colour is dropped silently. The line written uses the name as
  // the file has it ("h1"), not the stored one.
  auto color_or_problem = [&](const std::string& key,
                              const pf::Value& value) -> std::optional<pf::Color> {
    auto color = theme_color(value);
    if (!color && problems) problems->push_back(name + ": " + key + " " + value.inspect());
    return color;
  };
  for (const auto& [key, value] : style) {
    if (key == "color") {
      if (auto c = color_or_problem(key, value)) entry.attributes_to_add.foreground = *c;
    } else if (key == "background-color") {
      if (auto c = color_or_problem(key, value)) entry.attributes_to_add.background = *c;
    } else if (key == "caret") {
      if (auto c = color_or_problem(key, value)) entry.caret = *c;
    } else if (key == "font-style") {
      // Traits are combined as bits, so an element can be italic and bold at once. They stay in
      // the entry as a mask and are not worked into the font made below.
      if (is_text(value, "italic")) entry.font_traits_to_add |= ak::kItalicFontMask;
    } else if (key == "font-weight") {
      if (is_text(value, "bold")) entry.font_traits_to_add |= ak::kBoldFontMask;
    } else if (key == "text-decoration") {
      if (is_text(value, "underline")) entry.attributes_to_add.underline = ak::kUnderlineStyleSingle;
    } else if (key == "font-size") {
      if (auto px = pixel_size(value)) {
        size = *px;
        entry.font_size = *px;
      }
    } else if (key == "font-family") {
      family = value;
      entry.font_family = value;
    }
  }
  // A size of 0 counts as no size. "14px" alone gives the editor's font name at 14 points, a
  // family alone gives that family at the editor's point size, and with neither the font stays
  // unset and the preference is not read.
  if (family || size != 0) {
    const pf::Font editor = Preferences::editor_font();
    const std::string font_name = family ? family->to_s() : editor.font_name();
    const double point_size = size != 0 ? size : editor.point_size();
    // A name that yields no font leaves the font attribute unset without a line in `problems`;
    // `font_family` and `font_size` keep what the file said.
    if (auto font = pf::Font::with_name(font_name, point_size))
      entry.attributes_to_add.font = *font;
  }
  return entry;
}

void MarkdownHighlighterStyle::load_style_file(const std::string& path) {
  const FileContent file = FileSystem::read_file(Categories::Location(path));
  if (!file.is_text()) {
    std::string why = file.error;
    // The reader's own error text wins; the file's kind decides the wording only when there is
    // none.
    if (why.empty())
      why = file.kind == FileContent::Kind::NotText ? "it is not UTF-8 text"
                                                    : "it could not be read";
    throw ThemeFileError("The editor theme " + path + " could not be loaded: " + why);
  }
  const pf::Value parsed = YAML::load(file.text);
  // Drops the former table, so entry pointers handed out earlier by `style` are invalid from here
  // on. The table also exists from now on, even if the text turns out below to be no theme.
  styles_.emplace();
  problems_.clear();
  // The entry is stored under the long name but created with the file's own, which `element_type`
  // keeps. A value that is no dictionary is passed over without a problem line.
  auto add = [this](const std::string& name, const pf::Value& value) {
    if (!value.is_dictionary()) return;
    (*styles_)[stored_name(name)] = create_style_entry(name, value.as_dictionary(), &problems_);
  };
  if (parsed.is_dictionary()) {
    for (const auto& [name, value] : parsed.as_dictionary())
      add(name, value);
  } else if (parsed.is_array()) {
    // No document, several documents, or a sequence: an item that is itself a sequence gives a
    // name and a value; anything else is no element.
    for (const auto& item : parsed.as_array())
      if (item.is_array() && item.as_array().size() >= 2)
        add(item.at(0).to_s(), item.at(1));
  } else {
    throw ThemeFileError("The editor theme " + path + " could not be loaded: " +
                         (parsed.is_nil() ? "it is not valid YAML" : "it holds no elements"));
  }
}

// After a load the table holds long names, so "heading1" finds the entry of a file's "h1", while
// asking for "h1" gives null.
const StyleEntry* MarkdownHighlighterStyle::style(const std::string& element) const {
  if (!styles_) return nullptr;
  auto it = styles_->find(element);
  return it == styles_->end() ? nullptr : &it->second;
}

StyleEntry* MarkdownHighlighterStyle::style(const std::string& element) {
  if (!styles_) return nullptr;
  auto it = styles_->find(element);
  return it == styles_->end() ? nullptr : &it->second;
}
