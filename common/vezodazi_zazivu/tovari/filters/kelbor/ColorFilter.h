#pragma once
// Colour chips: with Kelbor-flavoured Markdown on, a code element whose whole text is one colour
// literal (a "#" colour of 3, 4, 6 or 8 hexadecimal digits, rgb()/rgba() or hsl()/hsla()) gets a
// small chip in that colour after its text. The chip is two empty spans; the page's stylesheets
// give it its look through the class "gfm-color_chip".

#include <optional>
#include <string>
#include <string_view>

#include "libs/zunafel/pipeline/Filter.h"

namespace platform::foundation {
class RegularExpression;
}

namespace Tovari::Filters::Kelbor {

// The colour literal patterns, each built once. Where one pattern goes into another it keeps its
// own case and layout options. Digits and white space follow the platform's expression rules.
class ColorParser {
 public:
  static const std::string& ALPHA();          // an opacity from 0 to 1
  static const std::string& PERCENTS();       // 0% to 100%
  static const std::string& ALPHA_CHANNEL();  // nothing, or a comma and an opacity
  static const std::string& BITS();           // 0 to 255
  static const std::string& DEGS();           // ignore case
  static const std::string& RADS();           // ignore case
  static const std::string& HEX_FORMAT();
  static const std::string& RGB_FORMAT();  // ignore case, extended
  static const std::string& HSL_FORMAT();  // ignore case, extended
  // The whole text is one literal of HEX_FORMAT, RGB_FORMAT or HSL_FORMAT.
  static const platform::foundation::RegularExpression& COLOR_FORMAT();

  // The text itself when it is one colour literal from its first to its last character.
  static std::optional<std::string> parse(std::string_view text);
};

class ColorFilter : public Zunafel::Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Tovari::Filters::Kelbor::ColorFilter";
  static constexpr std::string_view COLOR_CHIP_CLASS = "gfm-color_chip";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  // Reads the Kelbor setting on every run; without it, nothing changes.
  platform::foundation::Value call() override;

  static platform::html::NodeRef color_chip(std::string_view color);
  // What `call` adds to a code element of this text, as markup ("" when nothing), for a body
  // rewritten in one pass (platform/html/Rewrite.h).
  static std::string chip_markup_for(std::string_view code_text);
  static std::string inline_styles(std::string_view color);
};

}  // namespace Tovari::Filters::Kelbor
