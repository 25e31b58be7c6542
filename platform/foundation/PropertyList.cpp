/*
 * Converts values to XML property lists and back. Writing walks the value recursively and appends
 * to one string; reading walks the elements with a stream reader and builds the value from the
 * inside out. Both are all or nothing: a part that cannot be written or understood fails the whole
 * conversion, and the failure passes up through the recursion as false or an empty optional.
 * Symbols and fractions of a second do not survive the round trip, as they are written as strings
 * and whole seconds.
 */
#include "platform/foundation/PropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/foundation/TextRanges.h"

namespace platform::foundation::property_list {

namespace {

// Bounds the recursion of both directions, so that deep nesting cannot exhaust the stack. The
// outermost value is at depth 0; one at depth 512 is accepted and one at 513 refused.
constexpr int kMaxDepth = 512;

// ---- Writing -----------------------------------------------------------------------------------

// Text that XML 1.0 can carry: valid UTF-8 without control characters other than tab, line feed
// and carriage return, and without U+FFFE and U+FFFF.
bool is_xml_text(std::string_view s) {
  if (!text::is_valid_utf8(s)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // In UTF-8, U+FFFE is EF BF BE and U+FFFF is EF BF BF. The text is known to be valid by now,
    // so an EF byte can only begin a three-byte character and a scan byte by byte cannot match in
    // the middle of one.
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) == 0xBE ||
         static_cast<unsigned char>(s[i + 2]) == 0xBF))
      return false;
  }
  return true;
}

// Escaped for element content. A carriage return is written as a reference, since a reader turns
// a literal one into a line feed.
bool append_escaped(std::string& out, std::string_view s) {
  // Tested before anything is appended, so refused text leaves out as it was.
  if (!is_xml_text(s)) return false;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return true;
}

std::string real_text(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::string date_text(const Date& date) {
  // floor goes to the earlier second on both sides of 1970: -0.5 becomes -1, that is
  // 1969-12-31T23:59:59Z, where a plain cast would give 0.
  const auto seconds = static_cast<qint64>(std::floor(date.seconds_since_1970()));
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
      .toStdString();
}

// Appends as it goes, so after a false result out ends in the middle of the document and must be
// thrown away, as to_xml does.
bool write_value(std::string& out, const Value& v, int depth) {
  if (depth > kMaxDepth) return false;
  const std::string indent(static_cast<size_t>(depth), '\t');
  auto element = [&](const char* name, std::string_view content) {
    out += indent + "<" + name + ">";
    const bool ok = append_escaped(out, content);
    out += std::string("</") + name + ">\n";
    return ok;
  };
  switch (v.kind()) {
    case Value::Kind::String:
      return element("string", v.as_string());
    case Value::Kind::Symbol:
      return element("string", v.as_symbol().name);
    case Value::Kind::Integer:
      return element("integer", std::to_string(v.as_integer()));
    case Value::Kind::Float:
      return element("real", real_text(v.as_float()));
    case Value::Kind::Boolean:
      out += indent + (v.as_bool() ? "<true/>\n" : "<false/>\n");
      return true;
    case Value::Kind::Date:
      return element("date", date_text(v.as_date()));
    case Value::Kind::Data:
      return element("data", v.as_data().base64());
    case Value::Kind::Array: {
      const Array& a = v.as_array();
      if (a.empty()) {
        out += indent + "<array/>\n";
        return true;
      }
      out += indent + "<array>\n";
      for (const auto& item : a)
        if (!write_value(out, item, depth + 1)) return false;
      out += indent + "</array>\n";
      return true;
    }
    case Value::Kind::Dictionary: {
      const Dictionary& d = v.as_dictionary();
      if (d.empty()) {
        out += indent + "<dict/>\n";
        return true;
      }
      out += indent + "<dict>\n";
      // Keys stand one tab deeper than their dictionary, level with the values, which get the same
      // indent from depth + 1.
      const std::string inner(static_cast<size_t>(depth) + 1, '\t');
      for (const auto& [key, item] : d) {
        out += inner + "<key>";
        if (!append_escaped(out, key)) return false;
        out += "</key>\n";
        if (!write_value(out, item, depth + 1)) return false;
      }
      out += indent + "</dict>\n";
      return true;
    }
    // Neither kind has an element here, so a single nil or object inside an array or dictionary
    // makes the whole write fail.
    case Value::Kind::Nil:
    case Value::Kind::Object:
      return false;
  }
  return false;
}

// ---- Reading -----------------------------------------------------------------------------------

std::string trimmed(const QString& s) {
  return s.trimmed().toStdString();
}

std::optional<Value> integer_of(const std::string& s) {
  std::string_view t = s;
  // from_chars accepts a leading minus but no plus, so "+5" is read as "5".
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  // The number must use up the whole text: "12a" and an empty element are refused, and so is
  // 9223372036854775808, one more than an int64_t holds.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return Value(n);
}

std::optional<Value> real_of(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  // strtod stops at the first character it cannot use, so "1.5x" ends early and is refused instead
  // of being read as 1.5.
  if (end != begin + s.size()) return std::nullopt;
  return Value(d);
}

std::optional<Value> date_of(const std::string& s) {
  const QDateTime dt = QDateTime::fromString(QString::fromStdString(s), Qt::ISODate);
  if (!dt.isValid()) return std::nullopt;
  return Value(Date(static_cast<double>(dt.toSecsSinceEpoch())));
}

std::optional<Value> data_of(const QString& text) {
  QString compact = text;
  // Property lists commonly break base64 over indented lines, so the white space inside the text
  // goes before decoding, not just that at its ends.
  compact.remove(QChar(' ')).remove(QChar('\t')).remove(QChar('\n')).remove(QChar('\r'));
  auto d = Data::from_base64(compact.toStdString());
  if (!d) return std::nullopt;
  return Value(std::move(*d));
}

// Reads the value whose start element the reader stands on; the reader ends on its end element.
std::optional<Value> read_value(QXmlStreamReader& r, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  // A view of the reader's current name, good only until the reader moves on; the choices that
  // depend on it are made before the element's text is read.
  const QStringView name = r.name();
  if (name == u"dict") {
    Dictionary d;
    while (r.readNextStartElement()) {
      if (r.name() != u"key") return std::nullopt;
      const QString key = r.readElementText();
      // A key must be followed by its value. At the end of the dictionary no start element comes,
      // so a key left alone is refused.
      if (r.hasError() || !r.readNextStartElement()) return std::nullopt;
      auto item = read_value(r, depth + 1);
      if (!item) return std::nullopt;
      d.set(key.toStdString(), std::move(*item));
    }
    // readNextStartElement returns false both at the closing element and on malformed input; the
    // error flag tells a complete dictionary from a broken one.
    if (r.hasError()) return std::nullopt;
    return Value(std::move(d));
  }
  if (name == u"array") {
    Array a;
    while (r.readNextStartElement()) {
      auto item = read_value(r, depth + 1);
      if (!item) return std::nullopt;
      a.push_back(std::move(*item));
    }
    if (r.hasError()) return std::nullopt;
    return Value(std::move(a));
  }
  if (name == u"true" || name == u"false") {
    const bool b = name == u"true";
    // Reading the text also moves the reader to the end element, as the caller expects. Blank
    // content is accepted, other text or a child element is not.
    if (!r.readElementText().trimmed().isEmpty() || r.hasError()) return std::nullopt;
    return Value(b);
  }
  enum class K { String, Integer, Real, Date, Data } k;
  if (name == u"string")
    k = K::String;
  else if (name == u"integer")
    k = K::Integer;
  else if (name == u"real")
    k = K::Real;
  else if (name == u"date")
    k = K::Date;
  else if (name == u"data")
    k = K::Data;
  else
    return std::nullopt;
  const QString text = r.readElementText();
  if (r.hasError()) return std::nullopt;
  switch (k) {
    case K::String:
      // Strings keep their outer white space, which is part of the value; the numbers and dates
      // below are trimmed first.
      return Value(text.toStdString());
    case K::Integer:
      return integer_of(trimmed(text));
    case K::Real:
      return real_of(trimmed(text));
    case K::Date:
      return date_of(trimmed(text));
    case K::Data:
      return data_of(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> to_xml(const Value& value) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  if (!write_value(out, value, 0)) return std::nullopt;
  out += "</plist>\n";
  return out;
}

std::optional<Value> from_xml(std::string_view bytes) {
  // fromRawData does not copy, so the bytes must stay in place while the reader lives, which is
  // until this function returns.
  QXmlStreamReader r(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!r.readNextStartElement() || r.name() != u"plist") return std::nullopt;
  if (!r.readNextStartElement()) return std::nullopt;
  auto value = read_value(r, 0);
  if (!value) return std::nullopt;
  // The plist element holds that one value, and nothing follows it but the end of the document.
  if (r.readNextStartElement() || r.hasError()) return std::nullopt;
  // White space and comments may follow the plist element. Malformed input also ends the loop,
  // since atEnd is true after an error, so the flag is looked at once more below.
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() || (r.isCharacters() && !r.isWhitespace())) return std::nullopt;
  }
  if (r.hasError()) return std::nullopt;
  return value;
}

}  // namespace platform::foundation::property_list
