#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"

namespace pf = platform::foundation;

namespace MarkdownTransforms {

namespace {

// Every command is an HTML comment, so a text without "<!--" has none and is left alone without
// running the pattern over it.
bool may_hold_commands(std::string_view text) {
  return text.find("<!--") != std::string_view::npos;
}

// Replaces every match of the command pattern, left to right in one pass; answers the count.
size_t replace_commands(std::string& text, const pf::RegularExpression& pattern,
                        std::string_view replacement_default, std::string_view replacement_num) {
  if (!may_hold_commands(text)) return 0;
  size_t count = 0;
  std::string result = pattern.replace(text, [&](const pf::RegularExpression::Match& m) {
    ++count;
    const std::string width = m.groups.empty() || !m.groups[0] ? std::string() : *m.groups[0];
    if (width.empty()) return std::string(replacement_default);
    return std::string(replacement_num) + "-" + width + "\">";
  });
  if (count > 0) text = std::move(result);
  return count;
}

}  // namespace

const pf::RegularExpression& Commands::ROW_REGEXP() {
  static const pf::RegularExpression re(R"(^\t*<!--\s*row\s*(\d*)\s*-->\t*$)",
                                        pf::RegularExpression::AnchorsMatchLines);
  return re;
}

const pf::RegularExpression& Commands::COL_REGEXP() {
  static const pf::RegularExpression re(R"(^\t*<!--\s*col\s*(\d*)\s*-->\t*$)",
                                        pf::RegularExpression::AnchorsMatchLines);
  return re;
}

std::string Commands::replace_rows(std::string_view text) {
  std::string copy(text);
  replace_rows_now(copy);
  return copy;
}

std::string Commands::replace_cols(std::string_view text) {
  std::string copy(text);
  replace_cols_now(copy);
  return copy;
}

bool Commands::replace_rows_now(std::string& text) {
  return replace_commands(text, ROW_REGEXP(), ROW_REPLACEMENT_DEFAULT, ROW_REPLACEMENT_NUM) > 0;
}

bool Commands::replace_cols_now(std::string& text) {
  return replace_commands(text, COL_REGEXP(), COL_REPLACEMENT_DEFAULT, COL_REPLACEMENT_NUM) > 0;
}

}  // namespace MarkdownTransforms
