#include "common/vezodazi_zazivu/tovari/filters/kelbor/ColorFilter.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/Text.h"

namespace pf = platform::foundation;

namespace Tovari::Filters::Kelbor {

namespace {

// A pattern inserted into another keeps its own options: ignore case on or off, layout off.
std::string group(const std::string& pattern, bool ignore_case) {
  return std::string(ignore_case ? "(?i-x:" : "(?-ix:") + pattern + ")";
}

}  // namespace

const std::string& ColorParser::ALPHA() {
  static const std::string p = R"(0(?:\.\d+)?|\.\d+|1(?:\.0+)?)";
  return p;
}

const std::string& ColorParser::PERCENTS() {
  static const std::string p = R"((?:\d{1,2}|100)%)";
  return p;
}

const std::string& ColorParser::ALPHA_CHANNEL() {
  static const std::string p =
      R"((?:,\s*(?:)" + group(ALPHA(), false) + "|" + group(PERCENTS(), false) + "))?";
  return p;
}

const std::string& ColorParser::BITS() {
  static const std::string p = R"(\d{1,2}|1\d\d|2(?:[0-4]\d|5[0-5]))";
  return p;
}

const std::string& ColorParser::DEGS() {
  static const std::string p = R"(-?\d+(?:deg)?)";
  return p;
}

const std::string& ColorParser::RADS() {
  static const std::string p = R"(-?(?:\d+(?:\.\d+)?|\.\d+)rad)";
  return p;
}

const std::string& ColorParser::HEX_FORMAT() {
  static const std::string p =
      R"(\#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8}))";
  return p;
}

const std::string& ColorParser::RGB_FORMAT() {
  // Three channel values or three percentages, never a mix; white space only after a comma.
  static const std::string bits = group(BITS(), false);
  static const std::string percents = group(PERCENTS(), false);
  static const std::string p = R"(rgba? \( (?: )" + bits + R"( , \s* )" + bits + R"( , \s* )" +
                               bits + R"( | )" + percents + R"( , \s* )" + percents + R"( , \s* )" +
                               percents + R"( ) )" + group(ALPHA_CHANNEL(), false) + R"( \))";
  return p;
}

const std::string& ColorParser::HSL_FORMAT() {
  static const std::string percents = group(PERCENTS(), false);
  static const std::string p = R"(hsla? \( (?: )" + group(DEGS(), true) + " | " +
                               group(RADS(), true) + R"( ) , \s* )" + percents + R"( , \s* )" +
                               percents + " " + group(ALPHA_CHANNEL(), false) + R"( \))";
  return p;
}

const pf::RegularExpression& ColorParser::COLOR_FORMAT() {
  static const pf::RegularExpression re(
      R"(\A( )" + group(HEX_FORMAT(), false) + " | (?ix:" + RGB_FORMAT() +
          ") | (?ix:" + HSL_FORMAT() + R"() )\z)",
      pf::RegularExpression::CaseInsensitive | pf::RegularExpression::AllowCommentsAndWhitespace);
  return re;
}

std::optional<std::string> ColorParser::parse(std::string_view text) {
  if (!COLOR_FORMAT().is_match(text)) return std::nullopt;
  return std::string(text);
}

pf::Value ColorFilter::call() {
  if (!Preferences::is_markdown_kelbor()) return pf::Value(doc());
  for (const auto& code : doc()->css("code")) {
    if (auto color = ColorParser::parse(code->text_content()))
      code->append_child(color_chip(*color));
  }
  return pf::Value(doc());
}

platform::html::NodeRef ColorFilter::color_chip(std::string_view color) {
  auto chip =
      platform::html::Node::create_element("span", {{"class", std::string(COLOR_CHIP_CLASS)}});
  chip->append_child(
      platform::html::Node::create_element("span", {{"style", inline_styles(color)}}));
  return chip;
}

std::string ColorFilter::chip_markup_for(std::string_view code_text) {
  const auto color = ColorParser::parse(code_text);
  return color ? color_chip(*color)->outer_html() : std::string();
}

std::string ColorFilter::inline_styles(std::string_view color) {
  return "background-color: " + std::string(color) + ";";
}

}  // namespace Tovari::Filters::Kelbor
