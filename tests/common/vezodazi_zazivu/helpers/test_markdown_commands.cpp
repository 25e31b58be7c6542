#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"

using MarkdownTransforms::Commands;

namespace {

struct Case {
  const char* text;
  const char* rows_replaced;  // after replace_rows
  const char* both_replaced;  // after replace_rows, then replace_cols
};

const Case kCases[] = {
    // Each grid command on a line of its own, with and without a width.
    {"<!-- row -->", R"(</div></div><div class="row"><div class="col-sm">)",
     R"(</div></div><div class="row"><div class="col-sm">)"},
    {"<!-- row 6 -->", R"(</div></div><div class="row"><div class="col-sm-6">)",
     R"(</div></div><div class="row"><div class="col-sm-6">)"},
    {"<!-- col -->", "<!-- col -->", R"(</div><div class="col-sm">)"},
    {"<!-- col 4 -->", "<!-- col 4 -->", R"(</div><div class="col-sm-4">)"},
    {"<!-- row 007 -->", R"(</div></div><div class="row"><div class="col-sm-007">)",
     R"(</div></div><div class="row"><div class="col-sm-007">)"},
    {"<!-- col 99 -->", "<!-- col 99 -->", R"(</div><div class="col-sm-99">)"},
    {"<!--row4-->", R"(</div></div><div class="row"><div class="col-sm-4">)",
     R"(</div></div><div class="row"><div class="col-sm-4">)"},
    // Tabs around the comment belong to the command; the line break after it stays.
    {"a\n\t\t<!-- row -->\t\nb", "a\n</div></div><div class=\"row\"><div class=\"col-sm\">\nb",
     "a\n</div></div><div class=\"row\"><div class=\"col-sm\">\nb"},
    // A comment spread over lines is one command.
    {"x\n<!--\nrow\n3\n-->\ny", "x\n</div></div><div class=\"row\"><div class=\"col-sm-3\">\ny",
     "x\n</div></div><div class=\"row\"><div class=\"col-sm-3\">\ny"},
    // Every line terminator of the platform ends a line.
    {"a\r\n<!-- col -->\r\nb", "a\r\n<!-- col -->\r\nb", "a\r\n</div><div class=\"col-sm\">\r\nb"},
    {"a\r<!-- col -->\rb", "a\r<!-- col -->\rb", "a\r</div><div class=\"col-sm\">\rb"},
    {"a\u2028<!-- col -->\u2029b", "a\u2028<!-- col -->\u2029b",
     "a\u2028</div><div class=\"col-sm\">\u2029b"},
    {"a\v<!-- col -->\fb", "a\v<!-- col -->\fb", "a\v</div><div class=\"col-sm\">\fb"},
    {"a\u0085<!-- col -->\u0085b", "a\u0085<!-- col -->\u0085b",
     "a\u0085</div><div class=\"col-sm\">\u0085b"},
    // No command: spaces around the comment, capitals, text after it, other words.
    {" <!-- row -->", " <!-- row -->", " <!-- row -->"},
    {"<!-- row --> ", "<!-- row --> ", "<!-- row --> "},
    {"<!-- ROW -->", "<!-- ROW -->", "<!-- ROW -->"},
    {"<!-- Col 2 -->", "<!-- Col 2 -->", "<!-- Col 2 -->"},
    {"<!-- row --> more", "<!-- row --> more", "<!-- row --> more"},
    {"text <!-- col -->", "text <!-- col -->", "text <!-- col -->"},
    {"<!-- rows -->", "<!-- rows -->", "<!-- rows -->"},
    {"<!-- row 1.5 -->", "<!-- row 1.5 -->", "<!-- row 1.5 -->"},
    {"plain text\nwithout commands", "plain text\nwithout commands",
     "plain text\nwithout commands"},
    {"", "", ""},
    // Rows and columns in one text; several commands are replaced in one pass.
    {"<!-- row -->\nA\n<!-- col 8 -->\nB\n<!-- row 12 -->\nC\n",
     "</div></div><div class=\"row\"><div class=\"col-sm\">\nA\n<!-- col 8 -->\nB\n"
     "</div></div><div class=\"row\"><div class=\"col-sm-12\">\nC\n",
     "</div></div><div class=\"row\"><div class=\"col-sm\">\nA\n</div><div class=\"col-sm-8\">\nB\n"
     "</div></div><div class=\"row\"><div class=\"col-sm-12\">\nC\n"},
};

}  // namespace

TEST(GridCommands, ReplaceRowsThenColumns) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::string rows = Commands::replace_rows(c.text);
    EXPECT_EQ(rows, c.rows_replaced);
    EXPECT_EQ(Commands::replace_cols(rows), c.both_replaced);
    // The order changes nothing, as neither replacement holds a command.
    EXPECT_EQ(Commands::replace_rows(Commands::replace_cols(c.text)), c.both_replaced);
  }
}

TEST(GridCommands, InPlaceFormsSayWhetherTheyReplaced) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    const bool rows = Commands::replace_rows_now(text);
    EXPECT_EQ(rows, std::string(c.rows_replaced) != c.text);
    EXPECT_EQ(text, c.rows_replaced);
    const bool cols = Commands::replace_cols_now(text);
    EXPECT_EQ(cols, std::string(c.both_replaced) != c.rows_replaced);
    EXPECT_EQ(text, c.both_replaced);
  }
}

namespace {

// The replacement as the pattern alone makes it: the reference for the scan that finds most
// commands without it.
std::string replaced_by_pattern(const std::string& text, const platform::foundation::RegularExpression& re,
                                std::string_view plain, std::string_view numbered) {
  size_t count = 0;
  std::string out = re.replace(text, [&](const platform::foundation::RegularExpression::Match& m) {
    ++count;
    const std::string width = m.groups.empty() || !m.groups[0] ? std::string() : *m.groups[0];
    return width.empty() ? std::string(plain) : std::string(numbered) + "-" + width + "\">";
  });
  return count > 0 ? out : text;
}

}  // namespace

// Texts of command-like lines (line terminators of every kind, blanks the pattern may or may not
// count, words and widths near the right ones, digits of other scripts, bytes that are not UTF-8)
// are replaced exactly as the pattern replaces them.
TEST(GridCommands, AgreeWithThePatternOnEveryText) {
  std::mt19937 random(28);
  auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  auto chance = [&random](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  const std::vector<std::string> terminators{"\n",     "\r\n",    "\r",     "\v",
                                             "\f",     "\u2028", "\u2029", "\u0085"};
  const std::vector<std::string> blanks{"", " ", "\t", "\n", "\r", "\f", "  \n\t"};
  const std::vector<std::string> odd_blanks{"\v", "\u00A0", "\u3000", "\x1F", "\u2028", "\u0085"};
  const std::vector<std::string> words{"row", "col", "row", "col", "ro", "rows", "Col", "", "x"};
  const std::vector<std::string> widths{"", "", "4", "12", "007", "\u0663", "1.5", "x"};
  const std::vector<std::string> befores{"", "", "\t", "\t\t", " ", "x", "\t "};
  const std::vector<std::string> afters{"", "", "\t", "\t\t", " ", "x", "-->", "<!--"};
  auto blank = [&] { return chance(10) ? pick(odd_blanks) : pick(blanks); };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int line = std::uniform_int_distribution<int>(1, 4)(random); line > 0; --line) {
      if (!text.empty()) text += pick(terminators);
      if (chance(20)) {
        text += chance(50) ? "plain text" : "";
        continue;
      }
      text += pick(befores) + "<!--" + blank() + pick(words) + blank() + pick(widths) + blank() +
              (chance(5) ? "->" : "-->") + pick(afters);
    }
    if (chance(3)) text.insert(std::uniform_int_distribution<size_t>(0, text.size())(random), "\xFF");
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string rows = Commands::replace_rows(text);
    ASSERT_EQ(rows, replaced_by_pattern(text, Commands::ROW_REGEXP(),
                                        Commands::ROW_REPLACEMENT_DEFAULT,
                                        Commands::ROW_REPLACEMENT_NUM));
    ASSERT_EQ(Commands::replace_cols(rows),
              replaced_by_pattern(rows, Commands::COL_REGEXP(), Commands::COL_REPLACEMENT_DEFAULT,
                                  Commands::COL_REPLACEMENT_NUM));
  }
}
