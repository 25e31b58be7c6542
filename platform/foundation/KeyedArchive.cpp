#include "platform/foundation/KeyedArchive.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

constexpr std::string_view kFormat = "radodora-keyed-archive";
constexpr int64_t kVersion = 1;
// Entry levels; each takes two or three JSON levels, which stay under the parser's limit.
constexpr int kMaxDepth = 100;
// An archive larger than this is not one we wrote (print settings are a few hundred bytes).
constexpr size_t kMaxArchiveBytes = 16 * 1024 * 1024;

const Logger& log() {
  static const Logger logger("archive", "KeyedArchive");
  return logger;
}

std::mutex g_classes_mutex;
std::map<std::string, ArchiveClasses::Decoder, std::less<>>& classes() {
  static std::map<std::string, ArchiveClasses::Decoder, std::less<>> m;
  return m;
}

Value number_entry(double x) {
  if (std::isnan(x)) return Value("NaN");
  if (std::isinf(x)) return Value(x > 0 ? "Infinity" : "-Infinity");
  return Value(x);
}

std::optional<double> number_from_entry(const Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_string()) {
    const auto& s = v.as_string();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

Value single(const char* kind, Value v) {
  return Value(Dictionary{{kind, std::move(v)}});
}

std::vector<double> numbers_of(const Value& v, size_t count) {
  if (!v.is_array() || v.as_array().size() != count) throw ArchiveError("bad geometry entry");
  std::vector<double> out;
  for (const auto& e : v.as_array()) {
    auto n = number_from_entry(e);
    if (!n) throw ArchiveError("bad geometry entry");
    out.push_back(*n);
  }
  return out;
}

Value array_of_numbers(std::initializer_list<double> xs) {
  Array out;
  for (double x : xs)
    out.push_back(number_entry(x));
  return Value(std::move(out));
}

}  // namespace

// Entries to and from their JSON form.
struct ArchiveCodec {
  static Value encode(const Value& v, int depth) {
    if (depth > kMaxDepth)
      throw std::invalid_argument("The object graph is nested too deeply to be archived");
    using K = Value::Kind;
    switch (v.kind()) {
      case K::Nil:
        return Value();
      case K::Boolean:
        return single("bool", v);
      case K::Integer:
        return single("int", v);
      case K::Float:
        return single("double", number_entry(v.as_float()));
      case K::String:
        return single("string", v);
      case K::Symbol:
        return single("symbol", Value(v.as_symbol().name));
      case K::Date:
        return single("date", number_entry(v.as_date().seconds_since_1970()));
      case K::Data:
        return single("data", Value(v.as_data().base64()));
      case K::Array: {
        Array out;
        for (const auto& e : v.as_array())
          out.push_back(encode(e, depth + 1));
        return single("array", Value(std::move(out)));
      }
      case K::Dictionary: {
        Dictionary out;
        for (const auto& [k, e] : v.as_dictionary())
          out.set(k, encode(e, depth + 1));
        return single("dictionary", Value(std::move(out)));
      }
      case K::Object:
        return encode_object(v.as_object(), depth);
    }
    return Value();
  }

  static Value encode_object(const ObjectRef& object, int depth) {
    if (auto box = std::dynamic_pointer_cast<BoxedValue>(object)) {
      return std::visit(
          [](const auto& g) -> Value {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, Point>)
              return single("point", array_of_numbers({g.x, g.y}));
            else if constexpr (std::is_same_v<G, Size>)
              return single("size", array_of_numbers({g.width, g.height}));
            else
              return single(
                  "rect", array_of_numbers({g.origin.x, g.origin.y, g.size.width, g.size.height}));
          },
          box->contents());
    }
    auto coding = std::dynamic_pointer_cast<Coding>(object);
    if (!coding)
      throw std::invalid_argument("An object of this kind cannot be archived: " +
                                  object->description());
    Coder child(true, depth + 1);
    coding->encode_with_coder(child);
    return single("object", Value(Dictionary{{"class", Value(coding->archive_class_name())},
                                             {"values", Value(std::move(child.entries_))}}));
  }

  static Value decode(const Value& entry, int depth) {
    if (depth > kMaxDepth) throw ArchiveError("the archive is nested too deeply");
    if (entry.is_nil()) return Value();
    if (!entry.is_dictionary() || entry.as_dictionary().size() != 1)
      throw ArchiveError("an entry is not well-formed");
    const auto& [kind, v] = *entry.as_dictionary().begin();
    if (kind == "bool") {
      if (!v.is_bool()) throw ArchiveError("bad bool entry");
      return v;
    }
    if (kind == "int") {
      if (!v.is_integer()) throw ArchiveError("bad int entry");
      return v;
    }
    if (kind == "double" || kind == "float") {
      auto n = number_from_entry(v);
      if (!n) throw ArchiveError("bad number entry");
      return Value(*n);
    }
    if (kind == "string") {
      if (!v.is_string()) throw ArchiveError("bad string entry");
      return v;
    }
    if (kind == "symbol") {
      if (!v.is_string()) throw ArchiveError("bad symbol entry");
      return Value::symbol(v.as_string());
    }
    if (kind == "date") {
      auto n = number_from_entry(v);
      if (!n) throw ArchiveError("bad date entry");
      return Value(Date(*n));
    }
    if (kind == "data") {
      if (!v.is_string()) throw ArchiveError("bad data entry");
      auto data = Data::from_base64(v.as_string());
      if (!data) throw ArchiveError("bad data entry");
      return Value(std::move(*data));
    }
    if (kind == "array") {
      if (!v.is_array()) throw ArchiveError("bad array entry");
      Array out;
      for (const auto& e : v.as_array())
        out.push_back(decode(e, depth + 1));
      return Value(std::move(out));
    }
    if (kind == "dictionary") {
      if (!v.is_dictionary()) throw ArchiveError("bad dictionary entry");
      Dictionary out;
      for (const auto& [k, e] : v.as_dictionary())
        out.set(k, decode(e, depth + 1));
      return Value(std::move(out));
    }
    if (kind == "point") {
      auto n = numbers_of(v, 2);
      return Value(std::make_shared<BoxedValue>(Point{n[0], n[1]}));
    }
    if (kind == "size") {
      auto n = numbers_of(v, 2);
      return Value(std::make_shared<BoxedValue>(Size{n[0], n[1]}));
    }
    if (kind == "rect") {
      auto n = numbers_of(v, 4);
      return Value(std::make_shared<BoxedValue>(Rect{{n[0], n[1]}, {n[2], n[3]}}));
    }
    if (kind == "object") return decode_object(v, depth);
    throw ArchiveError("an entry of an unknown kind");
  }

  static Value decode_object(const Value& v, int depth) {
    if (!v.is_dictionary() || !v["class"].is_string() || !v["values"].is_dictionary())
      throw ArchiveError("bad object entry");
    const std::string& name = v["class"].as_string();
    ArchiveClasses::Decoder decoder;
    {
      std::lock_guard lock(g_classes_mutex);
      auto it = classes().find(name);
      if (it == classes().end()) throw ArchiveError("an object of an unknown class: " + name);
      decoder = it->second;
    }
    Coder child(false, depth + 1);
    child.entries_ = v["values"].as_dictionary();
    auto object = decoder(child);
    if (!object) throw ArchiveError("an object that could not be made: " + name);
    return Value(ObjectRef(std::move(object)));
  }
};

std::optional<Point> BoxedValue::point_value() const {
  if (auto p = std::get_if<Point>(&contents_)) return *p;
  return std::nullopt;
}
std::optional<Size> BoxedValue::size_value() const {
  if (auto s = std::get_if<Size>(&contents_)) return *s;
  return std::nullopt;
}
std::optional<Rect> BoxedValue::rect_value() const {
  if (auto r = std::get_if<Rect>(&contents_)) return *r;
  return std::nullopt;
}

std::string BoxedValue::description() const {
  std::ostringstream os;
  std::visit(
      [&](const auto& g) {
        using G = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<G, Point>)
          os << "NSPoint: {" << g.x << ", " << g.y << "}";
        else if constexpr (std::is_same_v<G, Size>)
          os << "NSSize: {" << g.width << ", " << g.height << "}";
        else
          os << "NSRect: {{" << g.origin.x << ", " << g.origin.y << "}, {" << g.size.width << ", "
             << g.size.height << "}}";
      },
      contents_);
  return os.str();
}

void ArchiveClasses::register_class(const std::string& name, Decoder decoder) {
  std::lock_guard lock(g_classes_mutex);
  classes()[name] = std::move(decoder);
}

bool ArchiveClasses::is_registered(std::string_view name) {
  std::lock_guard lock(g_classes_mutex);
  return classes().find(name) != classes().end();
}

void Coder::require(bool encoding) const {
  if (encoding_ != encoding)
    throw std::logic_error(encoding ? "This coder decodes; it cannot write"
                                    : "This coder encodes; it cannot read");
}

void Coder::encode_object(const Value& object, std::string_view key) {
  require(true);
  entries_.set(std::string(key), ArchiveCodec::encode(object, depth_));
}
void Coder::encode_bool(bool value, std::string_view key) {
  require(true);
  entries_.set(std::string(key), single("bool", Value(value)));
}
void Coder::encode_double(double value, std::string_view key) {
  require(true);
  entries_.set(std::string(key), single("double", number_entry(value)));
}
void Coder::encode_float(float value, std::string_view key) {
  require(true);
  entries_.set(std::string(key), single("float", number_entry(static_cast<double>(value))));
}
void Coder::encode_integer(int64_t value, std::string_view key) {
  require(true);
  entries_.set(std::string(key), single("int", Value(value)));
}

const Value* Coder::raw(std::string_view key) const {
  require(false);
  return entries_.find(key);
}

Value Coder::decode_object(std::string_view key) const {
  const Value* entry = raw(key);
  return entry ? ArchiveCodec::decode(*entry, depth_) : Value();
}

namespace {
// The number an entry holds, whatever its numeric kind; nothing for other kinds.
std::optional<double> numeric(const Value* entry) {
  if (!entry || !entry->is_dictionary() || entry->as_dictionary().size() != 1) return std::nullopt;
  const auto& [kind, v] = *entry->as_dictionary().begin();
  if (kind == "bool" && v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (kind == "int" && v.is_integer()) return static_cast<double>(v.as_integer());
  if (kind == "double" || kind == "float") return number_from_entry(v);
  return std::nullopt;
}
}  // namespace

bool Coder::decode_bool(std::string_view key) const {
  auto n = numeric(raw(key));
  return n && *n != 0 && !std::isnan(*n);
}

double Coder::decode_double(std::string_view key) const {
  return numeric(raw(key)).value_or(0.0);
}

float Coder::decode_float(std::string_view key) const {
  return static_cast<float>(decode_double(key));
}

int64_t Coder::decode_integer(std::string_view key) const {
  const Value* entry = raw(key);
  if (entry && entry->is_dictionary() && entry->as_dictionary().size() == 1) {
    const auto& [kind, v] = *entry->as_dictionary().begin();
    if (kind == "int" && v.is_integer()) return v.as_integer();
  }
  auto n = numeric(entry);
  if (!n || std::isnan(*n)) return 0;
  if (*n >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (*n <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(*n);
}

bool Coder::contains_value(std::string_view key) const {
  return raw(key) != nullptr;
}

Data KeyedArchiver::archived_data(const Value& root) {
  Dictionary record{{"format", Value(std::string(kFormat))},
                    {"version", Value(kVersion)},
                    {"root", ArchiveCodec::encode(root, 0)}};
  try {
    return Data(Json::generate(Value(std::move(record))));
  } catch (const JsonError& e) {
    throw std::invalid_argument(std::string("The object graph cannot be archived: ") + e.what());
  }
}

bool KeyedArchiver::archive_root_to_file(const Value& root, const std::string& path) {
  Data data;
  try {
    data = archived_data(root);
  } catch (const std::invalid_argument& e) {
    log().error(e.what(), path);
    return false;
  }
  auto result = FileWriter::write_atomically(path, data.bytes());
  if (!result) log().error("The archive could not be written: " + result.error, path);
  return result.ok;
}

std::optional<Value> KeyedUnarchiver::unarchive_data(const Data& data) {
  if (data.size() > kMaxArchiveBytes) {
    log().error("An archive was refused: it is larger than any archive of ours");
    return std::nullopt;
  }
  try {
    const Value record = Json::parse(data.bytes());
    if (!record.is_dictionary() || record["format"] != Value(std::string(kFormat)))
      throw ArchiveError("the bytes are not a keyed archive of ours");
    if (!record["version"].is_integer() || record["version"].as_integer() != kVersion)
      throw ArchiveError("the archive has a version this build does not read");
    if (!record.as_dictionary().contains("root")) throw ArchiveError("the archive has no root");
    return ArchiveCodec::decode(record["root"], 0);
  } catch (const std::exception& e) {
    // Outside data: whatever is wrong with it, the caller gets nothing and goes on.
    log().error(std::string("An archive could not be read: ") + e.what());
    return std::nullopt;
  }
}

std::optional<Value> KeyedUnarchiver::unarchive_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxArchiveBytes) {
      log().error("An archive file was refused: it is larger than any archive of ours", path);
      return std::nullopt;
    }
  }
  return unarchive_data(Data(std::move(bytes)));
}

}  // namespace platform::foundation
