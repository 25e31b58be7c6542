#pragma once
// The text of a Markdown link or image made from a dropped title (or address), written so that the
// page's renderer reads one link and shows the text as it was dropped.
//
// Inside a link's brackets the renderer (markdown-it 8.3.1 with the pages' plugins) reads markup:
// an unbalanced "[" or "]" ends or nests the link text, and a code span, an HTML tag, an autolink,
// a formula or a subscript that opens inside the text can run past its closing "]", so that no
// link is read at all; emphasis and the other marks change what the text shows. A backslash before
// ASCII punctuation shows that character as it is, so the characters that could begin markup get
// one:
//
// - always "\", "[", "]", "`", "*", "~", "^", "<", "$" and "|" (a table cell's end), and a "("
//   right after a backslash (a formula's start, "\\(");
// - "_" unless it stands between two letters or digits, where it can neither open nor close
//   emphasis ("snake_case" stays as it is);
// - "+" and "=" when doubled ("++" and "==" mark insertions and highlights);
// - an "&" that would begin an entity ("&amp;").
//
// Everything else stays as dropped, so an ordinary title reads as it was. What escapes cannot
// change stays the renderer's, as in all of the page's text: its typography (quotes, dashes,
// "(c)"), and a box ("[ ]", "[x]", "[-]", "[_]") followed by a space, which its task-box rule
// draws as a task box wherever it stands in a text.

#include <string>
#include <string_view>

namespace MarkdownLinkText {

std::u16string link_text(std::u16string_view text);

}  // namespace MarkdownLinkText
