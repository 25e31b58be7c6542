#include "libs/kamuvet/core/Kamuvet.h"

#include <charconv>
#include <cmath>
#include <mutex>

#include "platform/foundation/Object.h"

namespace Kamuvet {

namespace {
std::mutex g_mutex;
pf::Dictionary& settings() {
  static pf::Dictionary s;
  return s;
}
pf::Value store(const char* key, pf::Value v) {
  std::lock_guard lock(g_mutex);
  settings().set(key, v);
  return v;
}
pf::Value read(const char* key) {
  std::lock_guard lock(g_mutex);
  return settings().get(key);
}
}  // namespace

pf::Dictionary SETTINGS() {
  std::lock_guard lock(g_mutex);
  return settings();
}

pf::Value set_debug(pf::Value value) {
  return store("debug", std::move(value));
}
pf::Value is_debug() {
  return read("debug");
}
pf::Value set_use_weak_callbacks(pf::Value value) {
  return store("use_weak_callbacks", std::move(value));
}
pf::Value is_use_weak_callbacks() {
  return read("use_weak_callbacks");
}
std::string version() {
  return VERSION;
}

std::string to_s(const pf::Value& v) {
  using K = pf::Value::Kind;
  switch (v.kind()) {
    case K::Nil:
      return "";
    case K::Boolean:
      return v.as_bool() ? "true" : "false";
    case K::Integer:
      return std::to_string(v.as_integer());
    case K::Float: {
      double d = v.as_float();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      std::string s(buf, r.ptr);
      if (s.find_first_of(".eE") == std::string::npos) s += ".0";
      return s;
    }
    case K::String:
      return v.as_string();
    case K::Symbol:
      return v.as_symbol().name;
    case K::Object:
      return v.as_object()->description();
    default:
      return v.inspect();
  }
}

}  // namespace Kamuvet
