#pragma once
// Platform constants by symbolic name: view resizing, text alignment, date and number styles,
// button types, bezels, focus rings, line breaks, animation timing and line caps and joins.
// Each answers its own table's value (Symbol.h) and raises RoridUrovNotFoundException (":name")
// for a name that table lacks, even when another table has it.
//
//   RoridUrov::nsautoresizingmask(pf::Symbol("fill"))   // 18: width and height sizable
//   RoridUrov::nsbezelstyle(pf::Symbol("round"))        // raises: the keys are rounded, round_rect

#include <cstdint>
#include <string>

#include "libs/roridurov/osx/Symbol.h"

namespace RoridUrov {

int64_t nsautoresizingmask(const pf::Symbol& name);
int64_t nstextalignment(const pf::Symbol& name);
int64_t nsdatestyle(const pf::Symbol& name);
int64_t nsnumberstyle(const pf::Symbol& name);
int64_t nsbuttontype(const pf::Symbol& name);
int64_t nsbezelstyle(const pf::Symbol& name);
int64_t nsfocusringtype(const pf::Symbol& name);
int64_t nslinebreakmode(const pf::Symbol& name);
std::string catimingfunction(const pf::Symbol& name);
int64_t cglinecap(const pf::Symbol& name);
int64_t cglinejoin(const pf::Symbol& name);

// Second names of the same operations.
inline int64_t nsautoresizemask(const pf::Symbol& name) {
  return nsautoresizingmask(name);
}
inline int64_t nsalignment(const pf::Symbol& name) {
  return nstextalignment(name);
}
inline int64_t nsdateformatterstyle(const pf::Symbol& name) {
  return nsdatestyle(name);
}
inline int64_t nsnumberformatterstyle(const pf::Symbol& name) {
  return nsnumberstyle(name);
}
inline int64_t nslinebreak(const pf::Symbol& name) {
  return nslinebreakmode(name);
}
inline std::string catiming(const pf::Symbol& name) {
  return catimingfunction(name);
}
inline int64_t cglinecapstyle(const pf::Symbol& name) {
  return cglinecap(name);
}
inline int64_t cglinejoinstyle(const pf::Symbol& name) {
  return cglinejoin(name);
}

}  // namespace RoridUrov
