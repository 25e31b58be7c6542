/*
 * Keeps settings in a persistent and a registered dictionary and carries the persistent one to and
 * from a JSON file. Loading runs in the constructor: the text is parsed, its format marker checked
 * and each value decoded. Setters change memory only and mark the object dirty; synchronize()
 * encodes a snapshot and writes it, and the destructor calls it a last time. mutex_ guards the
 * dictionaries and the dirty flag, write_mutex_ the file write; where both are needed,
 * write_mutex_ is taken first.
 */
#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

#include <QDateTime>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StandardPaths.h"

namespace platform::foundation {

namespace {

const Logger& log() {
  static const Logger logger("userdefaults", "UserDefaults");
  return logger;
}

// Written into each file and required by decode_file(). With another marker here, existing files
// would count as unreadable and be moved aside by load().
constexpr std::string_view kFormat = "radodora-user-defaults";

// Keys starting with "$" get a second one, so that a user's key "$date" is written as "$$date" and
// cannot be mistaken for the date wrapper made by encode(). unescape_key() takes the extra "$" off
// again.
std::string escape_key(const std::string& k) {
  return (!k.empty() && k[0] == '$') ? "$" + k : k;
}
std::string unescape_key(const std::string& k) {
  return (k.size() >= 2 && k[0] == '$' && k[1] == '$') ? k.substr(1) : k;
}

// Property-list kinds only; nil and objects are refused.
bool storable(const Value& v, int depth = 0) {
  // Bounds the recursion here and, for values that came through set_object(), in encode(), which
  // has no limit of its own.
  if (depth > 256) return false;
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Boolean:
    case K::Integer:
    case K::String:
    case K::Symbol:
    case K::Date:
    case K::Data:
      return true;
    case K::Float:
      // JSON has no notation for NaN or the infinities.
      return std::isfinite(v.as_float());
    case K::Array:
      for (const auto& e : v.as_array())
        if (!storable(e, depth + 1)) return false;
      return true;
    case K::Dictionary:
      for (const auto& [k, e] : v.as_dictionary())
        if (!storable(e, depth + 1)) return false;
      return true;
    case K::Nil:
    case K::Object:
      return false;
  }
  return false;
}

// Turns a value into what JSON can hold. Dates and data become dictionaries with one marked key:
// the bytes "hi" give {"$data": "aGk="}. A symbol is written as its name and so comes back as a
// string.
Value encode(const Value& v) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Symbol:
      return Value(v.as_symbol().name);
    case K::Date:
      return Value(Dictionary{{"$date", Value(v.as_date().seconds_since_1970())}});
    case K::Data:
      return Value(Dictionary{{"$data", Value(v.as_data().base64())}});
    case K::Array: {
      Array out;
      out.reserve(v.as_array().size());
      for (const auto& e : v.as_array())
        out.push_back(encode(e));
      return Value(std::move(out));
    }
    case K::Dictionary: {
      Dictionary out;
      for (const auto& [k, e] : v.as_dictionary())
        out.set(escape_key(k), encode(e));
      return Value(std::move(out));
    }
    default:
      return v;
  }
}

// The reverse of encode(). One unreadable element makes the whole value unreadable, since nothing
// is passed up through each enclosing array and dictionary.
std::optional<Value> decode(const Value& v) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Nil:
      return std::nullopt;
    case K::Array: {
      Array out;
      for (const auto& e : v.as_array()) {
        auto d = decode(e);
        if (!d) return std::nullopt;
        out.push_back(std::move(*d));
      }
      return Value(std::move(out));
    }
    case K::Dictionary: {
      const auto& dict = v.as_dictionary();
      // Only a dictionary with a single entry can be a wrapper. A user's own {"$date": 5} arrives
      // as {"$$date": 5}, matches neither marker and is unescaped in the loop below.
      if (dict.size() == 1) {
        const auto& [k, e] = *dict.begin();
        if (k == "$date") {
          if (!e.is_number()) return std::nullopt;
          return Value(Date(e.as_number()));
        }
        if (k == "$data") {
          if (!e.is_string()) return std::nullopt;
          auto data = Data::from_base64(e.as_string());
          if (!data) return std::nullopt;
          return Value(std::move(*data));
        }
      }
      Dictionary out;
      for (const auto& [k, e] : dict) {
        auto d = decode(e);
        if (!d) return std::nullopt;
        out.set(unescape_key(k), std::move(*d));
      }
      return Value(std::move(out));
    }
    default:
      return v;
  }
}

// Makes the missing parents first, by recursion: for "/a/b" it sees to "/a" and then makes "/a/b".
// The recursion ends at a path that exists or has no parent left to cut off. New folders are open
// to their owner only.
bool make_folders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
  // EEXIST counts as success because another process may have made the folder since the stat()
  // above.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::mutex& standard_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<UserDefaults>& standard_slot() {
  static std::shared_ptr<UserDefaults> s;
  return s;
}

}  // namespace

std::optional<Dictionary> UserDefaults::decode_file(std::string_view text) {
  Value root;
  try {
    root = Json::parse(text);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!root.is_dictionary() || root["format"] != Value(std::string(kFormat)) ||
      !root["values"].is_dictionary())
    return std::nullopt;
  // One unreadable setting (damaged data written by hand, say) costs that setting only, never
  // the others.
  Dictionary out;
  // The entries are decoded one by one, not by a single decode() of the whole dictionary, which
  // would give up at the first bad one. Their keys were escaped by encode() and need unescaping
  // here too.
  for (const auto& [k, v] : root["values"].as_dictionary()) {
    if (auto d = decode(v))
      out.set(unescape_key(k), std::move(*d));
    else
      log().error("A setting in the settings file could not be read and was left out", k);
  }
  return out;
}

std::string UserDefaults::encode_file(const Dictionary& domain) {
  Dictionary root{{"format", Value(std::string(kFormat))},
                  {"version", Value(1)},
                  {"values", encode(Value(domain))}};
  return Json::generate(Value(std::move(root)), JsonWriteOptions{true, true}) + "\n";
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  // Held while the object is built and loaded, so that two first callers cannot each create one.
  std::lock_guard lock(standard_mutex());
  auto& slot = standard_slot();
  if (!slot) {
    const std::string id = Bundle::main().bundle_identifier().value_or("radodora");
    slot = std::make_shared<UserDefaults>(StandardPaths::config() + "/" + id + ".json");
  }
  return slot;
}

void UserDefaults::reset_standard() {
  std::shared_ptr<UserDefaults> old;
  {
    std::lock_guard lock(standard_mutex());
    old = std::move(standard_slot());
  }
  // Written after the lock is released, so standard() does not wait for the disk. Holders of the
  // old pointer keep a working object that is no longer the standard one.
  if (old) old->synchronize();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
  load();
}

UserDefaults::~UserDefaults() {
  synchronize();
}

// Called from the constructor only, before another thread can know the object, and so takes no
// lock. dirty_ stays false: loading alone never causes a write.
void UserDefaults::load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;  // no file yet: empty domain
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (auto values = decode_file(text)) {
    persistent_ = std::move(*values);
    return;
  }
  // Keep the damaged file for the user and start on defaults.
  const std::string stamp =
      QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss").toStdString();
  std::string aside = path_ + ".corrupt-" + stamp;
  // A name already taken gets a counter, starting with "-2", so that an earlier damaged file is
  // not replaced by the rename.
  for (int i = 2; ::access(aside.c_str(), F_OK) == 0; ++i)
    aside = path_ + ".corrupt-" + stamp + "-" + std::to_string(i);
  if (::rename(path_.c_str(), aside.c_str()) == 0) {
    log().error("The settings file could not be read; it was kept as " + aside +
                " and the settings start from their defaults");
  } else {
    log().error(
        "The settings file could not be read and could not be kept aside; the settings "
        "start from their defaults",
        path_);
  }
}

Value UserDefaults::object_for_key(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (const Value* v = persistent_.find(key)) return *v;
  if (const Value* v = registered_.find(key)) return *v;
  return {};
}

bool UserDefaults::set_object(const Value& value, std::string_view key) {
  if (!storable(value)) {
    log().error("Refused to store a value that is not a property-list kind under " +
                std::string(key) + ": " + value.kind_name());
    return false;
  }
  std::lock_guard lock(mutex_);
  persistent_.set(std::string(key), value);
  dirty_ = true;
  return true;
}

void UserDefaults::remove_object(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Only an actual removal needs a write. A registered value for the key, if there is one, shows
  // through again afterwards.
  if (persistent_.erase(key)) dirty_ = true;
}

void UserDefaults::register_defaults(const Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [k, v] : defaults)
    registered_.set(k, v);
}

bool UserDefaults::synchronize() {
  // Held from the snapshot to the end of the write; otherwise a slower thread could put an older
  // snapshot over a newer file.
  std::lock_guard write_lock(write_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    text = encode_file(persistent_);
    // Cleared together with taking the snapshot, not after the write: a setting changed during the
    // write marks the object dirty again and is written by the next call.
    dirty_ = false;
  }
  auto slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0) make_folders(path_.substr(0, slash));
  auto result = FileWriter::write_atomically(path_, text);
  if (!result) {
    log().error("The settings could not be written: " + result.error);
    std::lock_guard lock(mutex_);
    // The changes are still in memory only, so the next call, or the destructor, must try again.
    dirty_ = true;
    return false;
  }
  return true;
}

Dictionary UserDefaults::persistent_domain() const {
  std::lock_guard lock(mutex_);
  return persistent_;
}

Dictionary UserDefaults::registration_domain() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

Dictionary UserDefaults::dictionary_representation() const {
  std::lock_guard lock(mutex_);
  // Starting from the registered values lets set() overwrite them in place; keys that are only
  // persistent follow at the end.
  Dictionary out = registered_;
  for (const auto& [k, v] : persistent_)
    out.set(k, v);
  return out;
}

std::string UserDefaults::description() const {
  return "<UserDefaults " + path_ + ">";
}

}  // namespace platform::foundation
