#pragma once
// The inspector's console shortcuts: nineteen names and fifteen short aliases ("a" for adjust,
// "coll" for collapse, "l" for left, …) that every object answers by name, each forwarding its
// arguments to the inspector operation of its full name. They are operations of the root class
// "Object", so a class that registers one of these names itself keeps its own (a layout's
// "frame" stays the layout's). They are defined when a console starts (or a caller asks), so a
// process without a console has none of these names.

#include <string_view>
#include <vector>

#include "libs/roridurov/all/repl/Repl.h"

namespace RoridUrov::Repl {

// The inspector operation behind a shortcut or alias, run with the arguments (the block reaches
// `tree` only). std::invalid_argument "wrong number of arguments (given n, expected m)" before
// anything runs; pf::NoMethodError for "shadow" and names that are no shortcut.
pf::Value shortcut(std::string_view name, const pf::Args& args = {}, const pf::Block& block = {});
bool is_shortcut(std::string_view name);
// The 34 names, in the order they are defined (each alias after its method).
const std::vector<std::string_view>& shortcut_names();

// Defines the shortcuts on the root class, once.
void register_shortcuts();

}  // namespace RoridUrov::Repl
