#pragma once
// The symbolic tables of interned names. Each is built once, before its first use, and each
// reader answers the live table itself: an entry a caller adds or replaces is seen by every later
// lookup. Nothing guards a change against lookups on other threads: change a table at start-up.
// The operations that look names up in them are in Color.h, Constants.h and ui/UI.h.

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

  // Font roles: a symbol value names a font constructor of the system font ("systemFontOfSize:",
  // "boldSystemFontOfSize:"), a text value a font by name.
  static Table<pf::Value>& nsfont();
  // Font size roles: a symbol value names a size query of the system font ("labelFontSize", …),
  // a number is the size itself.
  static Table<pf::Value>& nsfontsize();

  // Platform constants by name.
  static Table<int64_t>& nsautoresizingmask();
  static Table<int64_t>& nstextalignment();
  static Table<int64_t>& nsdatestyle();
  static Table<int64_t>& nsnumberstyle();
  static Table<int64_t>& nsbuttontype();
  static Table<int64_t>& nsbezelstyle();
  static Table<int64_t>& nsfocusringtype();
  static Table<int64_t>& nslinebreakmode();
  // Animation timing-function names (texts of our own: "linear", "easeIn", …).
  static Table<std::string>& catimingfunction();
  static Table<int64_t>& cglinecap();
  static Table<int64_t>& cglinejoin();
};

}  // namespace RoridUrov
