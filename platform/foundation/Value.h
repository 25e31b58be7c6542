#pragma once
// Dynamic values: what the system passes where the type is not known in advance (settings,
// notification payloads, JSON, YAML, script results). Plain C++ types are used everywhere else.
//
// Text is UTF-8 in std::string, paths are std::string (bytes as on disk), dates are `Date`, bytes
// are `Data`. nil and false are distinct, integers and floats are distinct kinds (but compare
// numerically), dictionaries keep insertion order and have text keys (a symbol key is its name).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform::foundation {

class Object;
class Value;

using ObjectRef = std::shared_ptr<Object>;
using Array = std::vector<Value>;

// An interned name. Compared by its text; it is a distinct kind from a string.
struct Symbol {
  std::string name;
  Symbol() = default;
  explicit Symbol(std::string n) : name(std::move(n)) {}
  friend bool operator==(const Symbol&, const Symbol&) = default;
  friend auto operator<=>(const Symbol&, const Symbol&) = default;
};

// A point in time: seconds since 1970-01-01 00:00:00 UTC, with fractions.
class Date {
 public:
  Date() = default;
  explicit Date(double seconds_since_1970) : seconds_(seconds_since_1970) {}
  static Date now();
  double seconds_since_1970() const { return seconds_; }
  Date adding(double seconds) const { return Date(seconds_ + seconds); }
  // ISO 8601 in UTC with milliseconds, e.g. "2026-12-16T19:50:17.123Z".
  std::string iso8601() const;
  static std::optional<Date> from_iso8601(std::string_view text);
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  double seconds_ = 0;
};

// A byte buffer, distinct from text.
class Data {
 public:
  Data() = default;
  explicit Data(std::string bytes) : bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string base64() const;
  static std::optional<Data> from_base64(std::string_view text);
  friend bool operator==(const Data&, const Data&) = default;

 private:
  std::string bytes_;
};

// An insertion-ordered dictionary with text keys.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = std::vector<Entry>::const_iterator;

  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries);

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // The value under the key, or nil when absent.
  const Value& get(std::string_view key) const;
  // Stores the value; an existing key keeps its position.
  void set(std::string key, Value value);
  bool erase(std::string_view key);
  void clear();
  std::vector<std::string> keys() const;
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  friend bool operator==(const Dictionary& a, const Dictionary& b);

 private:
  void reindex();
  std::vector<Entry> entries_;
  // Built only for larger dictionaries; small ones are searched linearly.
  std::unordered_map<std::string, size_t> index_;
};

class ValueTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  enum class Kind {
    Nil,
    Boolean,
    Integer,
    Float,
    String,
    Symbol,
    Array,
    Dictionary,
    Date,
    Data,
    Object
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(long i) : v_(static_cast<int64_t>(i)) {}
  Value(long long i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Symbol s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
  Value(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}
  Value(Date d) : v_(d) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(ObjectRef o);
  template <class T>
  requires(requires { sizeof(T); } && std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>)
      Value(std::shared_ptr<T> o)
      : Value(ObjectRef(std::move(o))) {}

  static Value symbol(std::string name) { return Value(Symbol(std::move(name))); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  static const char* kind_name(Kind k);
  const char* kind_name() const { return kind_name(kind()); }

  bool is_nil() const { return kind() == Kind::Nil; }
  bool is_bool() const { return kind() == Kind::Boolean; }
  bool is_integer() const { return kind() == Kind::Integer; }
  bool is_float() const { return kind() == Kind::Float; }
  bool is_number() const { return is_integer() || is_float(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_symbol() const { return kind() == Kind::Symbol; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_dictionary() const { return kind() == Kind::Dictionary; }
  bool is_date() const { return kind() == Kind::Date; }
  bool is_data() const { return kind() == Kind::Data; }
  bool is_object() const { return kind() == Kind::Object; }

  // A value read as a condition: nil and false are no, everything else yes.
  bool truthy() const { return !is_nil() && !(is_bool() && !std::get<bool>(v_)); }
  explicit operator bool() const = delete;  // say truthy() to mean it

  // Typed access; the wrong kind throws ValueTypeError.
  bool as_bool() const;
  int64_t as_integer() const;
  double as_float() const;
  double as_number() const;  // integer or float
  const std::string& as_string() const;
  const Symbol& as_symbol() const;
  const Array& as_array() const;
  Array& mutable_array();  // copies on write when shared
  const Dictionary& as_dictionary() const;
  Dictionary& mutable_dictionary();
  const Date& as_date() const;
  const Data& as_data() const;
  const ObjectRef& as_object() const;
  template <class T>
  std::shared_ptr<T> object_as() const {
    return is_object() ? std::dynamic_pointer_cast<T>(as_object()) : nullptr;
  }

  // The text of a string or the name of a symbol; nothing for other kinds.
  std::optional<std::string> text() const;

  // Lookups that answer nil for a missing key, a missing index or a value of another kind.
  const Value& operator[](std::string_view key) const;
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  const Value& at(size_t index) const;

  // Deep equality; numbers compare numerically across integer and float, objects by identity.
  friend bool operator==(const Value& a, const Value& b);

  // The text form used in messages, keys and comparisons: a string is itself, a symbol its name,
  // nil the empty text, booleans "true"/"false", integers in decimal, floats in their shortest
  // form with a fraction ("1.0", "NaN", "Infinity"), an object its description.
  std::string to_s() const;
  // A readable form for logs and test output.
  std::string inspect() const;

  static const Value& nil_value();

 private:
  using Storage =
      std::variant<std::monostate, bool, int64_t, double, std::string, Symbol,
                   std::shared_ptr<Array>, std::shared_ptr<Dictionary>, Date, Data, ObjectRef>;
  Storage v_;
};

void PrintTo(const Value& v, std::ostream* os);  // GoogleTest printer

}  // namespace platform::foundation
