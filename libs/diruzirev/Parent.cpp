/*
 * Reads an element's geometry by sending names in turn, each to the answer of the one before; the
 * centre values are computed from those reads.
 */
#include "libs/diruzirev/Parent.h"

#include "platform/appkit/Messaging.h"

namespace DiruziRev {

pf::ClassInfo& Parent::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::Parent");
  return c;
}

pf::Value Parent::try_(std::initializer_list<std::string_view> names) const {
  // With no names the element itself is the answer.
  pf::Value current = element_;
  for (std::string_view name : names) {
    if (!current.is_object() || !ak::answers(*current.as_object(), name)) return pf::Value();
    current = ak::perform(*current.as_object(), name);
  }
  return current;
}

pf::Value Parent::center_x() const {
  // Nil is caught before to_float. A width of 5 gives 2.5, with the frame's x left out.
  if (!width().truthy()) return pf::Value();
  return pf::Value(to_float(width()) / 2.0);
}

pf::Value Parent::center_y() const {
  if (!height().truthy()) return pf::Value();
  return pf::Value(to_float(height()) / 2.0);
}

pf::Value Parent::center() const {
  if (!width().truthy() || !height().truthy()) return pf::Value();
  return ak::to_value(ak::Point{to_float(center_x()), to_float(center_y())});
}

}  // namespace DiruziRev
