#include <gtest/gtest.h>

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
