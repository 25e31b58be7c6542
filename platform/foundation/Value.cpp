/*
 * Implements a dynamically typed value and the date, byte and dictionary types it can hold. Typed
 * readers throw on the wrong kind, while lookups by key or index give a shared nil, so reads can
 * be chained without checks between them. Arrays and dictionaries sit behind shared pointers, and
 * the mutable accessors copy them first when they are shared. The dictionary keeps its entries in
 * insertion order and adds an index by key once it outgrows a small size. Equality and the text
 * forms recurse through nested values.
 */
#include "platform/foundation/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/foundation/Object.h"

namespace platform::foundation {

// ---- Date -------------------------------------------------------------------------------------

Date Date::now() {
  using namespace std::chrono;
  auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return Date(static_cast<double>(us) / 1e6);
}

std::string Date::iso8601() const {
  // Rounded, not cut off: 1.005 * 1000.0 is 1004.9999999999999 in floating point, which a plain
  // cast would turn into 1004 ms.
  const auto ms = static_cast<qint64>(std::llround(seconds_ * 1000.0));
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Text without "Z" or an offset is read by Qt as local time, whereas iso8601() writes UTC.
// Precision is milliseconds, so a Date from now() can lose its microseconds on the way through
// text.
std::optional<Date> Date::from_iso8601(std::string_view text) {
  const QDateTime dt = QDateTime::fromString(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
  if (!dt.isValid()) return std::nullopt;
  return Date(static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0);
}

// ---- Data -------------------------------------------------------------------------------------

std::string Data::base64() const {
  // fromRawData() refers to bytes_ without copying; the temporary is used up within this
  // statement, while bytes_ still exists.
  return QByteArray::fromRawData(bytes_.data(), static_cast<qsizetype>(bytes_.size()))
      .toBase64()
      .toStdString();
}

std::optional<Data> Data::from_base64(std::string_view text) {
  // Without the abort flag Qt skips illegal characters and decodes the rest, so damaged text would
  // give wrong bytes instead of nothing.
  auto result =
      QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return Data(result.decoded.toStdString());
}

// ---- Dictionary -------------------------------------------------------------------------------

namespace {
// Up to 16 entries are searched one after the other; adding the 17th makes set() build index_.
constexpr size_t kIndexThreshold = 16;
}

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  for (const auto& e : entries)
    set(e.first, e.second);
}

// index_ is either empty or holds the position of every entry, so a miss in a filled index is
// final. The pointer leads into entries_ and must not be kept across a later set(), erase() or
// clear().
const Value* Dictionary::find(std::string_view key) const {
  if (!index_.empty()) {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* Dictionary::find(std::string_view key) {
  // The cast only takes back the const added for the call; this object is not const here.
  return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

const Value& Dictionary::get(std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : Value::nil_value();
}

// An existing key keeps its place in the order and only its value changes. This also keeps keys
// unique, which the index and operator== rely on.
void Dictionary::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  if (!index_.empty()) {
    // The new entry is last, so its position is the size less one and the other positions still
    // hold.
    index_.emplace(entries_.back().first, entries_.size() - 1);
  } else if (entries_.size() > kIndexThreshold) {
    reindex();
  }
}

bool Dictionary::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      // Every entry after the erased one has moved down by one, so the stored positions are stale.
      // Going from 17 entries to 16 leaves the index empty and find() returns to scanning.
      if (!index_.empty()) reindex();
      return true;
    }
  }
  return false;
}

void Dictionary::clear() {
  entries_.clear();
  index_.clear();
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_)
    out.push_back(e.first);
  return out;
}

void Dictionary::reindex() {
  index_.clear();
  if (entries_.size() <= kIndexThreshold) return;
  for (size_t i = 0; i < entries_.size(); ++i)
    index_.emplace(entries_[i].first, i);
}

// Order does not count: {a: 1, b: 2} equals {b: 2, a: 1}. With equal sizes and unique keys,
// looking up the keys of one side in the other is enough.
bool operator==(const Dictionary& a, const Dictionary& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [k, v] : a.entries_) {
    const Value* other = b.find(k);
    if (!other || !(*other == v)) return false;
  }
  return true;
}

// ---- Value ------------------------------------------------------------------------------------

Value::Value(ObjectRef o) {
  // A null reference leaves the value nil, so an object made here is never null and the text
  // functions below can call description() on it without a check.
  if (o) v_ = std::move(o);
}

// One object that lives as long as the process, so that failed lookups can return a reference.
const Value& Value::nil_value() {
  static const Value nil;
  return nil;
}

const char* Value::kind_name(Kind k) {
  switch (k) {
    case Kind::Nil:
      return "nil";
    case Kind::Boolean:
      return "boolean";
    case Kind::Integer:
      return "integer";
    case Kind::Float:
      return "float";
    case Kind::String:
      return "string";
    case Kind::Symbol:
      return "symbol";
    case Kind::Array:
      return "array";
    case Kind::Dictionary:
      return "dictionary";
    case Kind::Date:
      return "date";
    case Kind::Data:
      return "data";
    case Kind::Object:
      return "object";
  }
  return "?";
}

namespace {
// Being noreturn, it can end as_number() without a return statement after it.
[[noreturn]] void wrong_kind(const char* wanted, const Value& v) {
  throw ValueTypeError(std::string("expected ") + wanted + ", got " + v.kind_name());
}
}  // namespace

bool Value::as_bool() const {
  if (!is_bool()) wrong_kind("boolean", *this);
  return std::get<bool>(v_);
}
int64_t Value::as_integer() const {
  if (!is_integer()) wrong_kind("integer", *this);
  return std::get<int64_t>(v_);
}
double Value::as_float() const {
  if (!is_float()) wrong_kind("float", *this);
  return std::get<double>(v_);
}
// Takes integers and floats, where as_float() refuses an integer. Integers beyond 2^53 may be
// rounded by the conversion.
double Value::as_number() const {
  if (is_integer()) return static_cast<double>(std::get<int64_t>(v_));
  if (is_float()) return std::get<double>(v_);
  wrong_kind("number", *this);
}
const std::string& Value::as_string() const {
  if (!is_string()) wrong_kind("string", *this);
  return std::get<std::string>(v_);
}
const Symbol& Value::as_symbol() const {
  if (!is_symbol()) wrong_kind("symbol", *this);
  return std::get<Symbol>(v_);
}
const Array& Value::as_array() const {
  if (!is_array()) wrong_kind("array", *this);
  return *std::get<std::shared_ptr<Array>>(v_);
}
// Copies the array first when another holder shares it, so that holder does not see the change.
// The copy is one level deep; nested arrays stay shared until they are changed through their own
// accessor. Ask for the reference again after copying this value, since an old one would write
// into the array now shared.
Array& Value::mutable_array() {
  if (!is_array()) wrong_kind("array", *this);
  auto& p = std::get<std::shared_ptr<Array>>(v_);
  if (p.use_count() > 1) p = std::make_shared<Array>(*p);
  return *p;
}
const Dictionary& Value::as_dictionary() const {
  if (!is_dictionary()) wrong_kind("dictionary", *this);
  return *std::get<std::shared_ptr<Dictionary>>(v_);
}
Dictionary& Value::mutable_dictionary() {
  if (!is_dictionary()) wrong_kind("dictionary", *this);
  auto& p = std::get<std::shared_ptr<Dictionary>>(v_);
  if (p.use_count() > 1) p = std::make_shared<Dictionary>(*p);
  return *p;
}
const Date& Value::as_date() const {
  if (!is_date()) wrong_kind("date", *this);
  return std::get<Date>(v_);
}
const Data& Value::as_data() const {
  if (!is_data()) wrong_kind("data", *this);
  return std::get<Data>(v_);
}
const ObjectRef& Value::as_object() const {
  if (!is_object()) wrong_kind("object", *this);
  return std::get<ObjectRef>(v_);
}

std::optional<std::string> Value::text() const {
  if (is_string()) return std::get<std::string>(v_);
  if (is_symbol()) return std::get<Symbol>(v_).name;
  return std::nullopt;
}

// A missing key, or a value that is not a dictionary, gives nil and does not throw.
// UserDefaults::decode_file() relies on this when it checks a root that lacks its keys.
const Value& Value::operator[](std::string_view key) const {
  if (!is_dictionary()) return nil_value();
  return as_dictionary().get(key);
}

const Value& Value::at(size_t index) const {
  if (!is_array()) return nil_value();
  const Array& a = as_array();
  return index < a.size() ? a[index] : nil_value();
}

bool operator==(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.is_number() && b.is_number()) {
    // Two integers are compared as integers because a double cannot tell 9007199254740993 from
    // 9007199254740992. A mixed pair goes through double, so 1 equals 1.0.
    if (a.is_integer() && b.is_integer()) return a.as_integer() == b.as_integer();
    return a.as_number() == b.as_number();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case K::Nil:
      return true;
    case K::Boolean:
      return a.as_bool() == b.as_bool();
    case K::String:
      return a.as_string() == b.as_string();
    case K::Symbol:
      return a.as_symbol() == b.as_symbol();
    case K::Array:
      return a.as_array() == b.as_array();
    case K::Dictionary:
      return a.as_dictionary() == b.as_dictionary();
    case K::Date:
      return a.as_date() == b.as_date();
    case K::Data:
      return a.as_data() == b.as_data();
    case K::Object:
      return a.as_object() == b.as_object();
    // Integers and floats have been answered above and do not get here.
    default:
      return false;
  }
}

namespace {
void inspect_into(const Value& v, std::ostringstream& os) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Nil:
      os << "nil";
      break;
    case K::Boolean:
      os << (v.as_bool() ? "true" : "false");
      break;
    case K::Integer:
      os << v.as_integer();
      break;
    case K::Float: {
      char buf[64];
      // Seventeen significant digits identify a double exactly, at the price of 0.1 showing as
      // 0.10000000000000001. Unlike to_s(), a whole float gets no ".0" here.
      std::snprintf(buf, sizeof buf, "%.17g", v.as_float());
      os << buf;
      break;
    }
    case K::String:
      // Quotes and control characters inside the string are not escaped, so the result is for
      // reading, not for parsing back.
      os << '"' << v.as_string() << '"';
      break;
    case K::Symbol:
      os << ':' << v.as_symbol().name;
      break;
    case K::Array: {
      os << '[';
      bool first = true;
      for (const auto& e : v.as_array()) {
        if (!first) os << ", ";
        first = false;
        inspect_into(e, os);
      }
      os << ']';
      break;
    }
    case K::Dictionary: {
      os << '{';
      bool first = true;
      for (const auto& [k, e] : v.as_dictionary()) {
        if (!first) os << ", ";
        first = false;
        os << '"' << k << "\" => ";
        inspect_into(e, os);
      }
      os << '}';
      break;
    }
    case K::Date:
      os << "Date(" << v.as_date().iso8601() << ')';
      break;
    case K::Data:
      os << "Data(" << v.as_data().size() << " bytes)";
      break;
    case K::Object:
      os << v.as_object()->description();
      break;
  }
}
}  // namespace

std::string Value::to_s() const {
  switch (kind()) {
    case Kind::Nil:
      return "";
    case Kind::Boolean:
      return as_bool() ? "true" : "false";
    case Kind::Integer:
      return std::to_string(as_integer());
    case Kind::Float: {
      const double d = as_float();
      // NaN and the infinities must be answered before the ".0" step below, which would otherwise
      // make "inf.0" of an infinity.
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      char buf[64];
      // Gives the shortest text that reads back as the same double, 0.1 as "0.1". That is at most
      // 24 characters, so the buffer is large enough.
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      std::string s(buf, r.ptr);
      // 3.0 comes out as "3" and gets ".0" so that it still reads as a float; a form with an
      // exponent is left alone.
      if (s.find_first_of(".eE") == std::string::npos) s += ".0";
      return s;
    }
    case Kind::String:
      return as_string();
    case Kind::Symbol:
      return as_symbol().name;
    case Kind::Object:
      return as_object()->description();
    // Arrays, dictionaries, dates and data have no plain form and use inspect(). A string is
    // therefore quoted inside an array but not on its own.
    default:
      return inspect();
  }
}

std::string Value::inspect() const {
  std::ostringstream os;
  inspect_into(*this, os);
  return os.str();
}

// GoogleTest finds this function by its name and namespace and uses it to print values in failed
// assertions.
void PrintTo(const Value& v, std::ostream* os) {
  *os << v.inspect();
}

}  // namespace platform::foundation
