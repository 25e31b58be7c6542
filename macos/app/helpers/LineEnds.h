#pragma once
// The line ends of a note's file while the editor holds its text. The editor holds line feeds
// only; the file keeps whatever it had: CR LF, CR, LF, U+0085, U+2028 or U+2029, mixed as they
// were, and a last line with or without an end.
//
// `file_text` gives an edited text its line ends back. Lines are matched by content: the lines
// the edit left alone at the start and at the end of the text keep their own ends, the changed
// lines between them take the ends of the lines they replaced, line by line, and lines the edit
// added take the end the note uses most (a line feed when the note has none). So a character
// typed into a line changes the file by that character and nothing else.

#include <string>
#include <string_view>
#include <vector>

class LineEnds {
 public:
  // The file's text as read.
  explicit LineEnds(std::string_view file_text = {});

  // The file's text with every line end a line feed: what the editor shows.
  const std::string& editor_text() const { return editor_text_; }
  // The file's text for a text of the editor (line feeds only).
  std::string file_text(std::string_view editor_text) const;
  // The end that new lines get: the one of CR LF, CR and LF the file uses most.
  const std::string& most_used() const { return most_used_; }
  // Every line end, counted from the file's first line.
  const std::vector<std::string>& ends() const { return ends_; }

 private:
  std::string editor_text_;
  std::vector<std::string> lines_;  // the file's lines without their ends
  std::vector<std::string> ends_;   // one per line but the last
  std::string most_used_ = "\n";
};
