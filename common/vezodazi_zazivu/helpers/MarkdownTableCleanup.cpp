/*
 * Goes through the text once, line by line, copying other lines to the output and gathering
 * consecutive row lines in a Block. The block holds its lines both as they stood and as parsed
 * cells, because only at its end is it known whether it is a table. Closing it then writes either
 * the rebuilt table or the untouched lines. build_table first measures all columns and then draws
 * each line with the render functions, which append to one shared output string.
 */
#include "common/vezodazi_zazivu/helpers/MarkdownTableCleanup.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/TextRanges.h"

namespace MarkdownTransforms {

namespace {

namespace text = platform::foundation::text;

// Narrower than the white space accepted around a row: a no-break space inside a cell is content
// and survives trimming.
bool is_ascii_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && is_ascii_space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back()))
    s.remove_suffix(1);
  return s;
}

// At least one hyphen must be left once the colons are off, so "-" and ":-:" pass while ":" and
// "::" do not.
bool is_separator_cell(std::u16string_view cell) {
  if (!cell.empty() && cell.front() == u':') cell.remove_prefix(1);
  if (!cell.empty() && cell.back() == u':') cell.remove_suffix(1);
  return !cell.empty() &&
         std::all_of(cell.begin(), cell.end(), [](char16_t c) { return c == u'-'; });
}

// A row line: its indentation (white space before the first "|") and its body, from the first
// to the last "|", when only white space follows the body and it holds a character between them.
struct RowLine {
  size_t indentation;
  std::u16string_view body;
};

std::optional<RowLine> row_line(std::u16string_view line) {
  size_t first = 0;
  while (first < line.size() && text::is_white_space(line[first]))
    ++first;
  size_t end = line.size();
  while (end > first && text::is_white_space(line[end - 1]))
    --end;
  // Three units are the least a row can have, a pipe, one character and a pipe: "| |" is a row,
  // "||" is not. The length is tested first, so a blank line is never indexed.
  if (end - first < 3 || line[first] != u'|' || line[end - 1] != u'|') return std::nullopt;
  return RowLine{first, line.substr(first, end - first)};
}

// The block of row lines being collected.
struct Block {
  bool open = false;
  std::u16string lines;  // as they stood, for a block that is not rebuilt
  int64_t indentation = 0;
  std::vector<TableCleanup::Row> rows;
  // Unset until a separator row is met; without it the block is written back as it stood.
  std::optional<std::vector<TableCleanup::Alignment>> alignments;
  // Counts the rows above the latest separator row. Separator rows themselves are never put into
  // `rows`.
  size_t header_count = 0;
};

}  // namespace

// A pipe that ends one cell also starts the next, so "|a| b |" gives "a" and "b". Whatever follows
// the last pipe is not a cell.
TableCleanup::Row TableCleanup::parse_cells(std::u16string_view body) {
  Row cells;
  size_t pipe = body.find(u'|');
  while (pipe != std::u16string_view::npos) {
    const size_t next = body.find(u'|', pipe + 1);
    if (next == std::u16string_view::npos) break;
    cells.emplace_back(trim(body.substr(pipe + 1, next - pipe - 1)));
    pipe = next;
  }
  return cells;
}

bool TableCleanup::is_header(const Row& cells) {
  // all_of is true for an empty list, hence the separate test for no cells.
  return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const std::u16string& c) {
    return is_separator_cell(c);
  });
}

TableCleanup::Alignment TableCleanup::alignment_of(std::u16string_view cell) {
  const bool starts = !cell.empty() && cell.front() == u':';
  const bool ends = !cell.empty() && cell.back() == u':';
  if (starts && ends) return Alignment::Center;
  if (ends) return Alignment::Right;
  return Alignment::Left;
}

std::u16string TableCleanup::process_text(std::u16string_view input) const {
  std::u16string output;
  output.reserve(input.size() + input.size() / 8);
  Block block;
  // Has to run at each line that is no row and once more after the loop; otherwise a table at the
  // very end of the text would be lost.
  auto close_block = [&] {
    if (!block.open) return;
    if (block.alignments && !block.rows.empty())
      output += build_table(block.rows, block.indentation, *block.alignments, block.header_count);
    else
      output += block.lines;
    block = Block{};
  };
  size_t start = 0;
  while (start < input.size()) {
    const size_t feed = input.find(u'\n', start);
    const size_t end = feed == std::u16string_view::npos ? input.size() : feed + 1;
    const std::u16string_view line = input.substr(start, end - start);
    // Moved on before the row test, because the `continue` below would otherwise read the same
    // line forever.
    start = end;
    const auto row = row_line(line);
    if (!row) {
      close_block();
      output += line;
      continue;
    }
    if (!block.open) {
      block.open = true;
      // The first row line sets the indentation for the whole table; that of later rows is dropped
      // on a rebuild.
      block.indentation = static_cast<int64_t>(row->indentation);
    }
    block.lines += line;
    Row cells = parse_cells(row->body);
    // The first separator row fixes the alignments. A later one only moves header_count, so for a,
    // separator, b, separator the count ends at 2 and the second separator is not drawn again.
    if (is_header(cells)) {
      if (!block.alignments) {
        block.alignments.emplace();
        for (const auto& cell : cells)
          block.alignments->push_back(alignment_of(cell));
      }
      block.header_count = block.rows.size();
    } else {
      block.rows.push_back(std::move(cells));
    }
  }
  close_block();
  return output;
}

std::string TableCleanup::process_text(std::string_view utf8) const {
  // The converted UTF-16 text is a temporary that lives until the end of this statement, long
  // enough for the view into it.
  return text::utf8(process_text(std::u16string_view(text::utf16(utf8))));
}

// Rows {a, bbb} and {cc, d} with one header row have widths 2 and 3 and give "| a  | bbb |",
// "|----|-----|" and "| cc | d   |".
std::u16string TableCleanup::build_table(const std::vector<Row>& rows, int64_t indentation,
                                         const std::vector<Alignment>& alignments,
                                         size_t header_count) {
  if (rows.empty()) return {};
  // Every column any row has gets a width, so that cells beyond the first row's keep their text.
  size_t columns = 0;
  for (const auto& row : rows)
    columns = std::max(columns, row.size());
  std::vector<size_t> widths(columns, 0);
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], row[i].size());

  const bool has_header = header_count > 0;
  // When the separator row came first, a blank header with as many cells as the first row is drawn
  // above it, and all rows become body rows.
  const Row empty_header(rows.front().size());
  const Row& header = has_header ? rows.front() : empty_header;
  std::u16string output;
  render_preamble(output, indentation);
  render_row(header, output, widths, alignments);
  render_preamble(output, indentation);
  render_header(alignments, output, widths);
  // Only the first row was drawn as header; further rows that stood above the separator follow
  // below it.
  for (size_t i = has_header ? 1 : 0; i < rows.size(); ++i) {
    render_preamble(output, indentation);
    render_row(rows[i], output, widths, alignments);
  }
  return output;
}

void TableCleanup::render_preamble(std::u16string& output, int64_t indentation) {
  // A negative count would turn into a huge size in the cast, so it is raised to 0.
  output.append(static_cast<size_t>(std::max<int64_t>(indentation, 0)), u' ');
  output += u'|';
}

std::u16string TableCleanup::align_text(std::u16string_view text, Alignment alignment,
                                        size_t width) {
  // Text that is too long is never cut, and the early return keeps the unsigned subtraction below
  // from wrapping.
  if (text.size() >= width) return std::u16string(text);
  const size_t missing = width - text.size();
  size_t before = 0;
  if (alignment == Alignment::Right)
    before = missing;
  else if (alignment == Alignment::Center)
    before = missing / 2;
  std::u16string out(before, u' ');
  out += text;
  out.append(missing - before, u' ');
  return out;
}

void TableCleanup::render_row(const Row& row, std::u16string& output,
                              const std::vector<size_t>& widths,
                              const std::vector<Alignment>& alignments) {
  // The leading pipe must already be there from render_preamble. A row with fewer cells is not
  // filled up to the column count.
  for (size_t i = 0; i < row.size(); ++i) {
    const Alignment alignment = i < alignments.size() ? alignments[i] : Alignment::Left;
    const size_t width = i < widths.size() ? widths[i] : 0;
    output += u' ';
    output += align_text(row[i], alignment, width);
    output += u" |";
  }
  output += u'\n';
}

void TableCleanup::render_header(const std::vector<Alignment>& alignments, std::u16string& output,
                                 const std::vector<size_t>& widths) {
  // Draws one cell per alignment, each two wider than the column to match the spaces around a
  // cell's text: width 3 gives "-----", "----:" or ":---:".
  for (size_t i = 0; i < alignments.size(); ++i) {
    const size_t width = i < widths.size() ? widths[i] : 0;
    switch (alignments[i]) {
      case Alignment::Left:
        output.append(width + 2, u'-');
        break;
      case Alignment::Right:
        output.append(width + 1, u'-');
        output += u':';
        break;
      case Alignment::Center:
        output += u':';
        output.append(width, u'-');
        output += u':';
        break;
    }
    output += u'|';
  }
  output += u'\n';
}

}  // namespace MarkdownTransforms
