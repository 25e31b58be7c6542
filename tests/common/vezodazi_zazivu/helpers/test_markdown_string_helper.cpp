// The Markdown line rules: what Return inserts in list items and block quotes, heading markers,
// indentation, tab stops and the quote and list conversions, as tables of texts with the cursor.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/vezodazi_zazivu/helpers/MarkdownStringHelper.h"
#include "platform/foundation/TextRanges.h"

namespace {

namespace text = platform::foundation::text;
using namespace MarkdownStringHelper;

// A text with the cursor marked by "‸" (the mark is taken out); no mark: the cursor at the end.
struct Cursor {
  std::u16string text;
  int64_t position;
};

Cursor at_cursor(const std::string& marked) {
  std::u16string s = text::utf16(marked);
  const size_t mark = s.find(u'\u2038');
  if (mark == std::u16string::npos) return {s, static_cast<int64_t>(s.size())};
  s.erase(mark, 1);
  return {s, static_cast<int64_t>(mark)};
}

std::string u8(const std::u16string& s) {
  return text::utf8(s);
}

// What a rule's edit does to the text: the range removed, the text inserted at the cursor.
std::string applied(const Cursor& c, const MarkdownEdit& edit) {
  std::u16string s = c.text;
  int64_t cursor = c.position;
  if (edit.replace_range) {
    s.erase(static_cast<size_t>(edit.replace_range->location),
            static_cast<size_t>(edit.replace_range->length));
    cursor = edit.replace_range->location;
  }
  s.insert(static_cast<size_t>(cursor), edit.insert_text);
  cursor += static_cast<int64_t>(edit.insert_text.size());
  s.insert(static_cast<size_t>(cursor), u"\u2038");
  return u8(s);
}

// A continuation's edit: nothing, or the text it inserts and the text of the range it removes.
void expect_continuation(const Cursor& at, const std::optional<MarkdownEdit>& edit,
                         const std::optional<std::string>& insert,
                         const std::optional<std::string>& replaced, const char* line) {
  SCOPED_TRACE(std::string("«") + line + "»");
  ASSERT_EQ(edit.has_value(), insert.has_value());
  if (!edit) return;
  EXPECT_EQ(u8(edit->insert_text), *insert);
  ASSERT_EQ(edit->replace_range.has_value(), replaced.has_value());
  if (edit->replace_range) {
    EXPECT_EQ(u8(at.text.substr(static_cast<size_t>(edit->replace_range->location),
                                static_cast<size_t>(edit->replace_range->length))),
              *replaced);
  }
}

struct ListCase {
  const char* line;  // the cursor at "‸", else at the end
  std::optional<std::string> insert;
  std::optional<std::string> replaced;  // the text of the range to remove
  bool autoincrement = true;
};

TEST(MarkdownLineRules, ReturnInAListItem) {
  const std::vector<ListCase> cases{
      // Bullets, with the marker copied and trimmed to one space.
      {"- item", "\n- ", {}},
      {"+ item", "\n+ ", {}},
      {"* item", "\n* ", {}},
      {"  - item", "\n  - ", {}},
      {"-   item", "\n- ", {}},
      {"\t- item", "\n\t- ", {}},
      // Task boxes are copied; an upper-case X is no box.
      {"- [x] done", "\n- [x] ", {}},
      {"- [ ] task", "\n- [ ] ", {}},
      {"- [X] x", "\n- ", {}},
      {"- [x]", "\n- ", {}},
      // Numbers count up, or not; leading zeros go; any length.
      {"9. nine", "\n10. ", {}},
      {"9. nine", "\n9. ", {}, false},
      {"1. [ ] a", "\n2. [ ] ", {}},
      {"3. [x] c", "\n3. [x] ", {}, false},
      {"007. x", "\n8. ", {}},
      {"007. x", "\n7. ", {}, false},
      {"0. x", "\n1. ", {}},
      {"99999999999999999999. x", "\n100000000000000000000. ", {}},
      // Both markers: the bullet wins.
      {"- 1. x", "\n- ", {}},
      // A no-break space is indentation, and white space after a marker.
      {"\u00A0- item", "\n\u00A0- ", {}},
      {"-\u00A0item", "\n- ", {}},
      // Empty items: the marker goes.
      {"- ", "\n", "- "},
      {"  3. ", "\n  ", "3. "},
      {"  - ", "\n  ", "- "},
      {"- ‸item", "\n", "- "},
      {"- 1. ", "\n", "- "},
      {"- [ ] ", "\n", "- [ ] "},
      // Plain text.
      {"-item", std::nullopt, {}},
      {"1.2. x", std::nullopt, {}},
      {"plain", std::nullopt, {}},
      {"#. x", std::nullopt, {}},
      // The cursor exactly before the first non-blank character.
      {"  ‸- item", std::nullopt, {}},
      {"‸- item", std::nullopt, {}},
      // White space only before the cursor.
      {" ‸ - item", "\n ", {}},
      {"", std::nullopt, {}},
      {"abc\n", std::nullopt, {}},
      {"abc\n  ", std::nullopt, {}},
      {"abc\n  ‸\nxyz", "\n  ", {}},
      {"abc\n‸\n  xyz", "\n", {}},
      // Only the cursor's line counts.
      {"- one\ntwo", std::nullopt, {}},
      {"one\n- two", "\n- ", {}},
      {"- a‸b", "\n- ", {}},
  };
  for (const auto& c : cases) {
    const Cursor at = at_cursor(c.line);
    const auto edit = md_insert_next_list_item(at.text, at.position, c.autoincrement);
    expect_continuation(at, edit, c.insert, c.replaced, c.line);
  }
}

TEST(MarkdownLineRules, AnEmptyItemOnALaterLineIsRemovedInPlace) {
  const Cursor at = at_cursor("- a\n  - ‸");
  const auto edit = md_insert_next_list_item(at.text, at.position);
  ASSERT_TRUE(edit);
  EXPECT_EQ(applied(at, *edit), "- a\n  \n  ‸");
}

TEST(MarkdownLineRules, ReturnInABlockQuote) {
  struct Case {
    const char* line;
    std::optional<std::string> insert;
    std::optional<std::string> replaced;
  };
  const std::vector<Case> cases{
      {"> quoted", "\n> ", {}},     {"> > deep", "\n> > ", {}},
      {">>deep", "\n>>", {}},       {">x", "\n>", {}},
      {"> - item", "\n> ", {}},     {"> ", "\n", "> "},
      {"> > ", "\n", "> > "},       {">>", "\n", ">>"},
      {"  > x", std::nullopt, {}},  {"- > x", std::nullopt, {}},
      {"", std::nullopt, {}},       {"> a\n‸", std::nullopt, {}},
      {"> a\nb", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const Cursor at = at_cursor(c.line);
    const auto edit = md_get_blockquote_indent(at.text, at.position);
    expect_continuation(at, edit, c.insert, c.replaced, c.line);
  }
  // The list rule does not take a quoted item.
  const Cursor quoted = at_cursor("> - item");
  EXPECT_FALSE(md_insert_next_list_item(quoted.text, quoted.position));
  const Cursor listed = at_cursor("- > x");
  EXPECT_EQ(u8(md_insert_next_list_item(listed.text, listed.position)->insert_text), "\n- ");
}

TEST(MarkdownLineRules, HeadingMarkers) {
  struct Case {
    const char* text;
    TextRange range;
  };
  const std::vector<Case> cases{
      {"## Title", {0, 3}},  {"Title", {0, 0}},         {"‸ab\n## x", {0, 0}},
      {"ab‸\n## x", {0, 0}}, {"ab\n## x‸", {3, 3}},     {"#Title", {0, 0}},
      {"# ", {0, 2}},        {"#########‸ x", {0, 10}}, {"########## x", {0, 0}},
      {"", {0, 0}},          {"a\n‸", {2, 0}},
  };
  for (const auto& c : cases) {
    const Cursor at = at_cursor(c.text);
    EXPECT_EQ(md_get_heading(at.text, at.position), c.range) << c.text;
  }
}

TEST(MarkdownLineRules, IndentationAndTabStops) {
  EXPECT_EQ(u8(md_get_line_indent(at_cursor("  ‸  x").text, 2)), "  ");
  EXPECT_EQ(u8(md_get_line_indent(u"x  y", 3)), "");
  EXPECT_EQ(u8(md_get_line_indent(u"a\n\t b", 5)), "\t ");
  EXPECT_EQ(md_spaces_for_tab(u"", 0), u"    ");
  EXPECT_EQ(md_spaces_for_tab(u"abcdefgh", 5), u"   ");
  EXPECT_EQ(md_spaces_for_tab(u"abcdefgh", 7), u" ");
  EXPECT_EQ(md_spaces_for_tab(u"abcdefgh", 4), u"    ");
  EXPECT_EQ(md_spaces_for_tab(u"abcdefgh\nab", 10), u"   ");
}

TEST(MarkdownLineRules, QuoteAndListConversions) {
  struct Case {
    const char* text;
    std::optional<ListKind> kind;  // none: the block quote
    const char* converted;
    int64_t added;
  };
  const std::vector<Case> cases{
      {"a\nb", ListKind::Ordered, "1. a\n1. b", 6},
      {"a\nb\n", std::nullopt, "> a\n> b\n", 4},
      {"", std::nullopt, "> ", 2},
      {"", ListKind::Task, "- [ ] ", 6},
      {"", ListKind::Bullet, "- ", 2},
      {"a\n\nb", ListKind::Bullet, "- a\n- \n- b", 6},
      {"- a\n", ListKind::Bullet, "- - a\n", 2},
      {"x", ListKind::Task, "- [ ] x", 6},
      {"\n", std::nullopt, "> \n", 2},
  };
  for (const auto& c : cases) {
    const MarkdownEdit edit = c.kind ? md_convert_to_list(text::utf16(c.text), *c.kind)
                                     : md_convert_to_blockquote(text::utf16(c.text));
    EXPECT_EQ(u8(edit.insert_text), c.converted) << c.text;
    EXPECT_EQ(edit.num_chars_added, c.added) << c.text;
    EXPECT_FALSE(edit.replace_range);
  }
}

TEST(MarkdownLineRules, PositionsOutsideTheTextAreClamped) {
  EXPECT_EQ(u8(md_insert_next_list_item(u"- a", 99)->insert_text), "\n- ");
  EXPECT_FALSE(md_insert_next_list_item(u"- a", -5));
  EXPECT_EQ(md_get_heading(u"# a", 99), (TextRange{0, 2}));
  EXPECT_FALSE(md_get_blockquote_indent(u"> a", -1));
  EXPECT_EQ(md_spaces_for_tab(u"ab", 99), u"  ");
}

}  // namespace
