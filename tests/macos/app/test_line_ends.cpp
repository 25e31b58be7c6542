// Line ends of a note's file: the editor's text has line feeds only, and a save gives every line
// its own end back.
#include <gtest/gtest.h>

#include "macos/app/helpers/LineEnds.h"

namespace {

TEST(LineEnds, TheEditorGetsLineFeedsAndTheFileItsOwnEndsBack) {
  struct Case {
    const char* what;
    std::string file;
    std::string editor;
    // The end found most often in the file. The mixed case has two CR LF, one LF and one CR, so CR
    // LF wins. With no ends at all, or with three different separators, the expected answer is a
    // line feed.
    std::string most_used;
  };
  const std::vector<Case> cases{
      {"line feeds", "a\nb\n", "a\nb\n", "\n"},
      {"CR LF", "a\r\nb\r\n", "a\nb\n", "\r\n"},
      {"CR", "a\rb\r", "a\nb\n", "\r"},
      {"mixed, CR LF most", "a\r\nb\nc\r\nd\re", "a\nb\nc\nd\ne", "\r\n"},
      {"no end at the end", "a\r\nb", "a\nb", "\r\n"},
      {"separators", "a\u2028b\u2029c\u0085d", "a\nb\nc\nd", "\n"},
      {"empty", "", "", "\n"},
      {"byte-order mark and no-break space", "\ufeffa\u00a0b\r\n", "\ufeffa\u00a0b\n", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LineEnds ends(c.file);
    EXPECT_EQ(ends.editor_text(), c.editor);
    EXPECT_EQ(ends.most_used(), c.most_used);
    // The most used end must not spread to lines that have their own: the mixed case gets its
    // single LF and single CR back although CR LF is the most used.
    EXPECT_EQ(ends.file_text(c.editor), c.file) << "an unchanged text is the file itself";
  }
}

TEST(LineEnds, EditedLinesKeepTheirEndsAndNewLinesTakeTheMostUsed) {
  struct Case {
    const char* what;
    std::string file;
    std::string edited;  // the editor's text after the edit
    std::string saved;
  };
  // A removed line takes its end with it: without b, "a\r\nb\rc\n" loses the CR and c keeps its
  // LF. A last line that had no end gets the most used one when a line follows it, so "a\r\nb"
  // plus c becomes "a\r\nb\r\nc".
  const std::vector<Case> cases{
      {"a character typed mid-line", "one\r\ntwo\rthree\n", "one\ntwXo\nthree\n",
       "one\r\ntwXo\rthree\n"},
      {"a line added in the middle", "a\r\nb\r\nc\n", "a\nnew\nb\nc\n", "a\r\nnew\r\nb\r\nc\n"},
      {"a line removed", "a\r\nb\rc\n", "a\nc\n", "a\r\nc\n"},
      {"two lines changed", "a\nb\r\nc\rd", "a\nB\nC\nd", "a\nB\r\nC\rd"},
      {"a new last line", "a\r\nb", "a\nb\nc", "a\r\nb\r\nc"},
      {"the last line ends now", "a\r\nb", "a\nb\n", "a\r\nb\r\n"},
      {"the end of the last line removed", "a\r\nb\r\n", "a\nb", "a\r\nb"},
      {"everything replaced", "x\ry\r", "1\n2\n3", "1\r2\r3"},
      {"typed at the start", "a\u2028b", "Xa\nb", "Xa\u2028b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineEnds(c.file).file_text(c.edited), c.saved);
  }
}

}  // namespace
