#include "common/vezodazi_zazivu/helpers/MarkdownLinkText.h"

namespace MarkdownLinkText {

namespace {

bool is_line_end(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

}  // namespace

std::u16string link_text(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (is_line_end(c)) {
      // CR LF is one line end.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u' ';
      continue;
    }
    if (c == u'\\' || c == u'[' || c == u']') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace MarkdownLinkText
