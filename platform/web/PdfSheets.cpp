#include "platform/web/PdfSheets.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

namespace platform::web {

namespace {

constexpr size_t npos = std::string_view::npos;

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool is_delimiter(char c) {
  return is_space(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

// The first position at or after `i` that is neither white space nor a comment.
size_t skip_space(std::string_view s, size_t i) {
  while (i < s.size()) {
    if (is_space(s[i])) {
      ++i;
    } else if (s[i] == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    } else {
      break;
    }
  }
  return i;
}

size_t token_end(std::string_view s, size_t i) {
  while (i < s.size() && !is_delimiter(s[i]))
    ++i;
  return i;
}

bool is_integer(std::string_view token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The end of the value that starts at `i` (white space before it allowed): a name, a string, a
// dictionary, an array, a reference ("12 0 R") or any other token. npos when it does not end.
size_t value_end(std::string_view s, size_t i) {
  i = skip_space(s, i);
  if (i >= s.size()) return npos;
  const char c = s[i];
  if (c == '/') return token_end(s, i + 1);
  if (c == '(') {
    int depth = 0;
    for (size_t j = i; j < s.size(); ++j) {
      if (s[j] == '\\') {
        ++j;
      } else if (s[j] == '(') {
        ++depth;
      } else if (s[j] == ')' && --depth == 0) {
        return j + 1;
      }
    }
    return npos;
  }
  if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
    size_t j = i + 2;
    while (true) {
      j = skip_space(s, j);
      if (j + 1 < s.size() && s[j] == '>' && s[j + 1] == '>') return j + 2;
      j = value_end(s, j);
      if (j == npos) return npos;
    }
  }
  if (c == '<') {
    const size_t end = s.find('>', i);
    return end == npos ? npos : end + 1;
  }
  if (c == '[') {
    size_t j = i + 1;
    while (true) {
      j = skip_space(s, j);
      if (j < s.size() && s[j] == ']') return j + 1;
      j = value_end(s, j);
      if (j == npos) return npos;
    }
  }
  if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') return npos;
  const size_t end = token_end(s, i);
  // "12 0 R" is one value.
  if (is_integer(s.substr(i, end - i))) {
    const size_t g = skip_space(s, end);
    const size_t g_end = token_end(s, g);
    if (g_end > g && is_integer(s.substr(g, g_end - g))) {
      const size_t r = skip_space(s, g_end);
      if (r < s.size() && s[r] == 'R' && (r + 1 == s.size() || is_delimiter(s[r + 1])))
        return r + 1;
    }
  }
  return end;
}

struct Entry {
  std::string_view key;                   // without the slash
  size_t value_begin = 0, value_end = 0;  // in the dictionary's text
};

// The entries of the dictionary whose text is `dict` ("<< ... >>"); nothing when it is none.
std::optional<std::vector<Entry>> entries_of(std::string_view dict) {
  if (dict.size() < 4 || dict.substr(0, 2) != "<<" || dict.substr(dict.size() - 2) != ">>")
    return std::nullopt;
  std::vector<Entry> entries;
  size_t i = 2;
  while (true) {
    i = skip_space(dict, i);
    if (i + 2 >= dict.size()) break;  // at the closing ">>"
    if (dict[i] != '/') return std::nullopt;
    const size_t key_end = token_end(dict, i + 1);
    const size_t begin = skip_space(dict, key_end);
    const size_t end = value_end(dict, begin);
    if (end == npos || end > dict.size() - 2) return std::nullopt;
    entries.push_back({dict.substr(i + 1, key_end - i - 1), begin, end});
    i = end;
  }
  return entries;
}

std::optional<std::string_view> value_of(std::string_view dict, const std::vector<Entry>& entries,
                                         std::string_view key) {
  for (const auto& e : entries)
    if (e.key == key) return dict.substr(e.value_begin, e.value_end - e.value_begin);
  return std::nullopt;
}

std::optional<size_t> parse_size(std::string_view token) {
  size_t value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// Numbers written the same whatever the process's locale.
std::string number_text(double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  while (text.size() > 1 && text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// "[x0 y0 x1 y1]" as the rectangle operands "x y width height"; nothing when it is not one.
std::optional<std::string> rectangle_operands(std::string_view box) {
  if (box.size() < 2 || box.front() != '[' || box.back() != ']') return std::nullopt;
  double v[4];
  size_t i = 1;
  for (double& n : v) {
    i = skip_space(box, i);
    const size_t end = token_end(box, i);
    const auto [stop, error] = std::from_chars(box.data() + i, box.data() + end, n);
    if (error != std::errc() || stop != box.data() + end || end == i) return std::nullopt;
    i = end;
  }
  if (skip_space(box, i) != box.size() - 1) return std::nullopt;
  return number_text(std::min(v[0], v[2])) + " " + number_text(std::min(v[1], v[3])) + " " +
         number_text(std::abs(v[2] - v[0])) + " " + number_text(std::abs(v[3] - v[1]));
}

struct XrefObject {
  size_t number = 0;
  int generation = 0;
  size_t offset = 0;
};

struct XrefTable {
  std::vector<XrefObject> objects;  // in use
  size_t trailer_at = 0;            // where "trailer" stands
};

std::optional<XrefTable> read_xref(std::string_view pdf, size_t at) {
  if (pdf.substr(at, 4) != "xref") return std::nullopt;
  XrefTable table;
  size_t i = at + 4;
  auto next_token = [&]() -> std::string_view {
    i = skip_space(pdf, i);
    const size_t end = token_end(pdf, i);
    const std::string_view token = pdf.substr(i, end - i);
    i = end;
    return token;
  };
  while (true) {
    const size_t before = skip_space(pdf, i);
    if (pdf.substr(before, 7) == "trailer") {
      table.trailer_at = before;
      return table;
    }
    const auto first = parse_size(next_token());
    const auto count = parse_size(next_token());
    if (!first || !count || *count > pdf.size() / 18) return std::nullopt;
    for (size_t k = 0; k < *count; ++k) {
      const auto offset = parse_size(next_token());
      const auto generation = parse_size(next_token());
      const std::string_view kind = next_token();
      if (!offset || !generation || (kind != "n" && kind != "f")) return std::nullopt;
      if (kind == "n")
        table.objects.push_back({*first + k, static_cast<int>(*generation), *offset});
    }
  }
}

// The dictionary of the indirect object at `offset` ("N G obj << ... >>"), or nothing when the
// object there is not the one named or not a dictionary.
std::optional<std::string_view> object_dictionary(std::string_view pdf, const XrefObject& object) {
  if (object.offset >= pdf.size()) return std::nullopt;
  const std::string head =
      std::to_string(object.number) + " " + std::to_string(object.generation) + " obj";
  if (pdf.substr(object.offset, head.size()) != head) return std::nullopt;
  const size_t begin = skip_space(pdf, object.offset + head.size());
  if (pdf.substr(begin, 2) != "<<") return std::nullopt;
  const size_t end = value_end(pdf, begin);
  if (end == npos) return std::nullopt;
  return pdf.substr(begin, end - begin);
}

std::string xref_line(size_t offset, int generation) {
  std::string o = std::to_string(offset), g = std::to_string(generation);
  return std::string(10 - std::min<size_t>(10, o.size()), '0') + o + " " +
         std::string(5 - std::min<size_t>(5, g.size()), '0') + g + " n\r\n";
}

}  // namespace

std::optional<std::string> pdf_with_sheet_color(std::string_view pdf, SheetColor color) {
  const size_t start = pdf.rfind("startxref");
  if (start == npos) return std::nullopt;
  const size_t value_at = skip_space(pdf, start + 9);
  const auto xref_at = parse_size(pdf.substr(value_at, token_end(pdf, value_at) - value_at));
  if (!xref_at) return std::nullopt;
  const auto table = read_xref(pdf, *xref_at);
  if (!table) return std::nullopt;
  const size_t trailer_begin = skip_space(pdf, table->trailer_at + 7);
  const size_t trailer_end = value_end(pdf, trailer_begin);
  if (trailer_end == npos) return std::nullopt;
  const std::string_view trailer = pdf.substr(trailer_begin, trailer_end - trailer_begin);
  const auto trailer_entries = entries_of(trailer);
  if (!trailer_entries) return std::nullopt;
  const auto size_text = value_of(trailer, *trailer_entries, "Size");
  const auto root = value_of(trailer, *trailer_entries, "Root");
  // An update over an update would need the earlier tables too; the engine writes none.
  if (!size_text || !root || value_of(trailer, *trailer_entries, "Prev")) return std::nullopt;
  const auto size = parse_size(*size_text);
  if (!size) return std::nullopt;

  struct Page {
    XrefObject object;
    std::string_view dictionary;  // in `pdf`, as it is written again
    std::string rectangle;
    std::optional<Entry> contents;  // its first "Contents" entry
  };
  std::vector<Page> pages;
  for (const auto& object : table->objects) {
    const auto dict = object_dictionary(pdf, object);
    if (!dict) continue;
    const auto entries = entries_of(*dict);
    if (!entries || value_of(*dict, *entries, "Type") != std::optional<std::string_view>("/Page"))
      continue;
    const auto box = value_of(*dict, *entries, "MediaBox");
    const auto rectangle = box ? rectangle_operands(*box) : std::nullopt;
    if (!rectangle) return std::nullopt;
    std::optional<Entry> contents;
    for (const auto& e : *entries)
      if (e.key == "Contents") {
        contents = e;
        break;
      }
    pages.push_back({object, *dict, *rectangle, contents});
  }
  if (pages.empty()) return std::nullopt;

  std::string out(pdf);
  if (out.back() != '\n') out += '\n';
  size_t next = *size;
  std::vector<XrefObject> written;
  std::map<std::string, size_t> fills;  // rectangle: its content stream's object
  const std::string paint = number_text(std::clamp(color.red, 0.0, 1.0)) + " " +
                            number_text(std::clamp(color.green, 0.0, 1.0)) + " " +
                            number_text(std::clamp(color.blue, 0.0, 1.0)) + " rg\n";
  for (auto& page : pages) {
    auto [fill, made] = fills.emplace(page.rectangle, next);
    if (made) {
      const std::string content = "q\n" + paint + page.rectangle + " re\nf\nQ\n";
      written.push_back({next, 0, out.size()});
      out += std::to_string(next) + " 0 obj\n<</Length " + std::to_string(content.size()) +
             ">> stream\n" + content + "endstream\nendobj\n";
      ++next;
    }
    const std::string first = std::to_string(fill->second) + " 0 R";
    std::string dict(page.dictionary);
    if (const auto& e = page.contents) {
      std::string_view old = page.dictionary.substr(e->value_begin, e->value_end - e->value_begin);
      if (!old.empty() && old.front() == '[') old = old.substr(1, old.size() - 2);
      dict.replace(e->value_begin, e->value_end - e->value_begin,
                   "[" + first + " " + std::string(old) + "]");
    } else {
      dict.insert(dict.size() - 2, "\n/Contents " + first);
    }
    written.push_back({page.object.number, page.object.generation, out.size()});
    out += std::to_string(page.object.number) + " " + std::to_string(page.object.generation) +
           " obj\n" + dict + "\nendobj\n";
  }

  std::sort(written.begin(), written.end(),
            [](const XrefObject& a, const XrefObject& b) { return a.number < b.number; });
  const size_t xref = out.size();
  out += "xref\n";
  for (const auto& object : written)
    out += std::to_string(object.number) + " 1\n" + xref_line(object.offset, object.generation);
  out +=
      "trailer\n<</Size " + std::to_string(std::max(next, *size)) + "\n/Root " + std::string(*root);
  for (const std::string_view key : {"Info", "ID"})
    if (const auto value = value_of(trailer, *trailer_entries, key))
      out += "\n/" + std::string(key) + " " + std::string(*value);
  out += "\n/Prev " + std::to_string(*xref_at) + ">>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return out;
}

}  // namespace platform::web
