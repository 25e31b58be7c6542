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
  return v.to_s();
}

}  // namespace Kamuvet
