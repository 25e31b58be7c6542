#pragma once
// Short forms for the amounts of the frame tests: symbols, lists, keyed records, boxed objects,
// and the rectangle inside an answer.

#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "libs/diruzirev/Calculator.h"

namespace diruzirev_test::amounts {

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using V = pf::Value;

inline V sym(const char* name) {
  return V::symbol(name);
}
inline V list(std::initializer_list<V> items) {
  return V(pf::Array(items));
}
inline V record(std::initializer_list<pf::Dictionary::Entry> entries) {
  return V(pf::Dictionary(entries));
}
inline V object(const std::shared_ptr<pf::Object>& o) {
  return V(o);
}
inline ak::Rect rect(const V& v) {
  auto r = v.object_as<ak::RectValue>();
  if (!r) throw std::runtime_error("not a rectangle: " + DiruziRev::inspect(v));
  return r->rect;
}

}  // namespace diruzirev_test::amounts
