#include "common/vezodazi_zazivu/helpers/MarkdownLinkText.h"

#include "common/vezodazi_zazivu/helpers/MarkdownLinkDestination.h"
#include "platform/foundation/TextRanges.h"

namespace MarkdownLinkText {

namespace {

bool is_letter_or_digit(std::u16string_view text, size_t at) {
  return at < text.size() && platform::foundation::text::is_alphanumeric(text.substr(at, 1));
}

bool needs_backslash(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  switch (c) {
    case u'\\':
    case u'[':
    case u']':
    case u'`':
    case u'*':
    case u'~':
    case u'^':
    case u'<':
    case u'$':
    case u'|':
      return true;
    case u'(':
      return i > 0 && text[i - 1] == u'\\';
    case u'_':
      return !(i > 0 && is_letter_or_digit(text, i - 1) && is_letter_or_digit(text, i + 1));
    case u'+':
    case u'=':
      return (i > 0 && text[i - 1] == c) || (i + 1 < text.size() && text[i + 1] == c);
    case u'&':
      return MarkdownLinkDestination::begins_entity(text, i, true);
    default:
      return false;
  }
}

}  // namespace

std::u16string link_text(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (needs_backslash(text, i)) out += u'\\';
    out += text[i];
  }
  return out;
}

}  // namespace MarkdownLinkText
