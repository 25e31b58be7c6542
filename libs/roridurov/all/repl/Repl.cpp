/*
 * Prints numbered trees of console items and moves or resizes the one item chosen from them. A
 * tree call resolves its root, flattens the subtree into the shared state, then walks the subtree
 * again to print it; numbers given later to collapse or adjust are positions in that stored list.
 * Children come from selectors looked up along the superclass chain. The frame operations need an
 * item chosen through adjust first: they read its frame by message, change a copy, send it back
 * and print it. One process-wide state without a lock holds all of this.
 */
#include "libs/roridurov/all/repl/Repl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "libs/roridurov/all/repl/State.h"
#include "libs/roridurov/cocoa/Description.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/StandardStreams.h"

namespace RoridUrov::Repl {

namespace detail {

// The state is constructed on the first call, so it is ready whichever source file asks first.
State& state() {
  static State s;
  return s;
}

// A value that yields no object is refused here, before any dispatch, with its inspected text in
// the error; callers such as frame_of need no check of their own.
pf::Value send_to(const pf::Value& item, std::string_view name, const pf::Args& args) {
  const auto object = item.object_as<pf::Object>();
  if (!object) throw pf::NoMethodError(name, inspect_text(item));
  return ak::perform(*object, name, args);
}

// An answer that does not convert to a rectangle stops the operation here, before a caller can
// compute with it or assign anything.
ak::Rect frame_of(const pf::Value& item) {
  const pf::Value f = send_to(item, "frame");
  if (auto rect = ak::rect_from(f)) return *rect;
  throw std::invalid_argument("the frame of " + inspect_text(item) + " is no rectangle");
}

void set_frame_of(const pf::Value& item, const ak::Rect& rect) {
  send_to(item, "frame=", {ak::to_value(rect)});
}

void print_frame(const ak::Rect& rect) {
  pf::standard_output().write(format_frame(rect) + "\n");
}

}  // namespace detail

using detail::state;

namespace {

// Linear search by value equality. The cycle check runs it over the ancestors only, so its cost
// per child grows with the depth of the tree, not with its size.
bool contains(const pf::Array& list, const pf::Value& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The list is absent until the first collapse, hence the test before it is dereferenced.
bool is_collapsed(const pf::Value& item) {
  return state().collapsed_items && contains(*state().collapsed_items, item);
}

// An item that its own subtree leads back to would make the walk endless.
void refuse_cycle(const pf::Array& path, const pf::Value& child) {
  if (contains(path, child))
    throw std::runtime_error("The tree selectors lead from " + inspect_text(path.back()) +
                             " back to its ancestor " + inspect_text(child));
}

// Preorder walk: with children B and C under A, and D under B, the list becomes A, B, D, C. The
// children are fetched before the fold is looked at, so an item without a usable selector raises
// an error even when it is collapsed.
void build_into(const pf::Value& item, pf::Array& path, pf::Array& out) {
  const pf::Array children = call_item_selector(item);
  out.push_back(item);
  if (is_collapsed(item)) return;
  // From here to the pop, path holds the ancestors of the children, the item itself included. The
  // early return above stays ahead of the push so that each push has its pop.
  path.push_back(item);
  for (const auto& child : children) {
    // Must precede the recursion, which would otherwise never end on a cycle. Only ancestors
    // count: an item reached through two separate branches is accepted and listed twice.
    refuse_cycle(path, child);
    build_into(child, path, out);
  }
  path.pop_back();
}

// Answers the last number used in the subtree, from which the caller numbers the next sibling. If
// item 1 has two children, they take 2 and 3, the call returns 3, and the next sibling of item 1
// becomes 4.
int64_t draw_into(const pf::Value& item, const std::optional<std::string>& prefix, bool last,
                  int64_t number, pf::Array& path) {
  // Keeps the text column aligned: 7 gives "  7: ", 42 gives " 42: " and 1000 gives "1000:", each
  // five characters wide. The column shifts only from 10000 on.
  std::string line = number < 10 ? "  " : number < 100 ? " " : "";
  line += std::to_string(number) + ":";
  if (number <= 999) line += " ";
  std::string child_prefix;
  const bool collapsed = is_collapsed(item);
  // An absent prefix marks the root, while an empty one belongs to the root's children, which do
  // get branch marks. The two must not be merged into one empty string.
  if (!prefix) {
    line += ". ";
  } else {
    line += *prefix;
    if (collapsed) {
      line += "<<< ";
    } else if (last) {
      line += "`-- ";
      // A last child leaves blanks below it and any other child a bar, so the vertical line ends
      // at the final branch. Both pieces are as wide as the branch marks, four characters.
      child_prefix = *prefix + "    ";
    } else {
      line += "+-- ";
      child_prefix = *prefix + "|   ";
    }
  }
  const std::string text = draw_tree_item(item);
  // Only a chosen item is highlighted: nil leaves stay as they are while none is chosen.
  const bool chosen = state().adjust_item.truthy() && item == state().adjust_item;
  line += chosen ? "\x1b[1m" + text + "\x1b[0m" : text;
  pf::standard_output().write(line + "\n");
  const pf::Array children = call_item_selector(item);
  if (collapsed && prefix) return number;
  path.push_back(item);
  for (size_t i = 0; i < children.size(); ++i) {
    refuse_cycle(path, children[i]);
    // The running number goes in plus one and comes back as the last one printed below this child,
    // so whole subtrees are counted, not just children.
    number = draw_into(children[i], child_prefix, i + 1 == children.size(), number + 1, path);
  }
  path.pop_back();
  return number;
}

// Element n of the last tree (made from the current window's when none was printed yet);
// negative from the end; nil past either end.
pf::Value numbered_item(int64_t n) {
  if (!state().tree_items) state().tree_items = build_default_tree();
  const auto& items = *state().tree_items;
  const int64_t count = static_cast<int64_t>(items.size());
  // With five items, -1 becomes 4, the last one; -6 becomes -1, still negative, and so answers
  // nil.
  if (n < 0) n += count;
  return n >= 0 && n < count ? items[static_cast<size_t>(n)] : pf::Value();
}

double step_of(const pf::Value& step, std::string_view operation) {
  if (!step.is_number())
    throw std::invalid_argument(std::string(operation) + ": the step " + inspect_text(step) +
                                " is no number");
  return step.as_number();
}

// Both checks and the frame reading come before the assignment, so a missing item, a bad step or
// an unreadable frame leaves the item as it was. The frame printed is the one sent, not one read
// back from the item.
pf::Value nudge(const pf::Value& step, std::string_view operation,
                const std::function<void(ak::Rect&, double)>& change) {
  check_roridurov_view();
  const double d = step_of(step, operation);
  ak::Rect copy = detail::frame_of(state().adjust_item);
  change(copy, d);
  detail::set_frame_of(state().adjust_item, copy);
  detail::print_frame(copy);
  return state().adjust_item;
}

// Checks the step under the caller's own name, so a bad step given to left is reported as "left"
// and not as "right". The result is a floating-point value even for an integer step.
pf::Value negated(const pf::Value& step, std::string_view operation) {
  return pf::Value(-step_of(step, operation));
}

double number_of(const pf::Value& v, std::string_view operation) {
  if (!v.is_number())
    throw std::invalid_argument(std::string(operation) + ": " + inspect_text(v) + " is no number");
  return v.as_number();
}

}  // namespace

// ---- Tree selectors and trees

pf::ClassInfo& class_of(const pf::Value& item) {
  using K = pf::Value::Kind;
  // The answers serve as registry keys by address, so selector lookup relies on getting the same
  // table for the same class name every time.
  switch (item.kind()) {
    case K::Nil:
      return pf::ClassRegistry::define("NilClass");
    case K::Object:
      return item.as_object()->object_class();
    case K::Boolean:
      return pf::ClassRegistry::define(item.as_bool() ? "TrueClass" : "FalseClass");
    case K::Integer:
      return pf::ClassRegistry::define("Integer");
    case K::Float:
      return pf::ClassRegistry::define("Float");
    case K::String:
      return pf::ClassRegistry::define("String");
    case K::Symbol:
      return pf::ClassRegistry::define("Symbol");
    case K::Array:
      return pf::ClassRegistry::define("Array");
    case K::Dictionary:
      return pf::ClassRegistry::define("Hash");
    case K::Date:
      return pf::ClassRegistry::define("Time");
    case K::Data:
      return pf::ClassRegistry::define("NSData");
  }
  return pf::ClassRegistry::object_class();
}

namespace {
std::map<const pf::ClassInfo*, TreeSelector>& registry() {
  auto& s = state();
  if (!s.tree_selectors) {
    // Stored before the defaults go in: they are registered through the registry itself.
    s.tree_selectors.emplace();
    (*s.tree_selectors)[&class_of(pf::Value())] =
        TreeSelector{{}, [](const pf::Value&) { return pf::Value(); }};
    register_default_tree_selectors();
  }
  return *s.tree_selectors;
}
}  // namespace

// An empty name counts as none. With neither name nor block, an empty entry replaces the class's
// old one; tree_selectors reads it as absent, so the lookup moves on to the superclass.
TreeSelector register_tree_selector(pf::ClassInfo& cls, const std::optional<std::string>& name,
                                    const TreeBlock& block) {
  const bool has_name = name && !name->empty();
  if (has_name && block)
    throw std::runtime_error(
        "You can't hand me a block AND a selector.  I don't know what to do with both!");
  TreeSelector stored = has_name ? TreeSelector{*name, {}} : TreeSelector{{}, block};
  registry()[&cls] = stored;
  return stored;
}

std::optional<TreeSelector> tree_selectors(const pf::ClassInfo& cls) {
  const auto& r = registry();
  auto it = r.find(&cls);
  if (it == r.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// Starts at the item's own class and climbs until an entry is found, so a subclass entry overrides
// that of its superclass. The selector is held as a copy, which lets a block register other
// selectors while it runs.
pf::Array call_item_selector(const pf::Value& item) {
  pf::ClassInfo& cls = class_of(item);
  std::optional<TreeSelector> selector;
  for (const pf::ClassInfo* c = &cls; c && !selector; c = c->superclass())
    selector = tree_selectors(*c);
  if (!selector)
    throw std::runtime_error("Unable to determine a RoridUrov::Repl::tree selector for " +
                             cls.name());
  const pf::Value children =
      selector->block ? selector->block(item) : detail::send_to(item, selector->name);
  // Both nil and false mean no children. Any other answer that is not an array is an error, not a
  // single child.
  if (!children.truthy()) return {};
  if (children.is_array()) return children.as_array();
  throw std::invalid_argument("the children of " + inspect_text(item) +
                              " are no list: " + inspect_text(children));
}

pf::Array build_tree(const pf::Value& item) {
  pf::Array path, out;
  build_into(item, path, out);
  return out;
}

// Starts with an empty path, so only cycles at or below the given item are noticed, whatever its
// real ancestors are.
int64_t draw_tree(const pf::Value& item, const std::optional<std::string>& prefix, bool last,
                  int64_t number) {
  pf::Array path;
  return draw_into(item, prefix, last, number, path);
}

pf::Value tree(const pf::Value& item, const std::optional<std::string>& selector,
               const TreeBlock& block) {
  // The root is resolved first because a selector passed in is registered for its class, and that
  // has to happen before the build below uses it.
  const pf::Value root = get_tree_item(item);
  if ((selector && !selector->empty()) || block)
    register_tree_selector(class_of(root), selector, block);
  // Building comes before drawing so that a selector error or a cycle surfaces with nothing
  // printed. The previous list also survives such an error, as the assignment happens only after
  // the build succeeds.
  state().tree_items = build_tree(root);
  // Folds of items no longer in the tree are dropped. An item hidden under another folded item is
  // missing from the list too, so its own fold is forgotten and it shows open once the outer one
  // is unfolded.
  if (auto& collapsed = state().collapsed_items) {
    pf::Array kept;
    for (const auto& c : *collapsed)
      if (contains(*state().tree_items, c)) kept.push_back(c);
    collapsed = std::move(kept);
  }
  draw_tree(root);
  pf::standard_output().write("\n");
  return root;
}

pf::Value collapse(const pf::Value& item) {
  // The number is looked up before the fold changes, because the redraw below replaces the stored
  // list and can renumber its items.
  pf::Value target = item.is_integer() ? numbered_item(item.as_integer()) : item;
  auto& collapsed = state().collapsed_items;
  if (!collapsed) collapsed.emplace();
  if (contains(*collapsed, target))
    collapsed->erase(std::remove(collapsed->begin(), collapsed->end(), target), collapsed->end());
  else
    collapsed->push_back(target);
  return tree();
}

pf::Value set_default(const pf::Value& item) {
  state().default_root = item;
  return item;
}

pf::Value clear_default() {
  state().default_root = pf::Value();
  return pf::Value();
}

// An integer here is a window position, whereas collapse and adjust read an integer as a line of
// the last tree. The default root stands in only for nil, never for an integer.
pf::Value get_tree_item(const pf::Value& item) {
  if (item.is_nil() && state().default_root.truthy()) return state().default_root;
  if (item.is_nil() || item.is_integer()) return window(item);
  return item;
}

pf::Array build_default_tree() {
  return build_tree(window());
}

// ---- The item to adjust

pf::Value adjust(const pf::Value& item) {
  if (!item.truthy()) return state().adjust_item;
  const pf::Value chosen = item.is_integer() ? numbered_item(item.as_integer()) : item;
  state().adjust_item = chosen;
  // Runs after the choice is stored; for a view it records the frame that restore later replays.
  adjust_init(chosen);
  return chosen;
}

bool check_roridurov_view() {
  if (!state().adjust_item.truthy())
    throw std::runtime_error("no view has been assigned to RoridUrov::Repl::adjust");
  return true;
}

pf::Value frame(const pf::Value& rect) {
  check_roridurov_view();
  if (!rect.truthy()) return ak::to_value(detail::frame_of(state().adjust_item));
  // Converted before anything is sent, so a value that is no rectangle leaves the item unchanged.
  const auto r = ak::rect_from(rect);
  if (!r) throw std::invalid_argument("frame: " + inspect_text(rect) + " is no rectangle");
  detail::set_frame_of(state().adjust_item, *r);
  detail::print_frame(*r);
  return state().adjust_item;
}

pf::Value right(const pf::Value& step) {
  return nudge(step, "right", [](ak::Rect& r, double d) { r.origin.x += d; });
}
pf::Value down(const pf::Value& step) {
  return nudge(step, "down", [](ak::Rect& r, double d) { r.origin.y += d; });
}
pf::Value wider(const pf::Value& step) {
  return nudge(step, "wider", [](ak::Rect& r, double d) { r.size.width += d; });
}
pf::Value taller(const pf::Value& step) {
  return nudge(step, "taller", [](ak::Rect& r, double d) { r.size.height += d; });
}
// The opposite directions negate the step and reuse the forward operation: left with 3 is right
// with -3.0.
pf::Value left(const pf::Value& step) {
  return right(negated(step, "left"));
}
pf::Value up(const pf::Value& step) {
  return down(negated(step, "up"));
}
pf::Value thinner(const pf::Value& step) {
  return wider(negated(step, "thinner"));
}
pf::Value shorter(const pf::Value& step) {
  return taller(negated(step, "shorter"));
}

namespace {

// `origin` and `size` alike: without a first argument the part; with two numbers, or one value
// of the part's kind, the part replaced, the frame assigned and printed.
template <class Member>
pf::Value read_or_place(const pf::Value& a, const pf::Value& b, std::string_view operation,
                        Member ak::Rect::*part, std::optional<Member> (*from)(const pf::Value&)) {
  check_roridurov_view();
  // A copy of the whole frame is taken so that replacing the origin keeps the size, and the other
  // way round.
  ak::Rect copy = detail::frame_of(state().adjust_item);
  if (!a.truthy()) return ak::to_value(copy.*part);
  // Zero has to count as a given value here: center passes computed coordinates, and a coordinate
  // of 0 is ordinary.
  if (b.truthy()) {
    copy.*part = Member{number_of(a, operation), number_of(b, operation)};
  } else {
    const auto value = from(a);
    if (!value)
      throw std::invalid_argument(std::string(operation) + ": " + inspect_text(a) +
                                  " is of the wrong kind");
    copy.*part = *value;
  }
  detail::set_frame_of(state().adjust_item, copy);
  detail::print_frame(copy);
  return state().adjust_item;
}

}  // namespace

pf::Value origin(const pf::Value& a, const pf::Value& b) {
  return read_or_place<ak::Point>(a, b, "origin", &ak::Rect::origin, &ak::point_from);
}

pf::Value size(const pf::Value& a, const pf::Value& b) {
  return read_or_place<ak::Size>(a, b, "size", &ak::Rect::size, &ak::size_from);
}

// Arguments are sorted by kind, not position: the first number is the count of slots, the second
// the index, and a third is refused. Text may stand anywhere among them.
pf::Value center(const pf::Args& args) {
  check_roridurov_view();
  std::string direction = "h";
  std::optional<double> count, index;
  for (const auto& a : args) {
    if (a.is_string() || a.is_symbol()) {
      direction = a.is_string() ? a.as_string() : a.as_symbol().name;
    } else if (a.is_number() && !count) {
      count = a.as_number();
    } else if (a.is_number() && !index) {
      index = a.as_number();
    } else {
      throw std::runtime_error("I don't know what to do with " + inspect_text(a));
    }
  }
  // Slots are numbered from 1, so the defaults centre the item in the whole superview. The test
  // below is written as a negated comparison so that a count of NaN, which compares false, is
  // refused as well.
  if (!index) index = 1;
  if (!count) count = 1;
  // Slots of a superview cut into fewer than one part have no place to centre in.
  if (!(*count >= 1))
    throw std::invalid_argument("center: the count of slots must be 1 or more, not " +
                                number_text(*count));
  std::transform(direction.begin(), direction.end(), direction.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const pf::Value item = state().adjust_item;
  const ak::Rect f = detail::frame_of(item);
  double x = f.origin.x, y = f.origin.y;
  // Single letters decide, anywhere in the lowercased word: "xy" selects both axes, "vertical"
  // only the vertical one. With none of the four letters, the superview is not asked for and the
  // origin is assigned back unchanged.
  const bool horizontal = direction.find_first_of("hx") != std::string::npos;
  const bool vertical = direction.find_first_of("vy") != std::string::npos;
  if (horizontal || vertical) {
    const pf::Value super = detail::send_to(item, "superview");
    if (super.is_nil())
      throw std::runtime_error("center: " + inspect_text(item) + " has no superview");
    // Only the superview's size is used, since a view's origin is measured inside its superview.
    const ak::Rect s = detail::frame_of(super);
    if (horizontal) {
      // For an item 60 wide in a superview 300 wide, count 3 and index 3 give a slot of 100 and x
      // = (100 - 60) / 2 + 100 * 2 = 220.
      const double slot = s.size.width / *count;
      x = (slot - f.size.width) / 2 + slot * (*index - 1);
    }
    if (vertical) {
      const double slot = s.size.height / *count;
      y = (slot - f.size.height) / 2 + slot * (*index - 1);
    }
  }
  return origin(pf::Value(x), pf::Value(y));
}

pf::Value restore() {
  check_roridurov_view();
  if (!state().restore) throw std::runtime_error("restore: no view has been chosen to restore");
  // Copied so that neither the loop nor the answer depends on the stored record while frame sends
  // messages to the item.
  const pf::Dictionary record = *state().restore;
  for (const auto& [key, value] : record) {
    // "frame" is the only key that can be replayed; another key stops the loop with an error,
    // after the entries before it were applied.
    if (key == "frame")
      frame(value);
    else
      throw pf::NoMethodError(key, "RoridUrov::Repl");
  }
  return pf::Value(record);
}

std::string format_frame(const ak::Rect& r) {
  return "[[" + number_text(r.origin.x) + ", " + number_text(r.origin.y) + "], [" +
         number_text(r.size.width) + ", " + number_text(r.size.height) + "]]";
}

// The selector registry goes too, so the next lookup builds it again with the defaults, and
// selectors registered by hand are gone.
void reset_for_testing() {
  state() = detail::State{};
}

}  // namespace RoridUrov::Repl
