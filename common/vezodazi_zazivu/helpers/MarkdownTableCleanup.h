#pragma once
// The pipe-table clean-up of the editor's Cleanup Table command: a text goes in, the same text
// comes out with every pipe table in it realigned. The cells of a column are filled out with
// spaces to one width, the separator row is redrawn to those widths with the column's alignment
// marks, and each table is indented like its first row line. Everything else comes back as it
// stood.
//
// A row line is a line whose content, apart from leading and trailing white space, begins and ends
// with "|" and holds at least one character between them. Consecutive row lines form a block; a
// block with a separator row (cells of an optional colon, hyphens, an optional colon) and at least
// one other row is rebuilt, any other block comes back exactly as it stood. Only the line feed
// separates lines; a carriage return before it is trailing white space of a row.
//
// Lengths are UTF-16 units (a character outside the Basic Multilingual Plane counts two). A row
// with more cells than the block's first row keeps them all: those columns get their own widths
// and are aligned left when the separator row has no cell for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace MarkdownTransforms {

class TableCleanup {
 public:
  enum class Alignment { Left, Right, Center };
  using Row = std::vector<std::u16string>;

  // The whole clean-up of a text.
  std::u16string process_text(std::u16string_view text) const;
  std::string process_text(std::string_view utf8) const;

  // The cells of a row body (from its first to its last "|"): one per stretch between two
  // neighbouring pipes, trimmed of ASCII white space, empty cells included.
  static Row parse_cells(std::u16string_view body);
  // Whether every cell is a separator cell (and there is one at least).
  static bool is_header(const Row& cells);
  static Alignment alignment_of(std::u16string_view separator_cell);
  // The rebuilt table, every line ending with a line feed. `header_count` is the number of rows
  // that stood above the block's last separator row.
  static std::u16string build_table(const std::vector<Row>& rows, int64_t indentation,
                                    const std::vector<Alignment>& alignments, size_t header_count);
  static void render_preamble(std::u16string& output, int64_t indentation);
  static std::u16string align_text(std::u16string_view text, Alignment alignment, size_t width);
  static void render_row(const Row& row, std::u16string& output, const std::vector<size_t>& widths,
                         const std::vector<Alignment>& alignments);
  static void render_header(const std::vector<Alignment>& alignments, std::u16string& output,
                            const std::vector<size_t>& widths);
};

}  // namespace MarkdownTransforms
