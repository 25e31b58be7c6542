#pragma once
// Grid commands: a line that holds nothing but an HTML comment with the word "row" or "col" and an
// optional column width lays the rendered note out in rows and columns of the page's grid. Each
// such line is replaced by markup that closes the open column (and row) and opens the next, before
// the Markdown engine sees the text; the engine lets that raw HTML through.
//
// The patterns follow the platform's rules: `^` and `$` at every line (every Unicode line
// terminator ends one), `\s` any white space including line breaks, so a comment spread over lines
// is one command. Leading and trailing tabs are allowed, spaces are not; the word is lower case.

#include <string>
#include <string_view>

#include "platform/foundation/Text.h"

namespace MarkdownTransforms {

class Commands {
 public:
  Commands() = delete;

  static const platform::foundation::RegularExpression& ROW_REGEXP();
  static constexpr std::string_view ROW_REPLACEMENT_DEFAULT =
      R"(</div></div><div class="row"><div class="col-sm">)";
  static constexpr std::string_view ROW_REPLACEMENT_NUM =
      R"(</div></div><div class="row"><div class="col-sm)";
  static const platform::foundation::RegularExpression& COL_REGEXP();
  static constexpr std::string_view COL_REPLACEMENT_DEFAULT = R"(</div><div class="col-sm">)";
  static constexpr std::string_view COL_REPLACEMENT_NUM = R"(</div><div class="col-sm)";

  // A new text with every row (column) command replaced.
  static std::string replace_rows(std::string_view text);
  static std::string replace_cols(std::string_view text);
  // Replace in the text itself; true when at least one command was replaced.
  static bool replace_rows_now(std::string& text);
  static bool replace_cols_now(std::string& text);
};

}  // namespace MarkdownTransforms
