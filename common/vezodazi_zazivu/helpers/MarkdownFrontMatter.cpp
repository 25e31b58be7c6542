#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"

#include <algorithm>

#include "libs/yaml/Yaml.h"

namespace pf = platform::foundation;

namespace MarkdownTransforms {

namespace {

std::string escape_for_pattern(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

const std::vector<std::string>& FrontMatter::VALID_KEYS() {
  static const std::vector<std::string> keys{"title", "description", "fullwidth"};
  return keys;
}

const pf::Dictionary& FrontMatter::DELIM_LANG() {
  static const pf::Dictionary langs{
      {"---", pf::Value("yaml")}, {"+++", pf::Value("toml")}, {";;;", pf::Value("json")}};
  return langs;
}

const std::string& FrontMatter::DELIM() {
  static const std::string delim = [] {
    std::string out;
    for (const auto& key : DELIM_LANG().keys())
      out += (out.empty() ? "" : "|") + escape_for_pattern(key);
    return out;
  }();
  return delim;
}

const pf::RegularExpression& FrontMatter::FRONT_MATTER_REGEXP() {
  // Groups: 1 the opening marker, 2 the language word, 3 the block's content, 4 the closing marker.
  static const pf::RegularExpression re(
      "\\A"
      "(?:[^\\r\\n]*coding:[^\\r\\n]*)?"  // optional encoding line
      "\\s*"
      "^(" +
          DELIM() +
          ")[ \\t]*(\\S*)"  // opening front matter marker (optional language specifier)
          "\\s*"
          "^(.*?)"  // front matter block content (not greedy)
          "\\s*"
          "^(\\1|\\.{3})"  // closing front matter marker
          "\\s*",
      pf::RegularExpression::CaseInsensitive | pf::RegularExpression::AnchorsMatchLines |
          pf::RegularExpression::DotMatchesLineSeparators);
  return re;
}

FrontMatter::Result FrontMatter::content_with_metadata(std::optional<std::string_view> text) {
  const std::string_view source = text.value_or(std::string_view());
  Result result;
  const auto match = FRONT_MATTER_REGEXP().first_match(source);
  if (!match) {
    result.content = std::string(source);
    return result;
  }
  // The pattern is anchored at the start, so the content is everything after the match.
  result.content = std::string(source.substr(std::min(match->text.size(), source.size())));
  const std::string block = match->groups.size() > 2 && match->groups[2] ? *match->groups[2] : "";
  const pf::Value loaded = YAML::load(block);
  if (!loaded.is_dictionary()) return result;
  for (const auto& [key, value] : loaded.as_dictionary()) {
    const auto& valid = VALID_KEYS();
    if (std::find(valid.begin(), valid.end(), key) != valid.end()) result.metadata.set(key, value);
  }
  return result;
}

}  // namespace MarkdownTransforms
