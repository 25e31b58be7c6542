#include "libs/kamuvet/core/String.h"

#include <cctype>

#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/Text.h"

namespace Kamuvet::String {

namespace {

namespace enc = pf::encoding;

const pf::RegularExpression& camelize_pattern() {
  static const pf::RegularExpression re("(?:_|(\\/))([a-z\\d]*)",
                                        pf::RegularExpression::CaseInsensitive);
  return re;
}
const pf::RegularExpression& acronym_pattern() {
  static const pf::RegularExpression re("([A-Z\\d]+)([A-Z][a-z])");
  return re;
}
const pf::RegularExpression& hex_digit_pattern() {
  static const pf::RegularExpression re("[0-9A-Fa-f]");
  return re;
}
const pf::RegularExpression& hex_pair_pattern() {
  static const pf::RegularExpression re("[0-9A-Fa-f]{2}");
  return re;
}
const pf::RegularExpression& word_pattern() {
  static const pf::RegularExpression re("([a-z\\d])([A-Z])");
  return re;
}

// The first code point of UTF-8 text and the rest.
std::pair<std::string, std::string> split_first(std::string_view s) {
  if (s.empty()) return {"", ""};
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t len = c < 0x80             ? 1
               : (c & 0xE0) == 0xC0 ? 2
               : (c & 0xF0) == 0xE0 ? 3
               : (c & 0xF8) == 0xF0 ? 4
                                    : 1;
  len = std::min(len, s.size());
  return {std::string(s.substr(0, len)), std::string(s.substr(len))};
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

bool is_unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool is_legal_in_url(unsigned char c) {
  static const std::string_view reserved = "!*'();:@&=+$,/?#[]";
  return is_unreserved(c) || reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

// The converter for a Core Foundation encoding number, or a Foundation number that is not one.
std::optional<std::string> converter_from_either(const pf::Value& encoding) {
  if (!encoding.truthy()) return enc::converter_for_core_foundation(enc::kCFUTF8);
  if (!encoding.is_integer() || encoding.as_integer() < 0) return std::nullopt;
  auto number = static_cast<uint64_t>(encoding.as_integer());
  if (number <= 0xFFFFFFFFu &&
      enc::is_core_foundation_encoding_available(static_cast<uint32_t>(number)))
    return enc::converter_for_core_foundation(static_cast<uint32_t>(number));
  return enc::converter_for_core_foundation(enc::core_foundation_from_foundation(number));
}

std::optional<std::string> converter_from_foundation(const pf::Value& encoding) {
  if (!encoding.truthy()) return enc::converter_for_foundation(enc::kUTF8);
  if (!encoding.is_integer() || encoding.as_integer() < 0) return std::nullopt;
  return enc::converter_for_foundation(static_cast<uint64_t>(encoding.as_integer()));
}

std::optional<std::string> escape(std::string_view s, const std::string& converter, bool legacy) {
  std::string out;
  std::string_view rest = s;
  while (!rest.empty()) {
    auto [ch, tail] = split_first(rest);
    rest = rest.substr(ch.size());
    unsigned char c0 = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && (legacy ? is_legal_in_url(c0) : is_unreserved(c0))) {
      out += ch;
      continue;
    }
    auto bytes = enc::encode(ch, converter);
    if (!bytes) return std::nullopt;
    for (unsigned char b : *bytes) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", b);
      out += buf;
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescape(std::string_view s, const std::string& converter) {
  std::string bytes;
  std::string_view rest = s;
  while (!rest.empty()) {
    if (rest[0] == '%') {
      if (rest.size() < 3 || hex_value(rest[1]) < 0 || hex_value(rest[2]) < 0) return std::nullopt;
      bytes.push_back(static_cast<char>(hex_value(rest[1]) * 16 + hex_value(rest[2])));
      rest = rest.substr(3);
      continue;
    }
    auto [ch, tail] = split_first(rest);
    rest = rest.substr(ch.size());
    auto encoded = enc::encode(ch, converter);
    if (!encoded) return std::nullopt;
    bytes += *encoded;
  }
  return enc::decode(bytes, converter);
}

}  // namespace

std::string camelize(std::string_view s, const pf::Value& first_letter) {
  std::string out = camelize_pattern().replace(s, [](const pf::RegularExpression::Match& m) {
    std::string word = pf::text::downcase(m.groups[1].value_or(""));
    if (!word.empty()) {
      auto [first, rest] = split_first(word);
      word = pf::text::upcase(first) + rest;
    }
    return (m.groups[0] && *m.groups[0] == "/") ? "/" + word : word;
  });
  if (!out.empty()) {
    auto [first, rest] = split_first(out);
    const bool upper = first_letter.truthy() && !(first_letter == pf::Value::symbol("lower"));
    out = (upper ? pf::text::upcase(first) : pf::text::downcase(first)) + rest;
  }
  return replace_all(std::move(out), "/", "::");
}

std::string underscore(std::string_view s) {
  std::string out = replace_all(std::string(s), "::", "/");
  out = acronym_pattern().replace(out, "\\1_\\2");
  out = word_pattern().replace(out, "\\1_\\2");
  out = replace_all(std::move(out), "-", "_");
  return pf::text::downcase(out);
}

std::optional<std::string> to_url_encoded(std::string_view s, const pf::Value& encoding,
                                          const pf::Value& legacy) {
  const bool is_legacy = legacy.truthy();
  auto converter =
      is_legacy ? converter_from_foundation(encoding) : converter_from_either(encoding);
  if (!converter) return std::nullopt;
  return escape(s, *converter, is_legacy);
}

std::optional<std::string> to_url_decoded(std::string_view s, const pf::Value& encoding,
                                          const pf::Value& legacy) {
  std::optional<std::string> converter;
  if (legacy.truthy())
    converter = converter_from_foundation(encoding);
  else if (encoding.truthy())
    converter = converter_from_either(encoding);
  else
    converter = enc::converter_for_core_foundation(enc::kCFUTF8);
  if (!converter) return std::nullopt;
  return unescape(s, *converter);
}

std::optional<pf::Data> to_encoded_data(std::string_view s, const pf::Value& encoding) {
  if (!encoding.is_integer() || encoding.as_integer() < 0) return std::nullopt;
  auto converter = enc::converter_for_foundation(static_cast<uint64_t>(encoding.as_integer()));
  if (!converter) return std::nullopt;
  auto bytes = enc::encode(s, *converter);
  if (!bytes) return std::nullopt;
  return pf::Data(std::move(*bytes));
}

pf::Color to_color(std::string_view s) {
  if (auto named = pf::Color::system(camelize(s, pf::Value::symbol("lower")) + "Color"))
    return *named;
  const std::string digits = replace_all(std::string(s), "#", "");
  size_t length = 0;
  for (unsigned char c : digits)
    if ((c & 0xC0) != 0x80) ++length;  // characters, not bytes
  std::vector<int> values;
  if (length == 3) {
    for (const auto& m : hex_digit_pattern().matches(digits))
      values.push_back(std::stoi(m.text + m.text, nullptr, 16));
  } else if (length == 6 || length == 8) {
    for (const auto& m : hex_pair_pattern().matches(digits))
      values.push_back(std::stoi(m.text, nullptr, 16));
  } else {
    throw std::invalid_argument("ArgumentError");
  }
  if (values.size() == 3) return rgb_color(values[0], values[1], values[2]);
  if (values.size() == 4) return rgba_color(values[1], values[2], values[3], values[0]);
  throw std::invalid_argument("ArgumentError");
}

}  // namespace Kamuvet::String
