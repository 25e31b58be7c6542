#pragma once
// Keyed coding by any key (its text form: a symbol and the text of its name address the same
// entry) and keyed archives of object graphs (platform/foundation/KeyedArchive.h).
//
//   pf::Data bytes = RoridUrov::NSCoder::archive(pf::Value(print_info));
//   auto info = RoridUrov::NSCoder::unarchive_object<pf::PrintInfo>(stored);  // null: defaults
//
// Archives read back are outside data: unarchiving never throws; bytes that are not a readable
// archive answer nil.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Value.h"

namespace RoridUrov::NSCoder {

namespace pf = platform::foundation;

// Readers: the empty answer (nil, false, zero) for a key the coder does not hold.
pf::Value get(const pf::Coder& coder, const pf::Value& key);
bool is_key(const pf::Coder& coder, const pf::Value& key);
bool bool_value(const pf::Coder& coder, const pf::Value& key);
double double_value(const pf::Coder& coder, const pf::Value& key);
float float_value(const pf::Coder& coder, const pf::Value& key);
int64_t int_value(const pf::Coder& coder, const pf::Value& key);
// Geometry is stored boxed; a key that holds no box of that kind reads as zero.
pf::Point point(const pf::Coder& coder, const pf::Value& key);
pf::Rect rect(const pf::Coder& coder, const pf::Value& key);
pf::Size size(const pf::Coder& coder, const pf::Value& key);

// Writers; the `set_to_…` forms answer the coder, so that writes can be chained.
void set(pf::Coder& coder, const pf::Value& key, const pf::Value& object);
pf::Coder& set_to_bool(pf::Coder& coder, const pf::Value& key, bool value);
pf::Coder& set_to_double(pf::Coder& coder, const pf::Value& key, double value);
pf::Coder& set_to_float(pf::Coder& coder, const pf::Value& key, double value);
pf::Coder& set_to_int(pf::Coder& coder, const pf::Value& key, int64_t value);
pf::Coder& set_to_point(pf::Coder& coder, const pf::Value& key, pf::Point value);
pf::Coder& set_to_rect(pf::Coder& coder, const pf::Value& key, pf::Rect value);
pf::Coder& set_to_size(pf::Coder& coder, const pf::Value& key, pf::Size value);

// The archive of the graph under `root`; std::invalid_argument for a graph that cannot be
// archived.
pf::Data archive(const pf::Value& root);
// Writes the archive to the file (atomically); false when it could not.
bool archive_to_file(const pf::Value& root, const std::string& path);
// Data is read as an archive; a text is taken as the path of an archive file. Nil for anything
// that is not a readable archive (and for a root that is nil).
pf::Value unarchive(const pf::Value& data_or_path);

// The root of archive data when it is an object of class T, else null: the form for stored
// settings, which may hold anything (junk bytes, an archive of something else, a text).
template <class T>
std::shared_ptr<T> unarchive_object(const pf::Value& stored) {
  if (!stored.is_data()) return nullptr;
  return pf::KeyedUnarchiver::unarchive_object_of_class<T>(stored.as_data());
}

}  // namespace RoridUrov::NSCoder
