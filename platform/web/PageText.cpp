/*
 * Turns a page's HTML into the text that gets published, and values into script literals, by plain
 * scans over bytes. prepared_page drives the page path: rewrite_file_urls copies the markup while
 * shortening its file references, then with_page_head splices the policy and script elements into
 * that copy. The scanner is no full HTML parser: it knows comments, start tags with their
 * attributes and raw text elements, and passes the rest through. Nothing but constants is kept
 * between calls, and script_string_literal stands apart from the page path.
 */
#include "platform/web/PageText.h"

#include <array>
#include <cstdio>

#include "platform/html/Serializer.h"

namespace platform::web {

namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The five characters HTML counts as white space; std::isspace would add the vertical tab and
// follow the C locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Folds ASCII only, so the bytes of multi-byte UTF-8 characters pass unchanged whatever the
// locale.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix must already be lower case, since only the text is folded. When `at` lies beyond the
// end the subtraction wraps to a huge number, and the second test is what refuses it before any
// character is read.
bool starts_with_ci(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size() || at > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[at + i]) != prefix[i]) return false;
  return true;
}

// The position of the first case-insensitive occurrence of `needle` (lower case) at or after
// `from`, or npos.
size_t find_ci(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (starts_with_ci(text, i, needle)) return i;
  return std::string_view::npos;
}

// Elements whose content is not markup: copied as they stand up to their end tag.
bool is_raw_text_element(std::string_view name) {
  static constexpr std::array<std::string_view, 8> names = {
      "script", "style", "textarea", "title", "xmp", "noembed", "noframes", "plaintext"};
  for (auto n : names)
    if (n == name) return true;
  return false;
}

bool is_url_attribute(std::string_view name) {
  return name == "href" || name == "src" || name == "poster";
}

// The attribute value with a leading "file:" URL turned into its path; the value as it stands
// when it is no such URL (or names another host).
std::string rewritten_value(std::string_view value) {
  size_t start = 0;
  while (start < value.size() && is_space(value[start]))
    ++start;
  if (!starts_with_ci(value, start, "file:")) return std::string(value);
  size_t rest = start + 5;
  if (starts_with_ci(value, rest, "//")) {
    const size_t host_start = rest + 2;
    size_t host_end = host_start;
    while (host_end < value.size() && value[host_end] != '/')
      ++host_end;
    const std::string_view host = value.substr(host_start, host_end - host_start);
    std::string lowered;
    for (char c : host)
      lowered += lower(c);
    if (!lowered.empty() && lowered != "localhost") return std::string(value);
    if (host_end >= value.size()) return std::string(value);  // "file://" alone
    rest = host_end;
  } else if (rest >= value.size() || value[rest] != '/') {
    return std::string(value);  // "file:relative" names no absolute path
  }
  return std::string(value.substr(0, start)) + std::string(value.substr(rest));
}

}  // namespace

// Copies the input in order and drops only the scheme and the empty or localhost host of a
// rewritten URL. Markup that is cut off comes out cut off in the same place: no quote or tag is
// closed for it.
std::string rewrite_file_urls(std::string_view html) {
  std::string out;
  out.reserve(html.size() + 64);
  const size_t n = html.size();
  size_t i = 0;
  while (i < n) {
    const size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      out.append(html.substr(i));
      break;
    }
    out.append(html.substr(i, lt - i));
    i = lt;
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      const size_t stop = end == std::string_view::npos ? n : end + 3;
      out.append(html.substr(i, stop - i));
      i = stop;
      continue;
    }
    // End tags, the doctype and a bare "<" in text end up here: only the "<" is copied, and the
    // rest follows as text up to the next "<".
    if (i + 1 >= n || !is_ascii_alpha(html[i + 1])) {
      out += '<';
      ++i;
      continue;
    }
    // A start tag: its name, then its attributes up to ">".
    size_t p = i + 1;
    while (p < n && !is_space(html[p]) && html[p] != '>' && html[p] != '/')
      ++p;
    std::string name;
    for (size_t k = i + 1; k < p; ++k)
      name += lower(html[k]);
    out.append(html.substr(i, p - i));
    bool closed = false;
    // Each round moves p forward, or the scan would hang: a stray "=" gives an empty attribute
    // name, but is then consumed as the sign before a value.
    while (p < n) {
      const char c = html[p];
      if (c == '>') {
        out += '>';
        ++p;
        closed = true;
        break;
      }
      if (is_space(c) || c == '/') {
        out += c;
        ++p;
        continue;
      }
      // An attribute name.
      const size_t name_start = p;
      while (p < n && !is_space(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/')
        ++p;
      std::string attribute;
      for (size_t k = name_start; k < p; ++k)
        attribute += lower(html[k]);
      out.append(html.substr(name_start, p - name_start));
      size_t q = p;
      while (q < n && is_space(html[q]))
        ++q;
      // q only looks ahead. Without "=", p stays at the end of the name, so the white space
      // skipped here is copied by the next round.
      if (q >= n || html[q] != '=') continue;  // no value
      out.append(html.substr(p, q + 1 - p));
      p = q + 1;
      while (p < n && is_space(html[p]))
        out += html[p++];
      if (p >= n) break;
      size_t value_start = p;
      size_t value_end;
      char quote = 0;
      if (html[p] == '"' || html[p] == '\'') {
        quote = html[p];
        value_start = p + 1;
        const size_t close = html.find(quote, value_start);
        value_end = close == std::string_view::npos ? n : close;
      } else {
        // An unquoted value may hold slashes, unlike a name, so href=/a/b stays whole. In "href=>"
        // the value is empty and the ">" still closes the tag.
        value_end = p;
        while (value_end < n && !is_space(html[value_end]) && html[value_end] != '>')
          ++value_end;
      }
      const std::string_view value = html.substr(value_start, value_end - value_start);
      if (quote) out += quote;
      if (is_url_attribute(attribute))
        out += rewritten_value(value);
      else
        out.append(value);
      p = value_end;
      // An unterminated quote took the value to the end of the input, so there is no closing quote
      // to copy.
      if (quote && p < n) {
        out += quote;
        ++p;
      }
    }
    i = p;
    // Copying stops just before the end tag, which the main loop then handles like any other. An
    // "<img" inside a script string is thus never scanned as a tag.
    if (closed && is_raw_text_element(name)) {
      const size_t end = find_ci(html, "</" + name, i);
      const size_t stop = end == std::string_view::npos ? n : end;
      out.append(html.substr(i, stop - i));
      i = stop;
    }
  }
  return out;
}

// default-src 'none' refuses every kind of fetch that no other directive names. The qrc: source
// under script-src is what admits kBridgeClientScript; without it the bridge's client would be
// blocked.
const std::string& page_content_security_policy() {
  static const std::string policy =
      "default-src 'none'; script-src 'self' qrc:; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: http: https:; font-src 'self' data:; media-src 'self' http: https:; "
      "frame-src http: https:; connect-src 'self'; object-src 'none'; base-uri 'none'";
  return policy;
}

std::string with_page_head(std::string_view html, const std::vector<std::string>& scripts) {
  // The policy goes before the scripts because a meta policy governs only what comes after it.
  std::string head = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  head += platform::html::escape_attribute_value(page_content_security_policy());
  head += "\">";
  for (const auto& script : scripts) {
    head += "<script src=\"";
    head += platform::html::escape_attribute_value(script);
    head += "\"></script>";
  }

  size_t at = std::string_view::npos;
  for (size_t pos = find_ci(html, "<head", 0); pos != std::string_view::npos;
       pos = find_ci(html, "<head", pos + 5)) {
    // The character after "<head" tells the tag from longer names: "<header>" has "e" there and
    // the search goes on.
    const char next = pos + 5 < html.size() ? html[pos + 5] : '\0';
    if (next == '>' || is_space(next) || next == '/') {
      const size_t close = html.find('>', pos);
      if (close != std::string_view::npos) at = close + 1;
      break;
    }
  }
  if (at == std::string_view::npos) {
    // No head: after the doctype, so that the page keeps its standards mode.
    at = 0;
    size_t start = 0;
    while (start < html.size() && is_space(html[start]))
      ++start;
    if (starts_with_ci(html, start, "<!doctype")) {
      const size_t close = html.find('>', start);
      if (close != std::string_view::npos) at = close + 1;
    }
  }
  std::string out;
  out.reserve(html.size() + head.size());
  out.append(html.substr(0, at));
  out += head;
  out.append(html.substr(at));
  return out;
}

std::string prepared_page(std::string page, bool with_bridge) {
  std::vector<std::string> scripts;
  if (with_bridge) scripts.emplace_back(kBridgeClientScript);
  // The rewritten text is a copy of its own, so page can be released next. Swapping with an empty
  // string gives the memory back, where clear() may keep the capacity.
  std::string rewritten = rewrite_file_urls(page);
  std::string().swap(page);
  return with_page_head(rewritten, scripts);
}

std::string script_string_literal(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative, pass the "< 0x20" test below and
    // be escaped as control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '\'':
        out += "\\'";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
      char buffer[8];
      // Always two hex digits, so a following digit is not drawn in: byte 1 before "2" gives
      // "\x012", read as \x01 and then "2".
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8 / A9) end a line inside older script strings.
    if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
      // Skips the two remaining bytes of the sequence; the loop's own step passes the first.
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '\'';
  return out;
}

}  // namespace platform::web
