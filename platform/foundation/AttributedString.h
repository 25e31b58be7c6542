#pragma once
// Text with attributes over ranges (UTF-16 units, as the text views count them): what labels and
// text fields show. The view layer turns the attributes into character formats.

#include <string>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TextRanges.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

// Attribute names.
inline constexpr const char* kLinkAttribute = "link";                   // the address, as text
inline constexpr const char* kForegroundColorAttribute = "foreground";  // a colour dictionary
inline constexpr const char* kUnderlineStyleAttribute = "underline";    // 1: a single line

// The font of a run: {"name": a family name, empty for the system font; "size": points}.
inline constexpr const char* kFontAttribute = "font";
Value font_attribute_value(const std::string& name, double size);

// A colour as an attribute value: {"red", "green", "blue", "alpha"}, each from 0 to 1.
Value color_value(double red, double green, double blue, double alpha = 1.0);
// The components of such a value as they stand (a missing one reads 0, alpha 1); nothing for a
// value that is no dictionary.
std::optional<Color::Rgba> color_components(const Value& value);

class AttributedString {
 public:
  struct Run {
    text::Utf16Range range;
    Dictionary attributes;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text);

  const std::string& string() const { return text_; }
  int64_t length() const { return length_; }  // in UTF-16 units

  // Grouping of changes; nothing waits for the end here.
  void begin_editing() { ++editing_; }
  void end_editing() {
    if (editing_ > 0) --editing_;
  }
  // Adds the attribute over the range (clamped into the text); an empty range adds nothing.
  void add_attribute(const std::string& name, const Value& value, text::Utf16Range range);
  // The attributes at a UTF-16 position (empty outside the text).
  Dictionary attributes_at(int64_t index) const;
  const std::vector<Run>& runs() const { return runs_; }

  // Appends the other's text with its runs (moved by this text's length).
  void append(const AttributedString& other);

 private:
  std::string text_;
  int64_t length_ = 0;
  int editing_ = 0;
  std::vector<Run> runs_;
};

// An attributed string as an object ("NSAttributedString"), so that it can travel inside a
// `Value`; its description is its characters.
class AttributedStringObject : public Object {
 public:
  explicit AttributedStringObject(AttributedString string) : string_(std::move(string)) {}
  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  const AttributedString& attributed_string() const { return string_; }
  std::string description() const override { return string_.string(); }

 private:
  AttributedString string_;
};

}  // namespace platform::foundation
