#include "libs/roridurov/cocoa/NSUserDefaults.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/UserDefaults.h"

namespace RoridUrov {

pf::Value to_nsuserdefaults(const pf::Value& value) {
  using K = pf::Value::Kind;
  switch (value.kind()) {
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

std::string key_string(const pf::Value& key) {
  return key.to_s();
}

namespace NSUserDefaults {

pf::Value get(const pf::Value& key) {
  return pf::UserDefaults::standard()->object_for_key(key_string(key));
}

bool set(const pf::Value& key, const pf::Value& value) {
  if (value.is_nil()) return remove(key);
  const bool stored =
      pf::UserDefaults::standard()->set_object(to_nsuserdefaults(value), key_string(key));
  const bool flushed = pf::UserDefaults::standard()->synchronize();
  return stored && flushed;
}

bool remove(const pf::Value& key) {
  pf::UserDefaults::standard()->remove_object(key_string(key));
  return pf::UserDefaults::standard()->synchronize();
}

}  // namespace NSUserDefaults

}  // namespace RoridUrov
