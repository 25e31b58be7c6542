/*
 * Keeps text and its attributes side by side: the runs form a flat list in the order they were
 * added, free to overlap. Nothing is merged on writing; overlaps are settled only when a position
 * is read. Ranges count UTF-16 units, so the length is measured once from the text and then
 * carried along by `append`.
 */
#include "platform/foundation/AttributedString.h"

#include <algorithm>

namespace platform::foundation {

Value color_value(double red, double green, double blue, double alpha) {
  return Value(Dictionary{{"red", red}, {"green", green}, {"blue", blue}, {"alpha", alpha}});
}

std::optional<Color::Rgba> color_components(const Value& value) {
  if (!value.is_dictionary()) return std::nullopt;
  const auto& d = value.as_dictionary();
  // A component that is present but not a number also takes the fallback; numbers outside 0 to 1
  // pass unclamped.
  const auto component = [&](const char* key, double fallback) {
    const Value& x = d.get(key);
    return x.is_number() ? x.as_number() : fallback;
  };
  return Color::Rgba{component("red", 0), component("green", 0), component("blue", 0),
                     component("alpha", 1)};
}

Value font_attribute_value(const std::string& name, double size) {
  return Value(Dictionary{{"name", Value(name)}, {"size", Value(size)}});
}

AttributedString::AttributedString(std::string text)
    : text_(std::move(text)), length_(static_cast<int64_t>(text::utf16(text_).size())) {}

void AttributedString::add_attribute(const std::string& name, const Value& value,
                                     text::Utf16Range range) {
  const int64_t start = std::clamp<int64_t>(range.location, 0, length_);
  // The lower bound is `start`, so the end cannot fall before it. In a text of 5 units, location 3
  // with length 10 is stored as {3, 2}.
  const int64_t end = std::clamp<int64_t>(range.end(), start, length_);
  if (end <= start) return;
  runs_.push_back({{start, end - start}, Dictionary{{name, value}}});
}

void AttributedString::append(const AttributedString& other) {
  // Taken before `length_` grows: a run at 0 appended to 5 units must land at 5.
  const int64_t shift = length_;
  text_ += other.text_;
  length_ += other.length_;
  for (const auto& run : other.runs_)
    runs_.push_back({{run.range.location + shift, run.range.length}, run.attributes});
}

Dictionary AttributedString::attributes_at(int64_t index) const {
  Dictionary out;
  // Runs are visited in the order added, so for a key given twice the later run is set last and
  // wins.
  for (const auto& run : runs_) {
    if (index < run.range.location || index >= run.range.end()) continue;
    for (const auto& [key, value] : run.attributes)
      out.set(key, value);
  }
  return out;
}

ClassInfo& AttributedStringObject::klass() {
  static ClassInfo& c = ClassRegistry::define("NSAttributedString");
  return c;
}

}  // namespace platform::foundation
