#include "libs/zunafel/KeyedRecord.h"

#include <charconv>
#include <cmath>

namespace Zunafel {

std::string to_s(const pf::Value& value) {
  using K = pf::Value::Kind;
  switch (value.kind()) {
    case K::Nil:
      return {};
    case K::String:
      return value.as_string();
    case K::Symbol:
      return value.as_symbol().name;
    case K::Boolean:
      return value.as_bool() ? "true" : "false";
    case K::Integer:
      return std::to_string(value.as_integer());
    case K::Float: {
      double d = value.as_float();
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, d);
      std::string out(buf, res.ptr);
      if (std::isfinite(d) && out.find_first_of(".e") == std::string::npos) out += ".0";
      return out;
    }
    case K::Object:
      return value.as_object() ? value.as_object()->description() : std::string();
    default:
      return value.inspect();
  }
}

KeyedRecord::KeyedRecord(std::initializer_list<pf::Dictionary::Entry> entries)
    : entries_(entries) {}

RecordRef KeyedRecord::create(std::initializer_list<pf::Dictionary::Entry> entries) {
  return std::make_shared<KeyedRecord>(entries);
}

void KeyedRecord::check_not_frozen() const {
  if (is_frozen()) throw FrozenError("can't modify frozen record");
}

void KeyedRecord::set(std::string key, pf::Value value) {
  check_not_frozen();
  entries_.set(std::move(key), std::move(value));
}

bool KeyedRecord::erase(std::string_view key) {
  check_not_frozen();
  return entries_.erase(key);
}

void KeyedRecord::clear() {
  check_not_frozen();
  entries_.clear();
}

RecordRef KeyedRecord::merge(const KeyedRecord& other) const {
  auto out = std::make_shared<KeyedRecord>();
  out->entries_ = entries_;
  for (const auto& [key, value] : other.entries_)
    out->entries_.set(key, value);
  return out;
}

std::string KeyedRecord::description() const {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : entries_) {
    if (!first) out += ", ";
    first = false;
    out += inspect_key(key);
    out += " => ";
    out +=
        value.is_object() && value.as_object() ? value.as_object()->description() : value.inspect();
  }
  out += "}";
  return out;
}

}  // namespace Zunafel
