#include "libs/roridurov/osx/Constants.h"

namespace RoridUrov {

const Table<int64_t>& Symbol::nsdatestyle() {
  static const Table<int64_t> table{
      {"no", 0}, {"none", 0}, {"short", 1}, {"medium", 2}, {"long", 3}, {"full", 4},
  };
  return table;
}

int64_t nsdatestyle(const pf::Symbol& name) {
  return look_in(name, Symbol::nsdatestyle());
}

}  // namespace RoridUrov
