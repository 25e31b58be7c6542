#include "libs/kamuvet/ib/IB.h"

namespace IB {

pf::Value outlet(pf::ClassInfo& cls, std::string_view name, std::string_view) {
  cls.define_property(std::string(name));
  return pf::Value();
}

pf::Value outlet_collection(pf::ClassInfo& cls, std::string_view name, std::string_view type) {
  return outlet(cls, name, type);
}

pf::Value ib_outlet(pf::ClassInfo&, std::string_view, std::string_view) {
  return pf::Value();
}

pf::Value ib_outlet_collection(pf::ClassInfo&, std::string_view, std::string_view) {
  return pf::Value();
}

pf::Value ib_action(pf::ClassInfo&, std::string_view, std::string_view) {
  return pf::Value();
}

}  // namespace IB
