#include "platform/foundation/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/foundation/TextRanges.h"

namespace platform::foundation {

bool is_valid_utf8(std::string_view s) {
  return text::is_valid_utf8(s);
}

// ---- Writing ----------------------------------------------------------------------------------

namespace {

void write_string(std::string& out, std::string_view s) {
  if (!is_valid_utf8(s)) throw JsonError("Invalid UTF-8 text in JSON write");
  out.push_back('"');
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR end lines in script source.
          out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void write_float(std::string& out, double d) {
  if (!std::isfinite(d)) throw JsonError("Invalid number (not finite) in JSON write");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  out += text;
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void newline(std::string& out, const JsonWriteOptions& o, int depth) {
  if (!o.pretty) return;
  out.push_back('\n');
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

void write_value(std::string& out, const Value& v, const JsonWriteOptions& o, int depth) {
  if (depth > 512) throw JsonError("JSON write nesting too deep");
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Nil:
      out += "null";
      return;
    case K::Boolean:
      out += v.as_bool() ? "true" : "false";
      return;
    case K::Integer:
      out += std::to_string(v.as_integer());
      return;
    case K::Float:
      write_float(out, v.as_float());
      return;
    case K::String:
      write_string(out, v.as_string());
      return;
    case K::Symbol:
      write_string(out, v.as_symbol().name);
      return;
    case K::Array: {
      const auto& a = v.as_array();
      out.push_back('[');
      for (size_t i = 0; i < a.size(); ++i) {
        if (i) out.push_back(',');
        newline(out, o, depth + 1);
        write_value(out, a[i], o, depth + 1);
      }
      if (!a.empty()) newline(out, o, depth);
      out.push_back(']');
      return;
    }
    case K::Dictionary: {
      const auto& d = v.as_dictionary();
      std::vector<const Dictionary::Entry*> entries;
      for (const auto& e : d)
        entries.push_back(&e);
      if (o.sort_keys)
        std::sort(entries.begin(), entries.end(),
                  [](auto* a, auto* b) { return a->first < b->first; });
      out.push_back('{');
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out.push_back(',');
        newline(out, o, depth + 1);
        write_string(out, entries[i]->first);
        out += o.pretty ? ": " : ":";
        write_value(out, entries[i]->second, o, depth + 1);
      }
      if (!entries.empty()) newline(out, o, depth);
      out.push_back('}');
      return;
    }
    case K::Date:
      throw JsonError("Invalid type in JSON write (date)");
    case K::Data:
      throw JsonError("Invalid type in JSON write (data)");
    case K::Object:
      throw JsonError("Invalid type in JSON write (object)");
  }
}

// ---- Reading ----------------------------------------------------------------------------------

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Value parse_document() {
    if (!is_valid_utf8(s_)) fail("JSON text is not valid UTF-8");
    skip_ws();
    if (pos_ >= s_.size()) fail("No value in JSON text");
    Value v = parse_value(0);
    skip_ws();
    if (pos_ != s_.size()) fail("Garbage after the JSON value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw JsonError(what + " (at character " + std::to_string(pos_) + ")");
  }

  void skip_ws() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool consume(std::string_view word) {
    if (s_.substr(pos_, word.size()) == word) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  Value parse_value(int depth) {
    if (depth > 512) fail("JSON nesting too deep");
    skip_ws();
    if (pos_ >= s_.size()) fail("Unexpected end of JSON text");
    char c = s_[pos_];
    switch (c) {
      case '{':
        return parse_object(depth);
      case '[':
        return parse_array(depth);
      case '"':
        return Value(parse_string());
      case 't':
        if (consume("true")) return Value(true);
        break;
      case 'f':
        if (consume("false")) return Value(false);
        break;
      case 'n':
        if (consume("null")) return Value();
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parse_number();
    }
    fail("Invalid value in JSON text");
  }

  Value parse_object(int depth) {
    ++pos_;  // {
    Dictionary d;
    skip_ws();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return Value(std::move(d));
    }
    for (;;) {
      skip_ws();
      if (pos_ >= s_.size() || s_[pos_] != '"') fail("Expected a key string in JSON object");
      std::string key = parse_string();
      skip_ws();
      if (pos_ >= s_.size() || s_[pos_] != ':') fail("Expected ':' in JSON object");
      ++pos_;
      Value v = parse_value(depth + 1);
      d.set(std::move(key), std::move(v));
      skip_ws();
      if (pos_ >= s_.size()) fail("Unexpected end of JSON text in object");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == '}') {
        ++pos_;
        return Value(std::move(d));
      }
      fail("Expected ',' or '}' in JSON object");
    }
  }

  Value parse_array(int depth) {
    ++pos_;  // [
    Array a;
    skip_ws();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return Value(std::move(a));
    }
    for (;;) {
      a.push_back(parse_value(depth + 1));
      skip_ws();
      if (pos_ >= s_.size()) fail("Unexpected end of JSON text in array");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == ']') {
        ++pos_;
        return Value(std::move(a));
      }
      fail("Expected ',' or ']' in JSON array");
    }
  }

  unsigned parse_hex4() {
    if (pos_ + 4 > s_.size()) fail("Truncated \\u escape");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<unsigned>(c - 'A' + 10);
      else
        fail("Invalid \\u escape");
    }
    return v;
  }

  static void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  std::string parse_string() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("Unterminated string in JSON text");
      char c = s_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail("Unescaped control character in JSON string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) fail("Unterminated escape in JSON string");
      char e = s_[pos_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          uint32_t cp = parse_hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!(pos_ + 2 <= s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u'))
              fail("Unpaired surrogate in JSON string");
            pos_ += 2;
            uint32_t low = parse_hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("Unpaired surrogate in JSON string");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("Unpaired surrogate in JSON string");
          }
          append_utf8(out, cp);
          break;
        }
        default:
          fail("Invalid escape in JSON string");
      }
    }
  }

  Value parse_number() {
    size_t start = pos_;
    bool is_float = false;
    if (s_[pos_] == '-') ++pos_;
    if (pos_ >= s_.size()) fail("Invalid number in JSON text");
    if (s_[pos_] == '0') {
      ++pos_;
    } else if (s_[pos_] >= '1' && s_[pos_] <= '9') {
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
        ++pos_;
    } else {
      fail("Invalid number in JSON text");
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      is_float = true;
      ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
        fail("Invalid number in JSON text");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
        ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      is_float = true;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
        fail("Invalid number in JSON text");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
        ++pos_;
    }
    std::string_view text = s_.substr(start, pos_ - start);
    if (!is_float) {
      int64_t i = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), i);
      if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return Value(i);
      // Too large for 64 bits: read it as a float.
    }
    double d = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), d);
    if (res.ec == std::errc::result_out_of_range || !std::isfinite(d))
      fail("Number out of range in JSON text");
    if (res.ec != std::errc()) fail("Invalid number in JSON text");
    return Value(d);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::string Json::generate(const Value& value, const JsonWriteOptions& options) {
  std::string out;
  write_value(out, value, options, 0);
  return out;
}

Value Json::parse(std::string_view text) {
  return Parser(text).parse_document();
}

}  // namespace platform::foundation
