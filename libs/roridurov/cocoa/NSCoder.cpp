/*
 * Reads and writes keyed entries of a coder, and converts whole object graphs to and from
 * archives. Every keyed call passes its key through key_string first, so readers and writers agree
 * on the entry name. Numbers and booleans use the coder's typed calls, while points, rectangles
 * and sizes travel as boxed objects.
 */
#include "libs/roridurov/cocoa/NSCoder.h"

#include "libs/roridurov/cocoa/NSUserDefaults.h"

namespace RoridUrov::NSCoder {

namespace {
// Gives null when the entry is not a BoxedValue. The geometry readers then need a second fallback,
// value_or, for a box that holds another kind, such as a size read through point().
std::shared_ptr<pf::BoxedValue> box_at(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_object(key_string(key)).object_as<pf::BoxedValue>();
}
}  // namespace

pf::Value get(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_object(key_string(key));
}
bool is_key(const pf::Coder& coder, const pf::Value& key) {
  return coder.contains_value(key_string(key));
}
bool bool_value(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_bool(key_string(key));
}
double double_value(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_double(key_string(key));
}
float float_value(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_float(key_string(key));
}
int64_t int_value(const pf::Coder& coder, const pf::Value& key) {
  return coder.decode_integer(key_string(key));
}
pf::Point point(const pf::Coder& coder, const pf::Value& key) {
  auto box = box_at(coder, key);
  return box ? box->point_value().value_or(pf::Point{}) : pf::Point{};
}
pf::Rect rect(const pf::Coder& coder, const pf::Value& key) {
  auto box = box_at(coder, key);
  return box ? box->rect_value().value_or(pf::Rect{}) : pf::Rect{};
}
pf::Size size(const pf::Coder& coder, const pf::Value& key) {
  auto box = box_at(coder, key);
  return box ? box->size_value().value_or(pf::Size{}) : pf::Size{};
}

void set(pf::Coder& coder, const pf::Value& key, const pf::Value& object) {
  coder.encode_object(object, key_string(key));
}
pf::Coder& set_to_bool(pf::Coder& coder, const pf::Value& key, bool value) {
  coder.encode_bool(value, key_string(key));
  return coder;
}
pf::Coder& set_to_double(pf::Coder& coder, const pf::Value& key, double value) {
  coder.encode_double(value, key_string(key));
  return coder;
}
pf::Coder& set_to_float(pf::Coder& coder, const pf::Value& key, double value) {
  // Narrowing happens before storage, so 0.1 is kept as roughly 0.100000001; set_to_double keeps
  // the full precision.
  coder.encode_float(static_cast<float>(value), key_string(key));
  return coder;
}
pf::Coder& set_to_int(pf::Coder& coder, const pf::Value& key, int64_t value) {
  coder.encode_integer(value, key_string(key));
  return coder;
}
pf::Coder& set_to_point(pf::Coder& coder, const pf::Value& key, pf::Point value) {
  // The box must stay a pf::BoxedValue stored with encode_object, because box_at looks for exactly
  // that when the point is read back.
  coder.encode_object(pf::Value(std::make_shared<pf::BoxedValue>(value)), key_string(key));
  return coder;
}
pf::Coder& set_to_rect(pf::Coder& coder, const pf::Value& key, pf::Rect value) {
  coder.encode_object(pf::Value(std::make_shared<pf::BoxedValue>(value)), key_string(key));
  return coder;
}
pf::Coder& set_to_size(pf::Coder& coder, const pf::Value& key, pf::Size value) {
  coder.encode_object(pf::Value(std::make_shared<pf::BoxedValue>(value)), key_string(key));
  return coder;
}

pf::Data archive(const pf::Value& root) {
  return pf::KeyedArchiver::archived_data(root);
}

bool archive_to_file(const pf::Value& root, const std::string& path) {
  return pf::KeyedArchiver::archive_root_to_file(root, path);
}

pf::Value unarchive(const pf::Value& data_or_path) {
  // Stays empty when the argument is neither data nor text, and also when the unarchiver answers
  // nothing. Both end as nil, so a caller cannot tell them from an archive whose root is nil.
  std::optional<pf::Value> root;
  if (data_or_path.is_data())
    root = pf::KeyedUnarchiver::unarchive_data(data_or_path.as_data());
  else if (data_or_path.is_string())
    root = pf::KeyedUnarchiver::unarchive_file(data_or_path.as_string());
  return root.value_or(pf::Value());
}

}  // namespace RoridUrov::NSCoder
