#pragma once
// Lines of a note and lines of its page. A note's page is rendered from the note's text without
// its front-matter block, and the renderer marks blocks with the line they start on, counted from
// 0 in that rendered text (`data-source-line`). The editor and the model count lines of the whole
// note: the pending cursor line from 1, task-box lines from 0. Every conversion between the two
// goes through here, and lines are split as the renderer splits them ("\r\n", "\r" and "\n" each
// end one line).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NotePageLines {

// The number of lines of the front-matter block (and what goes with it) that the page leaves out.
int64_t front_matter_lines(std::string_view note_text);

// The page line (from 0) of a note line counted from 1; the first page line for a line inside
// the front matter.
int64_t page_line_for_cursor_line(int64_t cursor_line, int64_t front_matter_lines);
// The note line (from 0) of a page line (from 0).
int64_t note_line_for_page_line(int64_t page_line, int64_t front_matter_lines);

// The text's lines, each with its line end.
std::vector<std::string_view> split_lines(std::string_view text);

// The line with its first "[ ]" made "[x]", or else its first "[x]" made "[ ]" (lower-case x
// only); nothing when it holds neither.
std::optional<std::string> toggled_task_line(std::string_view line);

// A task-box index from the page: a whole number of 0 or more that fits an index (a number loses
// its fraction; a text must be such a number). Nothing for anything else.
std::optional<int64_t> line_index_from(double number);
std::optional<int64_t> line_index_from(std::string_view text);

}  // namespace NotePageLines
