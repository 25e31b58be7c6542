/*
 * Checks, converts and stores a list or map as property-list text, and reads it back. Wrong kinds
 * of argument throw, while a failed conversion or file access comes back as false or nil.
 */
#include "common/vezodazi_zazivu/helpers/PList.h"

#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/PropertyList.h"

namespace pf = platform::foundation;

bool PList::is_exist(const Location& file) {
  const auto path = file.to_path();
  return path && pf::FileOperations::exists(*path);
}

bool PList::write(const Location& file, const Value& object) {
  if (!object.is_array() && !object.is_dictionary())
    throw std::invalid_argument(
        std::string("Expected object to be an instance of array or dictionary, was ") +
        object.kind_name());
  const auto path = file.to_path();
  if (!path) return false;
  // The whole text is made before the file is touched, so a value that cannot be converted leaves
  // an existing file as it was.
  const auto xml = pf::property_list::to_xml(object);
  if (!xml) return false;
  return pf::FileWriter::write_atomically(*path, *xml).ok;
}

PList::Value PList::read(const Location& file, Value::Kind kind) {
  // This also ensures that the location has a path, which the dereference below relies on.
  if (!is_exist(file))
    throw NoFileError("Cannot find plist file: " + file.to_path().value_or(file.text_form()));
  if (kind != Value::Kind::Dictionary && kind != Value::Kind::Array)
    throw std::invalid_argument(std::string("Expected klass to be array or dictionary, was ") +
                                Value::kind_name(kind));
  const pf::FileRead content = pf::FileOperations::read(*file.to_path());
  if (content.status != pf::FileRead::Status::Ok) return Value();
  auto value = pf::property_list::from_xml(content.bytes);
  if (!value || value->kind() != kind) return Value();
  return *value;
}
