#pragma once
// The text of a Markdown link or image made from a dropped title (or address): the title as it was
// dropped, with only what would end or break the link written otherwise.
//
// - "[" and "]" get a backslash: inside a link's brackets the renderer (markdown-it 8.3.1) ends the
//   text at an unbalanced "]" and nests or ends links at the others, so a title such as
//   "Chapter 1] notes" would leave no link at all;
// - "\" gets a backslash, so that a backslash of the title never escapes the bracket after it (nor
//   the closing one of the link) and shows as it was;
// - a line end (line feed, carriage return, CR LF, U+0085, U+2028, U+2029) becomes a space: a blank
//   line would end the paragraph, and a line that begins a heading, a list or a table row would
//   end it too, while the page shows a single line break inside a paragraph as a space anyway.
//
// Everything else is the title's own and stays as it is, markup included: the page reads a title's
// "*", "_", "`" or "<" as it reads them anywhere in the note's text.

#include <string>
#include <string_view>

namespace MarkdownLinkText {

std::u16string link_text(std::u16string_view text);

}  // namespace MarkdownLinkText
