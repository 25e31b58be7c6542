#pragma once
// Symbolic names of platform constants. For now the date-formatter styles, which date text takes
// by name (`medium`, `short`, …).

#include <cstdint>

#include "libs/roridurov/osx/Symbol.h"

namespace RoridUrov {

// The platform's date-formatter style of that name; RoridUrovNotFoundException for any other.
int64_t nsdatestyle(const pf::Symbol& name);
inline int64_t nsdateformatterstyle(const pf::Symbol& name) {
  return nsdatestyle(name);
}

}  // namespace RoridUrov
