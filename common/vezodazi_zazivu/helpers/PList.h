#pragma once
// Property-list files holding a list or a map, in the XML property-list format. No state; nothing
// in the application reads or writes such files (only the tests call it).

#include <stdexcept>
#include <string>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/foundation/Value.h"

class PList {
 public:
  using Location = Categories::Location;
  using Value = platform::foundation::Value;

  // Raised by `read` when nothing exists at the file's path.
  class NoFileError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Whether anything (a file or a folder) exists at the file's path.
  static bool is_exist(const Location& file);

  // Writes the array or dictionary as an XML property list, by atomic replace. False when the
  // write fails or the value holds what a property list cannot (nil, an object reference, text
  // that is not UTF-8); nothing is written then. std::invalid_argument "Expected object to be an
  // instance of array or dictionary, was <kind>" for any other value.
  static bool write(const Location& file, const Value& object);

  // The dictionary (or, for `kind` Array, the array) the file holds; nil when the file is not an
  // XML property list holding one. NoFileError "Cannot find plist file: <path>" when nothing is
  // there; std::invalid_argument "Expected klass to be array or dictionary, was <kind>" for any
  // other kind.
  static Value read(const Location& file, Value::Kind kind = Value::Kind::Dictionary);
};

// An empty module, kept for its name.
namespace CommonHelpers {}
