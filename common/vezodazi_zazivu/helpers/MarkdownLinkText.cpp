/*
 * Copies the text in one pass over its UTF-16 units, reading only the input, so an added backslash
 * is never itself escaped.
 */
#include "common/vezodazi_zazivu/helpers/MarkdownLinkText.h"

#include "platform/foundation/TextRanges.h"

namespace MarkdownLinkText {

std::u16string link_text(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (platform::foundation::text::is_line_terminator(c)) {
      // CR LF is one line end.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u' ';
      continue;
    }
    // Worked through, `a]` gives `a\]`, and `\]` gives `\\\]`.
    if (c == u'\\' || c == u'[' || c == u']') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace MarkdownLinkText
