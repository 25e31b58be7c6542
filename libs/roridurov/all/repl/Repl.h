#pragma once
// The console view inspector: prints the tree of windows, views, layers and menus with numbered
// lines, picks one item of it as the item to adjust, and moves, resizes, centres, restores and
// blinks that item, printing the new frame after every change. A developer at the console uses
// it; the application never does.
//
//   RoridUrov::Repl::tree();          //   0: . <window>
//                                     //   1: `-- NSView(#…, [[0.0, 0.0], [80.0, 24.0]])
//   RoridUrov::Repl::adjust(pf::Value(int64_t(1)));
//   RoridUrov::Repl::right(pf::Value(int64_t(10)));   // [[10.0, 0.0], [80.0, 24.0]]
//
// The inspector's state lives as long as the process (reset_for_testing forgets it). Items are
// values: objects compared by identity, and nil, a leaf. The children of an item come from the
// tree selector registered for its class or the nearest superclass: an operation name sent to
// the item, or a block. Everything is printed on pf::standard_output(); errors are raised as
// they are (std::runtime_error with the inspector's messages, std::invalid_argument for
// arguments of the wrong kind, pf::NoMethodError for an item that lacks an operation).

#include <functional>
#include <optional>
#include <string>

#include "platform/appkit/Geometry.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace RoridUrov::Repl {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

using TreeBlock = std::function<pf::Value(const pf::Value& item)>;

// An operation name, or a block; neither: no registration.
struct TreeSelector {
  std::string name;
  TreeBlock block;
  bool empty() const { return name.empty() && !block; }
};

// ---- Tree selectors and trees ----

// Stores the name (when given) or else the block for exactly that class; both given is an error.
TreeSelector register_tree_selector(pf::ClassInfo& cls, const std::optional<std::string>& name,
                                    const TreeBlock& block = {});
// The entry of exactly that class (nothing when none or an empty one). Makes the registry, with
// the defaults, on first use.
std::optional<TreeSelector> tree_selectors(const pf::ClassInfo& cls);
// The class table the inspector sees for a value (nil: "NilClass"; numbers, texts and the like
// have classes that no selector is registered for).
pf::ClassInfo& class_of(const pf::Value& item);

// Prints the numbered tree below the root (nothing: the default root, else the current window;
// an integer: the window at that position) and an empty line; answers the root. A name or a
// block given is registered for the root's class first. A tree whose selectors lead back to an
// ancestor is refused before anything is printed.
pf::Value tree(const pf::Value& item = {}, const std::optional<std::string>& selector = {},
               const TreeBlock& block = {});
// Prints the item's line and its subtree's; answers the number of the last line printed.
int64_t draw_tree(const pf::Value& item, const std::optional<std::string>& prefix = std::nullopt,
                  bool last = true, int64_t number = 0);
// The subtree in printed order, the item first; collapsed items without their children.
pf::Array build_tree(const pf::Value& item);
// The item's children (never nil).
pf::Array call_item_selector(const pf::Value& item);
// Folds or unfolds the item (or the item of that number in the last tree) and prints the tree
// again; answers the root printed.
pf::Value collapse(const pf::Value& item);
pf::Value set_default(const pf::Value& item);
pf::Value clear_default();

// ---- Windows and the default tree (the desktop half) ----

// The window at that position of the application's window list (negative: from the end), else
// the key window, else the main window, else the first window whose content view holds a view.
pf::Value window(const pf::Value& index = {});
// The window controller of the current window (nil when it has none); pf::NoMethodError when
// there is no window.
pf::Value root();
pf::Value get_tree_item(const pf::Value& item);
pf::Array build_default_tree();
void register_default_tree_selectors();
void register_platform_tree_selectors();
// A view's description without its parent part; any other item's own text (nil: empty).
std::string draw_tree_item(const pf::Value& item);

// ---- The item to adjust ----

// Without an item (nil or false): answers the item to adjust. With one (an integer: the item of
// that number in the last tree), makes it the item to adjust and answers it.
pf::Value adjust(const pf::Value& item = {});
// For a view: records its frame for `restore` and answers the record; otherwise nil.
pf::Value adjust_init(const pf::Value& item);
// std::runtime_error "no view has been assigned to RoridUrov::Repl::adjust" without an item.
bool check_roridurov_view();
// Without a rectangle: the item's frame (a boxed rectangle). With one: assigns it, prints it,
// answers the item.
pf::Value frame(const pf::Value& rect = {});
// Nudges by the step (1 when absent): each prints the new frame and answers the item.
pf::Value right(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value left(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value down(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value up(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value wider(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value thinner(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value taller(const pf::Value& step = pf::Value(int64_t(1)));
pf::Value shorter(const pf::Value& step = pf::Value(int64_t(1)));
// Without a first argument: the origin (size). With x and y (width and height), or a point
// (size): assigns, prints, answers the item.
pf::Value origin(const pf::Value& a = {}, const pf::Value& b = {});
pf::Value size(const pf::Value& a = {}, const pf::Value& b = {});
// Direction words ("h", "v", "xy", …: the last one counts) and up to two numbers, the count of
// slots and the index of the slot; centres the item in that slot of its superview. A count below
// 1 is refused before anything changes.
pf::Value center(const pf::Args& args = {});
// Replays the record made when a view was chosen onto the item; answers the record.
pf::Value restore();
// "[[x, y], [width, height]]" in the description's number form.
std::string format_frame(const ak::Rect& rect);
// Flashes an overlay over the item twice (alpha 0, 1, 0, 1, 0 over 0.4, 0.2, 0.2, 0.2 seconds)
// and removes it; answers nil at once. The colour is a colour object or anything the colour
// conversions take (a name, "#rrggbb", …), or nil.
pf::Value blink(const pf::Value& color = {});

// Forgets the whole state (tests).
void reset_for_testing();

}  // namespace RoridUrov::Repl
