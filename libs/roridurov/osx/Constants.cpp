#include "libs/roridurov/osx/Constants.h"

namespace RoridUrov {

namespace {

// The view autoresizing bits.
enum : int64_t {
  kNotSizable = 0,
  kMinXMargin = 1,
  kWidthSizable = 2,
  kMaxXMargin = 4,
  kMinYMargin = 8,
  kHeightSizable = 16,
  kMaxYMargin = 32,
};

}  // namespace

Table<pf::Value>& Symbol::nsfont() {
  static Table<pf::Value> table{
      {"system", pf::Value::symbol("systemFontOfSize:")},
      {"bold", pf::Value::symbol("boldSystemFontOfSize:")},
      {"italic", pf::Value("Helvetica-Italic")},
      {"monospace", pf::Value("Courier New")},
  };
  return table;
}

Table<pf::Value>& Symbol::nsfontsize() {
  static Table<pf::Value> table{
      {"label", pf::Value::symbol("labelFontSize")},
      {"button", pf::Value::symbol("buttonFontSize")},
      {"small", pf::Value::symbol("smallSystemFontSize")},
      {"system", pf::Value::symbol("systemFontSize")},
  };
  return table;
}

Table<int64_t>& Symbol::nsautoresizingmask() {
  // The top margin is the maximum-Y margin: the platform counts y upward.
  static Table<int64_t> table{
      {"none", kNotSizable},
      {"flexible_left", kMinXMargin},
      {"flexible_width", kWidthSizable},
      {"flexible_right", kMaxXMargin},
      {"flexible_top", kMaxYMargin},
      {"flexible_height", kHeightSizable},
      {"flexible_bottom", kMinYMargin},
      {"fill", kWidthSizable | kHeightSizable},
      {"fill_top", kWidthSizable | kMinYMargin},
      {"fill_bottom", kWidthSizable | kMaxYMargin},
      {"fill_left", kHeightSizable | kMaxXMargin},
      {"fill_right", kHeightSizable | kMinXMargin},
      {"fixed_top_left", kMaxXMargin | kMinYMargin},
      {"fixed_top_middle", kMinXMargin | kMaxXMargin | kMinYMargin},
      {"fixed_top_right", kMinXMargin | kMinYMargin},
      {"fixed_middle_left", kMaxYMargin | kMinYMargin | kMaxXMargin},
      {"fixed_middle", kMaxYMargin | kMinYMargin | kMinXMargin | kMaxXMargin},
      {"fixed_middle_right", kMaxYMargin | kMinYMargin | kMinXMargin},
      {"fixed_bottom_left", kMaxXMargin | kMaxYMargin},
      {"fixed_bottom_middle", kMinXMargin | kMaxXMargin | kMaxYMargin},
      {"fixed_bottom_right", kMinXMargin | kMaxYMargin},
      {"float_horizontal", kMinXMargin | kMaxXMargin},
      {"float_vertical", kMaxYMargin | kMinYMargin},
  };
  return table;
}

Table<int64_t>& Symbol::nstextalignment() {
  static Table<int64_t> table{{"left", 0}, {"right", 1}, {"center", 2}};
  return table;
}

Table<int64_t>& Symbol::nsdatestyle() {
  static Table<int64_t> table{
      {"no", 0}, {"none", 0}, {"short", 1}, {"medium", 2}, {"long", 3}, {"full", 4},
  };
  return table;
}

Table<int64_t>& Symbol::nsnumberstyle() {
  static Table<int64_t> table{
      {"no", 0},      {"none", 0},       {"decimal", 1},   {"currency", 2},
      {"percent", 3}, {"scientific", 4}, {"spell_out", 5},
  };
  return table;
}

Table<int64_t>& Symbol::nsbuttontype() {
  static Table<int64_t> table{
      {"momentary_light", 0}, {"push_on_push_off", 1}, {"toggle", 2}, {"switch", 3},
      {"radio", 4},           {"momentary_change", 5}, {"on_off", 6}, {"momentary_push_in", 7},
  };
  return table;
}

Table<int64_t>& Symbol::nsbezelstyle() {
  static Table<int64_t> table{
      {"rounded", 1},        {"regular_square", 2},      {"thick_square", 3},
      {"thicker_square", 4}, {"disclosure", 5},          {"shadowless_square", 6},
      {"circular", 7},       {"textured_square", 8},     {"help_button", 9},
      {"small_square", 10},  {"textured_rounded", 11},   {"round_rect", 12},
      {"recessed", 13},      {"rounded_disclosure", 14}, {"inline", 15},
  };
  return table;
}

Table<int64_t>& Symbol::nsfocusringtype() {
  static Table<int64_t> table{{"default", 0}, {"none", 1}, {"exterior", 2}};
  return table;
}

Table<int64_t>& Symbol::nslinebreakmode() {
  static Table<int64_t> table{
      {"word_wrapping", 0},
      {"word_wrap", 0},
      {"word", 0},
      {"char_wrapping", 1},
      {"char_wrap", 1},
      {"char", 1},
      {"clipping", 2},
      {"clip", 2},
      {"truncating_head", 3},
      {"head", 3},
      {"truncating_tail", 4},
      {"tail", 4},
      {"truncating_middle", 5},
      {"middle", 5},
  };
  return table;
}

Table<std::string>& Symbol::catimingfunction() {
  static Table<std::string> table{
      {"linear", "linear"},
      {"ease_in", "easeIn"},
      {"ease_out", "easeOut"},
      {"ease_in_out", "easeInEaseOut"},
      {"ease_in_ease_out", "easeInEaseOut"},
      {"default", "default"},
  };
  return table;
}

Table<int64_t>& Symbol::cglinecap() {
  static Table<int64_t> table{{"butt", 0}, {"round", 1}, {"square", 2}};
  return table;
}

Table<int64_t>& Symbol::cglinejoin() {
  static Table<int64_t> table{{"miter", 0}, {"round", 1}, {"bevel", 2}};
  return table;
}

int64_t nsautoresizingmask(const pf::Symbol& name) {
  return look_in(name, Symbol::nsautoresizingmask());
}
int64_t nstextalignment(const pf::Symbol& name) {
  return look_in(name, Symbol::nstextalignment());
}
int64_t nsdatestyle(const pf::Symbol& name) {
  return look_in(name, Symbol::nsdatestyle());
}
int64_t nsnumberstyle(const pf::Symbol& name) {
  return look_in(name, Symbol::nsnumberstyle());
}
int64_t nsbuttontype(const pf::Symbol& name) {
  return look_in(name, Symbol::nsbuttontype());
}
int64_t nsbezelstyle(const pf::Symbol& name) {
  return look_in(name, Symbol::nsbezelstyle());
}
int64_t nsfocusringtype(const pf::Symbol& name) {
  return look_in(name, Symbol::nsfocusringtype());
}
int64_t nslinebreakmode(const pf::Symbol& name) {
  return look_in(name, Symbol::nslinebreakmode());
}
std::string catimingfunction(const pf::Symbol& name) {
  return look_in(name, Symbol::catimingfunction());
}
int64_t cglinecap(const pf::Symbol& name) {
  return look_in(name, Symbol::cglinecap());
}
int64_t cglinejoin(const pf::Symbol& name) {
  return look_in(name, Symbol::cglinejoin());
}

}  // namespace RoridUrov
