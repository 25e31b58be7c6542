#pragma once
// The inspector's state, shared by its halves (the tree and the adjusting operations, and the
// desktop's windows and blink).

#include <map>
#include <optional>

#include "libs/roridurov/all/repl/Repl.h"

namespace RoridUrov::Repl::detail {

struct State {
  pf::Value adjust_item;
  std::optional<pf::Dictionary> restore;
  pf::Value default_root;
  std::optional<pf::Array> tree_items;
  std::optional<pf::Array> collapsed_items;
  std::optional<std::map<const pf::ClassInfo*, TreeSelector>> tree_selectors;
};

State& state();

// Sends the name to the item; pf::NoMethodError when it is no object or lacks the operation.
pf::Value send_to(const pf::Value& item, std::string_view name, const pf::Args& args = {});
// The item's frame, and assigning it ("frame", "frame=").
ak::Rect frame_of(const pf::Value& item);
void set_frame_of(const pf::Value& item, const ak::Rect& rect);
void print_frame(const ak::Rect& rect);

}  // namespace RoridUrov::Repl::detail
