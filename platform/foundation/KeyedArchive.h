#pragma once
// Keyed archives: an object graph written as a versioned record of our own and read back.
//
// The record is UTF-8 JSON:
//
//   {"format": "radodora-keyed-archive", "version": 1, "root": <entry>}
//
// where every entry names its kind: null (nil), {"bool": b}, {"int": n}, {"double": x},
// {"float": x}, {"string": s}, {"symbol": s}, {"date": seconds}, {"data": base64},
// {"array": [entries]}, {"dictionary": {key: entry}}, {"point": [x, y]}, {"size": [w, h]},
// {"rect": [x, y, w, h]} and {"object": {"class": name, "values": {key: entry}}}. A double or
// float that is not finite is written as the text "NaN", "Infinity" or "-Infinity".
//
// Objects take part by deriving from `Coding` and registering a decoder under their archive class
// name. The graph is written as a tree: an object reached twice is written twice, and a graph
// deeper than the nesting limit (a cycle among them) cannot be archived.
//
// Archives are outside data when they come back: bytes that are not a well-formed record of this
// format and version, an entry of an unknown kind or an object of an unregistered class make the
// whole archive unreadable, which the unarchiver answers with nothing and a log line; it never
// throws and never reads a file it was not given.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

// A point, size or rectangle boxed as an object (the platform's value boxes).
class BoxedValue : public Object {
 public:
  using Contents = std::variant<Point, Size, Rect>;
  explicit BoxedValue(Contents contents) : contents_(contents) {}
  const Contents& contents() const { return contents_; }
  std::optional<Point> point_value() const;
  std::optional<Size> size_value() const;
  std::optional<Rect> rect_value() const;
  std::string description() const override;

 private:
  Contents contents_;
};

// Raised inside decoding for an entry that is not well-formed; the unarchiver turns it into an
// unreadable archive.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Coder;

// An object that writes itself into a keyed archive and is made again from one.
class Coding : public Object {
 public:
  // The name it is archived under; a decoder must be registered under the same name.
  virtual std::string archive_class_name() const = 0;
  virtual void encode_with_coder(Coder& coder) const = 0;
};

class ArchiveClasses {
 public:
  // Makes the object from a decoding coder; may throw ArchiveError.
  using Decoder = std::function<std::shared_ptr<Coding>(const Coder&)>;
  static void register_class(const std::string& name, Decoder decoder);
  static bool is_registered(std::string_view name);
};

// A keyed coder: an archiver's while an object encodes itself, an unarchiver's while an object is
// made from its entries. Writing to a decoding coder, or reading from an encoding one, is a
// programming error (std::logic_error).
class Coder {
 public:
  bool is_encoding() const { return encoding_; }

  // Writers. `encode_object` takes any value: the plain kinds, arrays and dictionaries of them,
  // boxed geometry and `Coding` objects; anything else throws std::invalid_argument.
  void encode_object(const Value& object, std::string_view key);
  void encode_bool(bool value, std::string_view key);
  void encode_double(double value, std::string_view key);
  void encode_float(float value, std::string_view key);
  void encode_integer(int64_t value, std::string_view key);

  // Readers. A key the coder does not hold gives the empty answer (nil, false, zero); a number
  // of another kind is converted; a value of an unrelated kind gives the empty answer.
  // `decode_object` throws ArchiveError for an entry that is not well-formed.
  Value decode_object(std::string_view key) const;
  bool decode_bool(std::string_view key) const;
  double decode_double(std::string_view key) const;
  float decode_float(std::string_view key) const;
  int64_t decode_integer(std::string_view key) const;
  bool contains_value(std::string_view key) const;

 private:
  friend class KeyedArchiver;
  friend class KeyedUnarchiver;
  friend struct ArchiveCodec;
  Coder(bool encoding, int depth) : encoding_(encoding), depth_(depth) {}
  const Value* raw(std::string_view key) const;
  void require(bool encoding) const;

  bool encoding_;
  int depth_;
  Dictionary entries_;  // the record's entries of this object
};

class KeyedArchiver {
 public:
  // The archive of the graph under `root`. Throws std::invalid_argument for a value that cannot
  // be archived.
  static Data archived_data(const Value& root);
  // Writes the archive atomically; false when the graph cannot be archived or the file cannot
  // be written (logged).
  static bool archive_root_to_file(const Value& root, const std::string& path);
};

class KeyedUnarchiver {
 public:
  // The root of the archive, or nothing for bytes that are not a readable archive (logged).
  // A readable archive whose root is nil answers a nil value.
  static std::optional<Value> unarchive_data(const Data& data);
  // The same for the file at `path`; nothing when there is no readable file.
  static std::optional<Value> unarchive_file(const std::string& path);

  // The root when it is an object of class T, else null: what a caller that expects one kind of
  // object uses, so that an archive of something else counts as unreadable.
  template <class T>
  static std::shared_ptr<T> unarchive_object_of_class(const Data& data) {
    auto root = unarchive_data(data);
    return root ? root->object_as<T>() : nullptr;
  }
};

}  // namespace platform::foundation
