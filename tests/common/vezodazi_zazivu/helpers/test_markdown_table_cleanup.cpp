// The pipe-table clean-up: the worked example, the sample table, and the edge cases of blocks,
// separators, widths, indentation and line ends, as texts in and out.
#include <gtest/gtest.h>

#include <string>

#include "common/vezodazi_zazivu/helpers/MarkdownTableCleanup.h"
#include "platform/foundation/TextRanges.h"

namespace {

namespace text = platform::foundation::text;
using MarkdownTransforms::TableCleanup;

// Each call builds a new TableCleanup, so no state from one text can reach the next.
std::string cleaned(const std::string& input) {
  return TableCleanup().process_text(std::string_view(input));
}

constexpr const char* kSampleTable =
    "| Header  | Header  | Header  |\n"
    "|---------|---------|---------|\n"
    "| example | example | example |\n";

TEST(TableCleanup, TheWorkedExample) {
  // Column widths come from the cells: "apple" makes the first column 5 wide, and a space on each
  // side makes 7, so its separator is 7 hyphens. A right column spends one of those places on its
  // colon and a centred one two. The left mark ":--" comes back as plain hyphens, because left is
  // the default.
  const std::string before =
      "Intro text\n"
      "|Name|Qty|Note|\n"
      "|:--|--:|:-:|\n"
      "|apple|3|red|\n"
      "|kiwi|12|green|\n"
      "More text";
  const std::string after =
      "Intro text\n"
      "| Name  | Qty | Note  |\n"
      "|-------|----:|:-----:|\n"
      "| apple |   3 |  red  |\n"
      "| kiwi  |  12 | green |\n"
      "More text";
  EXPECT_EQ(cleaned(before), after);
  // A clean table stays as it is.
  EXPECT_EQ(cleaned(after), after);
}

TEST(TableCleanup, TheSampleTableComesBackUnchanged) {
  // Three lines of 31 characters and a line feed: 3 * 32 = 96. An edit to the sample's length
  // fails here, apart from any change in the clean-up.
  EXPECT_EQ(std::string(kSampleTable).size(), 96u);
  EXPECT_EQ(cleaned(kSampleTable), kSampleTable);
}

// The name is printed when a case fails and plays no part in the check.
struct Case {
  const char* name;
  std::string before;
  std::string after;
};

TEST(TableCleanup, EdgeCases) {
  // A separator cell fills the column width plus 2, its colons included. Width 0 therefore leaves
  // two places: "--" for left, "-:" for right, "::" for centre. Widths count UTF-16 units, so the
  // emoji is as wide as "xy" and both get 4 hyphens.
  const std::vector<Case> cases{
      {"no table", "just text\n\nmore", "just text\n\nmore"},
      {"empty", "", ""},
      {"a separator first: an empty header row", "|---|---|\n|a|b|\n",
       "|   |   |\n|---|---|\n| a | b |\n"},
      {"two rows above the separator", "|h|\n|first|\n|-|\n|x|\n",
       "| h     |\n|-------|\n| first |\n| x     |\n"},
      {"a second separator is dropped; the header count is taken there",
       "|a|b|\n|:-|-:|\n|c|d|\n|-|-|\n|e|f|\n", "| a | b |\n|---|--:|\n| c | d |\n| e | f |\n"},
      {"rows without a separator stay as they stood", "|a|b|\n| c |  d|\n", "|a|b|\n| c |  d|\n"},
      {"separators only stay as they stood", "|-|\n|:-:|\n", "|-|\n|:-:|\n"},
      {"a block without a separator stays, a later table is rebuilt", "|a|\ntext\n|b|\n|-|\n|cc|\n",
       "|a|\ntext\n| b  |\n|----|\n| cc |\n"},
      {"a tab before the table becomes one space; the first line's indentation holds",
       "\t|a|b|\n    |-|-|\n|c|d|\n", " | a | b |\n |---|---|\n | c | d |\n"},
      {"the last row without a line feed gets one", "|a|\n|-|\n|b|", "| a |\n|---|\n| b |\n"},
      {"CR LF rows come back with a line feed", "|a|\r\n|-|\r\n|b|\r\n", "| a |\n|---|\n| b |\n"},
      {"an empty column has width 0: two spaces, two colons in the centre",
       "|a||b|\n|-|:-:|-:|\n|d||e|\n", "| a |  | b |\n|---|::|--:|\n| d |  | e |\n"},
      {"an empty column has width 0: two hyphens at the left, one and a colon at the right",
       "|||\n|-|-:|\n", "|  |  |\n|--|-:|\n"},
      {"a separator shorter than the rows: later columns align left", "|a|b|c|\n|-:|\n|d|ee|f|\n",
       "| a | b  | c |\n|--:|\n| d | ee | f |\n"},
      {"a character outside the Basic Multilingual Plane counts two",
       "|\U0001F600|a|\n|-|-|\n|xy|b|\n", "| \U0001F600 | a |\n|----|---|\n| xy | b |\n"},
      {"text before the first pipe is no row", "a|b|\n|c|\n", "a|b|\n|c|\n"},
      {"text after the last pipe is no row", "|a|b\n", "|a|b\n"},
      {"an empty line ends the block", "|a|\n|-|\n\n|b|\n", "| a |\n|---|\n\n|b|\n"},
      {"a pipe alone or two are no row", "|\n||\n", "|\n||\n"},
      {"three pipes are two empty cells", "|||\n|-|-|\n", "|  |  |\n|--|--|\n"},
      {"a backslash does not protect a pipe", "|a\\|b|\n|-|-|\n", "| a\\ | b |\n|----|---|\n"},
      {"a row with an empty cell is no separator", "|-||\n|a|b|\n", "|-||\n|a|b|\n"},
      {"a no-break space in a cell stays", "|\u00A0a|\n|-|\n", "| \u00A0a |\n|----|\n"},
      {"trailing white space after the last pipe", "|a|  \t\n|-|\n", "| a |\n|---|\n"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every failing case.
  for (const auto& c : cases)
    EXPECT_EQ(cleaned(c.before), c.after) << c.name;
}

TEST(TableCleanup, ARowWiderThanTheFirstKeepsEveryCell) {
  // The header and the separator have two cells, so the rebuilt separator stays at two although a
  // row has four. The short row "|e|" is not filled up with empty cells.
  const std::string before =
      "|a|b|\n"
      "|-|-|\n"
      "|c|d|extra|more text|\n"
      "|e|\n";
  const std::string after = cleaned(before);
  EXPECT_EQ(after,
            "| a | b |\n"
            "|---|---|\n"
            "| c | d | extra | more text |\n"
            "| e |\n");
  // The separator row wider than every row: the cells beyond have no width.
  EXPECT_EQ(cleaned("|a|\n|-|:-:|-:|\n|b|\n"), "| a |\n|---|::|-:|\n| b |\n");
}

TEST(TableCleanup, CellsAndAlignment) {
  EXPECT_EQ(TableCleanup::parse_cells(u"| a |b|  |"), (TableCleanup::Row{u"a", u"b", u""}));
  // Two pipes do parse to one empty cell, yet the edge cases above leave a "||" line as text: what
  // counts as a row is decided apart from the parsing.
  EXPECT_EQ(TableCleanup::parse_cells(u"||"), (TableCleanup::Row{u""}));
  EXPECT_TRUE(TableCleanup::is_header({u"---", u":-", u"-:", u":-:"}));
  EXPECT_FALSE(TableCleanup::is_header({u"---", u""}));
  // A colon needs at least one hyphen beside it.
  EXPECT_FALSE(TableCleanup::is_header({u":"}));
  EXPECT_FALSE(TableCleanup::is_header({u"- -"}));
  // An empty row needs its own answer, since a test that every cell is a separator would hold for
  // no cells at all.
  EXPECT_FALSE(TableCleanup::is_header({}));
  // The spare space is 5 - 2 = 3; the odd one goes to the right, so 1 before and 2 after.
  EXPECT_EQ(TableCleanup::align_text(u"ab", TableCleanup::Alignment::Center, 5), u" ab  ");
  EXPECT_EQ(TableCleanup::align_text(u"ab", TableCleanup::Alignment::Right, 5), u"   ab");
  EXPECT_EQ(TableCleanup::align_text(u"ab", TableCleanup::Alignment::Left, 5), u"ab   ");
  // Text longer than the width comes back whole: the width is a minimum, and no cell content is
  // cut.
  EXPECT_EQ(TableCleanup::align_text(u"abcdef", TableCleanup::Alignment::Right, 3), u"abcdef");
}

TEST(TableCleanup, TheUtf8FormAgreesWithTheUtf16Form) {
  // "é" is two bytes in UTF-8 but one UTF-16 unit, and the emoji is four bytes but two units.
  // Padding measured in bytes would make the two forms differ.
  const std::string before = "|é|\U0001F600|\n|:-:|-|\n|x|y|\n";
  // The temporary UTF-16 string lives until the end of the full expression, so the view into it
  // stays valid during the call.
  EXPECT_EQ(cleaned(before),
            text::utf8(TableCleanup().process_text(std::u16string_view(text::utf16(before)))));
}

}  // namespace
