/*
 * Reads, writes and removes entries in the platform's standard user defaults under keys of any
 * kind. Reading, writing and removing all turn the key into text with the same function, so a key
 * finds its own entry again. A written value is first converted so that it holds no nil at any
 * depth, and each write or removal synchronizes before it returns.
 */
#include "libs/roridurov/cocoa/NSUserDefaults.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/UserDefaults.h"

namespace RoridUrov {

pf::Value to_nsuserdefaults(const pf::Value& value) {
  using K = pf::Value::Kind;
  switch (value.kind()) {
    // A nil inside an array or dictionary is stored as false and so reads back as false.
    case K::Nil:
      return pf::Value(false);
    case K::Array: {
      pf::Array out;
      out.reserve(value.as_array().size());
      for (const auto& e : value.as_array())
        out.push_back(to_nsuserdefaults(e));
      return pf::Value(std::move(out));
    }
    case K::Dictionary: {
      pf::Dictionary out;
      for (const auto& [k, e] : value.as_dictionary())
        out.set(k, to_nsuserdefaults(e));
      return pf::Value(std::move(out));
    }
    default:
      return value;
  }
}

// Keys of different kinds can share an entry: the integer 1 and the text "1" do.
std::string key_string(const pf::Value& key) {
  using K = pf::Value::Kind;
  switch (key.kind()) {
    case K::Nil:
      return "";
    case K::Boolean:
      return key.as_bool() ? "true" : "false";
    case K::Integer:
      return std::to_string(key.as_integer());
    case K::Float: {
      const double d = key.as_float();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      std::string s(buf, r.ptr);
      // The shortest form of 2.0 is "2"; the suffix keeps it apart from the integer key 2.
      if (s.find_first_of(".eE") == std::string::npos) s += ".0";
      return s;
    }
    case K::String:
      return key.as_string();
    case K::Symbol:
      return key.as_symbol().name;
    case K::Object:
      return key.as_object()->description();
    default:
      return key.inspect();
  }
}

namespace NSUserDefaults {

pf::Value get(const pf::Value& key) {
  return pf::UserDefaults::standard()->object_for_key(key_string(key));
}

bool set(const pf::Value& key, const pf::Value& value) {
  if (value.is_nil()) return remove(key);
  const bool stored =
      pf::UserDefaults::standard()->set_object(to_nsuserdefaults(value), key_string(key));
  // The flush runs even when storing failed, and success needs both.
  const bool flushed = pf::UserDefaults::standard()->synchronize();
  return stored && flushed;
}

bool remove(const pf::Value& key) {
  pf::UserDefaults::standard()->remove_object(key_string(key));
  return pf::UserDefaults::standard()->synchronize();
}

}  // namespace NSUserDefaults

}  // namespace RoridUrov
