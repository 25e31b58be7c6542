#pragma once
// The destination of a Markdown link or image made from a dropped file path or address, written so
// that the page's renderer reads the link and its target is the dropped one.
//
// The renderer (markdown-it 8.3.1) ends a bare destination at a space, a control character or an
// unbalanced parenthesis, and accepts no space or line break even between angle brackets; in both
// forms a backslash escapes the punctuation after it and an entity ("&amp;") is decoded. So:
//
// - a space, a tab, any other control character and DEL are percent-encoded (UTF-8 bytes, "%20"):
//   no form of the destination can hold them as they are, and the URL the renderer makes of the
//   destination encodes them so anyway;
// - "\", "<" and ">" get a backslash, and so does an "&" that would begin an entity;
// - a destination that holds a parenthesis is written between angle brackets, where parentheses
//   need no balance;
// - everything else is left as it is, so an ordinary path or address reads as it was dropped.
//
// A file path is a path, not a URL: its "%" before two hexadecimal digits, "#" and "?" are
// percent-encoded too, since the renderer's URL would read them as an escape, a fragment and a
// query. An address keeps them: there they mean what they say.

#include <string>
#include <string_view>

namespace MarkdownLinkDestination {

enum class Target { FilePath, Address };

std::u16string destination(std::u16string_view target, Target kind);

}  // namespace MarkdownLinkDestination
