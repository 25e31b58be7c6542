#include "common/vezodazi_zazivu/helpers/MarkdownLinkDestination.h"

namespace MarkdownLinkDestination {

namespace {

bool is_hex_digit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool is_ascii_letter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether a percent escape ("%" and two hexadecimal digits) begins at `at`.
bool is_escape(std::u16string_view text, size_t at) {
  return at + 2 < text.size() && is_hex_digit(text[at + 1]) && is_hex_digit(text[at + 2]);
}

void append_percent(std::u16string& out, char16_t c) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  out += u'%';
  out += kHex[(c >> 4) & 0xF];
  out += kHex[c & 0xF];
}

// Whether an entity reference as the renderer decodes it begins at `at` (an "&"): a letter, or
// with `numeric` also "#", then 1 to 31 letters or digits, then ";" ("&amp;", "&#65;").
bool begins_entity(std::u16string_view text, size_t at, bool numeric) {
  size_t i = at + 1;
  if (i >= text.size()) return false;
  if (!is_ascii_letter(text[i]) && !(text[i] == u'#' && numeric)) return false;
  const size_t first = ++i;
  while (i < text.size() && i - first < 31 &&
         (is_ascii_letter(text[i]) || (text[i] >= u'0' && text[i] <= u'9')))
    ++i;
  return i > first && i < text.size() && text[i] == u';';
}

}  // namespace

std::u16string destination(std::u16string_view target, Target kind) {
  std::u16string out;
  out.reserve(target.size());
  bool parenthesis = false;
  for (size_t i = 0; i < target.size(); ++i) {
    const char16_t c = target[i];
    // What a path holds that the renderer's URL would read as its own syntax (so a path's "#" is
    // written encoded, and only a letter after an "&" can begin an entity there).
    const bool url_syntax =
        kind == Target::FilePath && (c == u'#' || c == u'?' || (c == u'%' && is_escape(target, i)));
    if (c <= u' ' || c == u'\x7f' || url_syntax) {
      append_percent(out, c);
      continue;
    }
    if (c == u'\\' || c == u'<' || c == u'>' ||
        (c == u'&' && begins_entity(target, i, kind == Target::Address)))
      out += u'\\';
    parenthesis |= c == u'(' || c == u')';
    out += c;
  }
  return parenthesis ? u"<" + out + u">" : out;
}

}  // namespace MarkdownLinkDestination
