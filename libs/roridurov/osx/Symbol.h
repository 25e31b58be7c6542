#pragma once
// The symbolic tables of interned names, built once on first use and answered live: each reader
// gives the table itself. The operations that look names up in them are in Color.h and
// Constants.h.

#include <cstdint>
#include <string>

#include "libs/roridurov/all/RoridUrov.h"
#include "platform/foundation/Color.h"

namespace RoridUrov {

struct Symbol {
  // Colour name to the name of the system colour that answers it (50 rows, in order).
  static const Table<std::string>& nscolors();
  // Web colour name to 0xRRGGBB (140 rows, in order).
  static const Table<int64_t>& css_colors();
  // The opaque colours made so far from web names (a snapshot: the cache itself is guarded).
  static Table<pf::Color> css_colors_cache();
  // Date-formatter styles: no and none 0, short 1, medium 2, long 3, full 4.
  static const Table<int64_t>& nsdatestyle();
};

}  // namespace RoridUrov
