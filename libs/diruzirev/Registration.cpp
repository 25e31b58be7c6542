// The layout library's registration: the helper classes and their target classes, the
// operation tables through which layouts, helpers, records and proxies answer by name, and the
// forwarding methods of the names that must always reach the current target.
#include <mutex>

#include "libs/diruzirev/BaseLayout.h"
#include "libs/diruzirev/Calculator.h"
#include "libs/diruzirev/Constraint.h"
#include "libs/diruzirev/ConstraintsTarget.h"
#include "libs/diruzirev/LayerHelpers.h"
#include "libs/diruzirev/Layout.h"
#include "libs/diruzirev/MenuLayout.h"
#include "libs/diruzirev/Parent.h"
#include "libs/diruzirev/Retired.h"
#include "libs/diruzirev/TabViewHelpers.h"
#include "libs/diruzirev/TableHelpers.h"
#include "libs/diruzirev/TreeLayout.h"
#include "libs/diruzirev/TreeWalk.h"
#include "libs/diruzirev/osx/WindowLayout.h"
#include "platform/appkit/Bindings.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/TabView.h"
#include "platform/appkit/TableView.h"
#include "platform/appkit/Window.h"

// Declared with C linkage so that the entry point at the end can link to the platform's
// registration by its plain name.
extern "C" void radodora_register_platform_appkit();

namespace DiruziRev {

namespace {

using pf::Args;
using pf::Value;

// A missing trailing argument reads as nil, so the operations below can pass optional arguments on
// without testing the count.
Value arg(const Args& args, size_t i) {
  return i < args.size() ? args[i] : Value();
}

// Both bounds are inclusive: with 1 and 2, a call with none or three arguments throws. Operations
// index directly below their lower bound and use arg() beyond it.
void arity(const Args& args, size_t least, size_t most, const std::string& name) {
  if (args.size() < least || args.size() > most)
    throw std::invalid_argument("wrong number of arguments for " + name + " (given " +
                                std::to_string(args.size()) + ")");
}

// Lets methods that return a null pointer, such as parent() or common_ancestor(), answer nil by
// name.
Value object(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

template <class T, class F>
void op(pf::ClassInfo& cls, const std::string& name, size_t least, size_t most, F fn) {
  // The name, bounds and function are captured by value, because the method outlives the
  // registration call and callers pass temporary strings and loop variables.
  cls.define_method(
      name,
      [name, least, most, fn](pf::Object& self, const Args& args, const pf::Block& block) -> Value {
        // Checked before the function runs, which is what makes its unguarded a[0] and a[1] valid.
        arity(args, least, most, name);
        // The cast is to a reference, so a receiver that is not a T throws std::bad_cast instead
        // of reaching the function.
        return fn(dynamic_cast<T&>(self), args, block);
      });
}

pf::Dictionary options_of(const Value& v) {
  // Nil and every other non-dictionary value turn into empty options without an error.
  return v.is_dictionary() ? v.as_dictionary() : pf::Dictionary{};
}

// `root` appears here for the base class, and the tree and menu layouts register their own `root`
// on their classes later.
const char* const kConsoleNames[] = {"adjust", "frame",   "left",  "right",   "up",      "down",
                                     "origin", "thinner", "wider", "shorter", "taller",  "size",
                                     "center", "shadow",  "tree",  "root",    "restore", "blink"};
// The console's other names on every object (its short forms, and collapse): a layout keeps
// these as its own words too ("w" is the width word, not the console's "wider").
const char* const kConsoleShortNames[] = {"collapse", "coll", "a", "f", "l", "r", "u", "d",
                                          "o",        "n",    "w", "s", "t", "z", "c", "h"};
// These are UIKit's accessibility names, which the platform puts on NSObject, so they need the
// same explicit forwarding as the console names.
const char* const kAccessibilityNames[] = {"accessibilityActivationPoint",
                                           "accessibilityElementsHidden",
                                           "accessibilityFrame",
                                           "accessibilityHint",
                                           "accessibilityLabel",
                                           "accessibilityLanguage",
                                           "accessibilityPath",
                                           "accessibilityTraits",
                                           "accessibilityValue",
                                           "accessibilityViewIsModal",
                                           "isAccessibilityElement",
                                           "shouldGroupAccessibilityChildren"};

void register_base_layout() {
  pf::ClassInfo& c = BaseLayout::klass();
  // A name with no registered operation ends up in BaseLayout::apply with its arguments and block
  // unchanged. This is the general path by which unknown words are handled.
  c.set_method_missing(
      [](pf::Object& self, std::string_view name, const Args& args, const pf::Block& block) {
        return dynamic_cast<BaseLayout&>(self).apply(name, args, block);
      });
  op<BaseLayout>(c, "target", 0, 0,
                 [](BaseLayout& l, const Args&, const pf::Block&) { return l.target(); });
  op<BaseLayout>(c, "v", 0, 0, [](BaseLayout& l, const Args&, const pf::Block&) { return l.v(); });
  // The caller's block is converted to the library's Body by to_body, as in the other operations
  // that run a block around an element.
  op<BaseLayout>(c, "context", 1, 1, [](BaseLayout& l, const Args& a, const pf::Block& b) {
    return l.context(a[0], to_body(b));
  });
  op<BaseLayout>(c, "parent", 0, 0,
                 [](BaseLayout& l, const Args&, const pf::Block&) { return object(l.parent()); });
  op<BaseLayout>(c, "parent_layout", 0, 0, [](BaseLayout& l, const Args&, const pf::Block&) {
    return object(l.parent_layout());
  });
  op<BaseLayout>(c, "is_parent_layout", 0, 0, [](BaseLayout& l, const Args&, const pf::Block&) {
    return Value(l.is_parent_layout());
  });
  op<BaseLayout>(c, "has_context", 0, 0, [](BaseLayout& l, const Args&, const pf::Block&) {
    return Value(l.has_context());
  });
  // The C++ method returns a layout by reference; shared_from_this turns it back into an owning
  // value for the caller.
  op<BaseLayout>(c, "deferred", 0, 1, [](BaseLayout& l, const Args& a, const pf::Block& b) {
    return object(l.deferred(arg(a, 0), to_body(b)).shared_from_this());
  });
  // The first argument is the operation's name and the rest are passed on, so a limit of 64 leaves
  // room for 63 real arguments. The lower bound of one keeps a.begin() + 1 within the list.
  op<BaseLayout>(c, "apply", 1, 64, [](BaseLayout& l, const Args& a, const pf::Block& b) {
    return l.apply(to_s(a[0]), Args(a.begin() + 1, a.end()), b);
  });
  op<BaseLayout>(c, "view", 0, 0,
                 [](BaseLayout& l, const Args&, const pf::Block&) { return l.view(); });
  op<BaseLayout>(c, "get_view", 1, 1,
                 [](BaseLayout& l, const Args& a, const pf::Block&) { return l.get_view(a[0]); });
  // A name that every object already answers would not reach the missing-method hook, so each one
  // gets a forwarding method of its own.
  for (const char* name : kConsoleNames)
    BaseLayout::delegate_method_fix(c, name);
  for (const char* name : kAccessibilityNames)
    BaseLayout::delegate_method_fix(c, name);
  for (const char* name : kConsoleShortNames)
    BaseLayout::delegate_method_fix(c, name);
}

void register_tree_layout() {
  pf::ClassInfo& c = TreeLayout::klass();
  using T = TreeLayout;
  op<T>(c, "build", 0, 0, [](T& l, const Args&, const pf::Block&) { return object(l.build()); });
  op<T>(c, "is_built", 0, 0,
        [](T& l, const Args&, const pf::Block&) { return Value(l.is_built()); });
  // Both spellings run the same operation.
  c.alias_method("is_build", "is_built");
  // The second argument is the id; when it is left out, nil goes to the layout.
  op<T>(c, "root", 1, 2, [](T& l, const Args& a, const pf::Block& b) {
    return l.root(a[0], arg(a, 1), to_body(b));
  });
  op<T>(c, "create", 1, 2, [](T& l, const Args& a, const pf::Block& b) {
    return l.create(a[0], arg(a, 1), to_body(b));
  });
  // The options are read from the third position only, so a record in second place reaches the
  // layout as the id. MenuLayout::add accepts it there.
  op<T>(c, "add", 1, 3, [](T& l, const Args& a, const pf::Block& b) {
    return l.add(a[0], arg(a, 1), options_of(arg(a, 2)), to_body(b));
  });
  op<T>(c, "name_element", 2, 2,
        [](T& l, const Args& a, const pf::Block&) { return Value(*l.name_element(a[0], a[1])); });
  op<T>(c, "child_layouts", 0, 0, [](T& l, const Args&, const pf::Block&) {
    pf::Array out;
    for (const auto& child : l.child_layouts())
      out.push_back(Value(std::static_pointer_cast<pf::Object>(child)));
    return Value(std::move(out));
  });
  op<T>(c, "create_default_root_context", 0, 0,
        [](T& l, const Args&, const pf::Block&) { return l.create_default_root_context(); });
  op<T>(c, "get", 1, 1, [](T& l, const Args& a, const pf::Block&) { return l.get(a[0]); });
  op<T>(c, "first", 1, 1, [](T& l, const Args& a, const pf::Block&) { return l.first(a[0]); });
  op<T>(c, "last", 1, 1, [](T& l, const Args& a, const pf::Block&) { return l.last(a[0]); });
  op<T>(c, "all", 1, 1, [](T& l, const Args& a, const pf::Block&) { return Value(*l.all(a[0])); });
  // The index is converted to an integer before the lookup, with the operation's name passed along
  // for the conversion.
  op<T>(c, "nth", 2, 2, [](T& l, const Args& a, const pf::Block&) {
    return l.nth(a[0], ak::bind::integer(a[1], "nth"));
  });
  op<T>(c, "last_view", 1, 1,
        [](T& l, const Args& a, const pf::Block&) { return l.last_view(a[0]); });
  op<T>(c, "all_views", 1, 1,
        [](T& l, const Args& a, const pf::Block&) { return Value(l.all_views(a[0])); });
  op<T>(c, "nth_view", 2, 2, [](T& l, const Args& a, const pf::Block&) {
    return l.nth_view(a[0], ak::bind::integer(a[1], "nth_view"));
  });

  // Neighbours: "next" with the id alone starts from the current target; "next:from:" (or a
  // second argument {from: start}) from the start given.
  using Neighbour1 = Value (T::*)(const Value&);
  using Neighbour2 = Value (T::*)(const Value&, const Value&);
  // Registers two operations per word. The typed parameters pick the right overload when &T::next
  // is passed twice, and the two pointers are copied into the handlers because this lambda's
  // parameters are gone when they run.
  auto neighbour = [&c](const std::string& name, Neighbour1 one, Neighbour2 two) {
    op<T>(c, name, 1, 2, [one, two](T& l, const Args& a, const pf::Block&) {
      // next(id) uses the one-argument form. next(id, start) and next(id, {from: start}) both use
      // the two-argument form with that start.
      if (a.size() == 1) return (l.*one)(a[0]);
      if (a[1].is_dictionary()) {
        const pf::Dictionary& named = a[1].as_dictionary();
        // A record without "from" is ignored. The test is for presence, so {from: nil} still takes
        // the two-argument form and passes nil as the start.
        if (!named.contains("from")) return (l.*one)(a[0]);
        return (l.*two)(a[0], named.get("from"));
      }
      return (l.*two)(a[0], a[1]);
    });
    // The keyword spelling takes exactly two plain arguments, and a record in second place is not
    // unpacked.
    op<T>(c, name + ":from:", 2, 2,
          [two](T& l, const Args& a, const pf::Block&) { return (l.*two)(a[0], a[1]); });
  };
  neighbour("next", &T::next, &T::next);
  neighbour("prev", &T::prev, &T::prev);
  neighbour("nearest", &T::nearest, &T::nearest);

  op<T>(c, "forget", 1, 1,
        [](T& l, const Args& a, const pf::Block&) { return Value(*l.forget(a[0])); });
  op<T>(c, "forget_view", 2, 2,
        [](T& l, const Args& a, const pf::Block&) { return l.forget_view(a[0], a[1]); });
  op<T>(c, "forget_tree", 2, 2,
        [](T& l, const Args& a, const pf::Block&) { return l.forget_tree(a[0], a[1]); });
  op<T>(c, "remove", 1, 1,
        [](T& l, const Args& a, const pf::Block&) { return Value(*l.remove(a[0])); });
  op<T>(c, "remove_view", 2, 2,
        [](T& l, const Args& a, const pf::Block&) { return l.remove_view(a[0], a[1]); });

  // Makes reapply, always and initial answer the layout they return, so calls can be chained.
  // shared_from_this needs the layout to be owned by a shared_ptr.
  auto self = [](T& l) { return Value(l.shared_from_this()); };
  op<T>(c, "reapply_now", 0, 0, [](T& l, const Args&, const pf::Block&) {
    return Value(std::static_pointer_cast<pf::Object>(l.reapply_now()));
  });
  op<T>(c, "is_reapply", 0, 0,
        [](T& l, const Args&, const pf::Block&) { return Value(l.is_reapply()); });
  op<T>(c, "is_initial", 0, 0,
        [](T& l, const Args&, const pf::Block&) { return Value(l.is_initial()); });
  op<T>(c, "reapply", 0, 0,
        [self](T& l, const Args&, const pf::Block& b) { return self(l.reapply(to_body(b))); });
  op<T>(c, "always", 0, 0,
        [self](T& l, const Args&, const pf::Block& b) { return self(l.always(to_body(b))); });
  op<T>(c, "initial", 0, 0,
        [self](T& l, const Args&, const pf::Block& b) { return self(l.initial(to_body(b))); });
  // Nothing useful comes back from the run, so the operation answers nil.
  op<T>(c, "run_reapply_blocks", 0, 0, [](T& l, const Args&, const pf::Block&) {
    l.run_reapply_blocks();
    return Value();
  });
}

void register_layouts() {
  op<Layout>(Layout::klass(), "constraints", 0, 1,
             [](Layout& l, const Args& a, const pf::Block& b) {
               return l.constraints(arg(a, 0), to_body(b));
             });
  pf::ClassInfo& h = NSViewHelpers::klass();
  // Ties the helper class to the element class it serves. The same pairing is made below for tab
  // views, windows, tables, columns and constraint targets, and later for layers and menus.
  BaseLayout::targets(h, &ak::View::klass());
  // The options may be left out, in which case the helper receives an empty dictionary.
  op<NSViewHelpers>(h, "add_child", 1, 2, [](NSViewHelpers& l, const Args& a, const pf::Block&) {
    return l.add_child(a[0], options_of(arg(a, 1)));
  });
  op<NSViewHelpers>(h, "remove_child", 1, 1, [](NSViewHelpers& l, const Args& a, const pf::Block&) {
    return l.remove_child(a[0]);
  });
  op<NSViewHelpers>(h, "constraints", 0, 1,
                    [](NSViewHelpers& l, const Args& a, const pf::Block& b) {
                      return l.constraints(arg(a, 0), to_body(b));
                    });

  // Views, windows and layers each register their frame words through a function of their own
  // helper class, so a change to one set has to be looked for in all three.
  NSViewHelpers::register_frame_words(h);
  using VH = NSViewHelpers;
  using Priority = Value (VH::*)(const Value&, const Value&);
  // Two words times two keywords gives four operations per call, such as
  // "hugging_priority:for_axis:". The orientation and axis spellings run the same setter, with the
  // priority and direction arguments in the order given.
  auto priority_words = [&h](const char* word, const char* short_word, Priority set) {
    for (const char* keyword : {":for_orientation:", ":for_axis:"})
      for (const char* name : {word, short_word})
        op<VH>(h, std::string(name) + keyword, 2, 2,
               [set](VH& l, const Args& a, const pf::Block&) { return (l.*set)(a[0], a[1]); });
  };
  priority_words("content_hugging_priority", "hugging_priority", &VH::content_hugging_priority);
  priority_words("content_compression_resistance_priority", "compression_priority",
                 &VH::content_compression_resistance_priority);
  // The whole argument list goes to the helper, so the flags are written side by side and not as
  // an array; none at all is allowed too.
  op<VH>(h, "autoresizing_mask", 0, 64,
         [](VH& l, const Args& a, const pf::Block&) { return l.autoresizing_mask(a); });
  h.alias_method("autoresizingMask", "autoresizing_mask");

  pf::ClassInfo& tabs = NSTabViewHelpers::klass();
  BaseLayout::targets(tabs, &ak::TabView::klass());
  // Both arguments are required; only the block that fills the tab may be absent.
  op<NSTabViewHelpers>(tabs, "add_tab", 2, 2,
                       [](NSTabViewHelpers& l, const Args& a, const pf::Block& b) {
                         return l.add_tab(a[0], a[1], to_body(b));
                       });

  // The window's own operations are registered on WindowLayout, while NSWindowHelpers below
  // receives the link to the window class and the frame words.
  op<WindowLayout>(WindowLayout::klass(), "window", 0, 0,
                   [](WindowLayout& l, const Args&, const pf::Block&) { return l.window(); });
  op<WindowLayout>(WindowLayout::klass(), "add_child", 1, 2,
                   [](WindowLayout& l, const Args& a, const pf::Block&) {
                     return l.add_child(a[0], options_of(arg(a, 1)));
                   });
  op<WindowLayout>(
      WindowLayout::klass(), "remove_child", 1, 1,
      [](WindowLayout& l, const Args& a, const pf::Block&) { return l.remove_child(a[0]); });
  pf::ClassInfo& wh = NSWindowHelpers::klass();
  BaseLayout::targets(wh, &ak::Window::klass());
  NSWindowHelpers::register_frame_words(wh);

  pf::ClassInfo& t = NSTableViewHelpers::klass();
  BaseLayout::targets(t, &ak::TableView::klass());
  using TH = NSTableViewHelpers;
  // The block is optional for both column operations, and each has an alias with `table` in its
  // name.
  op<TH>(t, "add_column", 1, 1,
         [](TH& l, const Args& a, const pf::Block& b) { return l.add_column(a[0], to_body(b)); });
  t.alias_method("add_table_column", "add_column");
  op<TH>(t, "column", 1, 1,
         [](TH& l, const Args& a, const pf::Block& b) { return l.column(a[0], to_body(b)); });
  t.alias_method("table_column", "column");

  pf::ClassInfo& col = NSTableColumnHelpers::klass();
  BaseLayout::targets(col, &ak::TableColumn::klass());
  op<NSTableColumnHelpers>(
      col, "title", 1, 1,
      [](NSTableColumnHelpers& l, const Args& a, const pf::Block&) { return l.title(a[0]); });

  pf::ClassInfo& words = ConstraintsHelpers::klass();
  // The target class here is the library's own ConstraintsTarget and not a platform class, so the
  // constraint words act on that object.
  BaseLayout::targets(words, &ConstraintsTarget::klass());
  ConstraintsHelpers::register_words(words);
}

void register_layers() {
  using L = CALayerHelpers;
  pf::ClassInfo& c = L::klass();
  // Layers have their own child operations, because they are attached to other layers and not to
  // views.
  BaseLayout::targets(c, &ak::Layer::klass());
  op<L>(c, "add_child", 1, 2, [](L& l, const Args& a, const pf::Block&) {
    return l.add_child(a[0], options_of(arg(a, 1)));
  });
  op<L>(c, "remove_child", 1, 1,
        [](L& l, const Args& a, const pf::Block&) { return l.remove_child(a[0]); });
  op<L>(c, "layer", 0, 0, [](L& l, const Args&, const pf::Block&) { return l.layer(); });
  L::register_frame_words(c);

  using G = CAGradientLayerHelpers;
  pf::ClassInfo& g = G::klass();
  BaseLayout::targets(g, &ak::GradientLayer::klass());
  // Takes exactly one argument, so several colours have to come as one value.
  op<G>(g, "colors", 1, 1, [](G& l, const Args& a, const pf::Block&) { return l.colors(a[0]); });
}

void register_menus() {
  using M = MenuLayout;
  pf::ClassInfo& c = M::klass();
  // Asking for the menu goes through view(), so the first call may build the layout.
  op<M>(c, "menu", 0, 0, [](M& l, const Args&, const pf::Block&) { return l.menu(); });
  op<M>(c, "add_child", 1, 2, [](M& l, const Args& a, const pf::Block&) {
    return l.add_child(a[0], options_of(arg(a, 1)));
  });
  op<M>(c, "remove_child", 1, 1,
        [](M& l, const Args& a, const pf::Block&) { return l.remove_child(a[0]); });
  // `root`, `create` and `add` are registered again with the menu type, so that calls by name bind
  // to the versions that turn text into a menu.
  op<M>(c, "root", 1, 2, [](M& l, const Args& a, const pf::Block& b) {
    return l.root(a[0], arg(a, 1), to_body(b));
  });
  op<M>(c, "create", 1, 2, [](M& l, const Args& a, const pf::Block& b) {
    return l.create(a[0], arg(a, 1), to_body(b));
  });
  op<M>(c, "item", 1, 2,
        [](M& l, const Args& a, const pf::Block&) { return l.item(a[0], options_of(arg(a, 1))); });
  // Unlike the C++ overload that takes a block right after the id, the options sit between them
  // here, and omitted options become empty.
  op<M>(c, "add", 1, 3, [](M& l, const Args& a, const pf::Block& b) {
    return l.add(a[0], arg(a, 1), options_of(arg(a, 2)), to_body(b));
  });
  op<M>(c, "menu_item", 0, 0, [](M& l, const Args&, const pf::Block&) { return l.menu_item(); });

  using H = NSMenuHelpers;
  pf::ClassInfo& h = H::klass();
  BaseLayout::targets(h, &ak::Menu::klass());
  // Each spelling gets its own operation around one shared setter. Only the member pointer is kept
  // in the handler, so the list of names need not outlive the call.
  auto word = [&h](std::initializer_list<const char*> names, Value (H::*set)(const Value&)) {
    for (const char* name : names)
      op<H>(h, name, 1, 1, [set](H& l, const Args& a, const pf::Block&) { return (l.*set)(a[0]); });
  };
  word({"title"}, &H::title);
  word({"attributedTitle", "attributed_title"}, &H::attributed_title);
  word({"state"}, &H::state);
  word({"tag"}, &H::tag);
  word({"keyEquivalentModifierMask", "key_equivalent_modifier_mask"},
       &H::key_equivalent_modifier_mask);
  op<H>(h, "app_name", 0, 0,
        [](H&, const Args&, const pf::Block&) { return Value(H::app_name()); });
  // The first two arguments are required, so a caller without options passes nil explicitly. The
  // default title and the defaults record may be left out.
  op<H>(h, "_menu_title_and_options", 2, 4, [](H&, const Args& a, const pf::Block&) {
    auto [title, options] = H::menu_title_and_options(a[0], a[1], arg(a, 2), options_of(arg(a, 3)));
    // A pair has no counterpart among the values, so it is answered as an array of two: title
    // first, merged options second.
    return Value(pf::Array{title, Value(std::move(options))});
  });
  // Capturing the pointer is enough here, since it refers to a string literal that lives as long
  // as the program.
  for (const char* menu : {"app_menu", "file_menu", "window_menu", "help_menu"})
    op<H>(h, menu, 0, 2, [menu](H& l, const Args& a, const pf::Block&) {
      return l.standard_menu(menu, arg(a, 0), arg(a, 1));
    });
  // The name is copied into the handler because the list from item_words() is destroyed when the
  // loop ends.
  for (const std::string& item : H::item_words())
    op<H>(h, item, 0, 2, [item](H& l, const Args& a, const pf::Block&) {
      return l.standard_item(item, arg(a, 0), arg(a, 1));
    });
  // Separators take no title or options, which is why this one stands outside the loop over the
  // item words.
  op<H>(h, "separator_item", 0, 0,
        [](H&, const Args&, const pf::Block&) { return H::separator_item(); });

  // The retired names exist from the start (none of them is itself noticed).
  NSWindowLayout::klass();
  NSViewLayout::klass();
  NSTableViewLayout::klass();
  NSTableColumnLayout::klass();
  NSMenuLayout::klass();
  CALayerLayout::klass();
  CAGradientLayerLayout::klass();
}

void register_tree_walks() {
  // These functions belong to the DiruziRev class object itself and are called with an element,
  // without a layout.
  pf::ClassInfo& m = pf::ClassRegistry::define("DiruziRev");
  // A plain function pointer suffices, as the lambdas passed below capture nothing. The count is
  // checked by hand because singleton methods do not go through op().
  auto one = [&m](const char* name, Value (*fn)(const Value&)) {
    m.define_singleton_method(name, [name, fn](pf::ClassInfo&, const Args& a, const pf::Block&) {
      arity(a, 1, 1, name);
      return fn(a[0]);
    });
  };
  // siblings and children return lists that are wrapped as values here, while parent already
  // returns a value.
  one("siblings", [](const Value& e) { return Value(siblings(e)); });
  one("children", [](const Value& e) { return Value(children(e)); });
  one("parent", [](const Value& e) { return parent(e); });
  // (element[, came_from]) and a condition block.
  m.define_singleton_method("nearest", [](pf::ClassInfo&, const Args& a, const pf::Block& b) {
    arity(a, 1, 2, "nearest");
    // The argument count is checked first, so a call with neither arguments nor block reports the
    // count.
    if (!b) throw std::invalid_argument("nearest: a condition block is required");
    // The block is called with each candidate as its only argument, and its truthiness decides. A
    // missing second argument passes nil as the element the walk came from.
    return nearest(
        a[0], [b](const Value& e) { return b({e}).truthy(); }, arg(a, 1));
  });
}

void register_records() {
  pf::ClassInfo& c = Constraint::klass();
  using C = Constraint;
  // Answering the record itself is what lets the words below follow one another in one expression,
  // for example equals, then times, then plus.
  auto self = [](C& r) { return Value(r.shared_from_this()); };
  // The member pointer names a getter that returns a reference; the handler answers a value copied
  // from it, so assigning to the answer does not replace the record's field.
  auto reader = [&c](const std::string& name, const Value& (C::*get)() const) {
    op<C>(c, name, 0, 0, [get](C& r, const Args&, const pf::Block&) { return (r.*get)(); });
  };
  reader("target", &C::target);
  reader("attribute", &C::attribute);
  reader("attribute2", &C::attribute2);
  reader("relative_to", &C::relative_to);
  reader("relationship", &C::relationship);
  reader("multiplier", &C::multiplier);
  reader("constant", &C::constant);
  // Answers the value that was assigned, as an assignment expression does, and not the record.
  op<C>(c, "target=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_target(a[0]);
    return a[0];
  });
  op<C>(c, "attribute=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_attribute(a[0]);
    return a[0];
  });
  op<C>(c, "attribute2=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_attribute2(a[0]);
    return a[0];
  });
  op<C>(c, "relative_to=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_relative_to(a[0]);
    return a[0];
  });
  op<C>(c, "relationship=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_relationship(a[0]);
    return a[0];
  });
  op<C>(c, "priority=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_priority(a[0]);
    return a[0];
  });
  op<C>(c, "identifier=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_identifier(a[0]);
    return a[0];
  });
  // constant= and multiplier= answer whatever their setters return, unlike the assignments above,
  // which echo the argument.
  op<C>(c, "constant=", 1, 1,
        [](C& r, const Args& a, const pf::Block&) { return r.set_constant(a[0]); });
  op<C>(c, "multiplier=", 1, 1,
        [](C& r, const Args& a, const pf::Block&) { return r.set_multiplier(a[0]); });
  // Registers synonyms for one relation: "lte", "is_at_most" and "at_most" all run C::lte. The
  // second argument is optional and arrives as nil when left out.
  auto relation = [&c, self](std::initializer_list<const char*> names,
                             C& (C::*word)(const Value&, const Value&)) {
    for (const char* name : names)
      op<C>(c, name, 1, 2, [word, self](C& r, const Args& a, const pf::Block&) {
        return self((r.*word)(a[0], arg(a, 1)));
      });
  };
  relation({"equals", "is_equal_to", "equal_to"}, &C::equals);
  relation({"lte", "is_at_most", "at_most"}, &C::lte);
  relation({"gte", "is_at_least", "at_least"}, &C::gte);
  relation({"of"}, &C::of);
  // The argument may be omitted, so `is` can stand between other words purely to read well or can
  // take a value.
  op<C>(c, "is", 0, 1,
        [self](C& r, const Args& a, const pf::Block&) { return self(r.is(arg(a, 0))); });
  // The three operators go to their own compare methods and answer what those return, without the
  // chaining wrapper that the relation words use.
  op<C>(c, "==", 1, 1, [](C& r, const Args& a, const pf::Block&) { return r.compare_equal(a[0]); });
  op<C>(c, ">=", 1, 1,
        [](C& r, const Args& a, const pf::Block&) { return r.compare_at_least(a[0]); });
  op<C>(c, "<=", 1, 1,
        [](C& r, const Args& a, const pf::Block&) { return r.compare_at_most(a[0]); });
  // Each modifier needs exactly one operand and answers the record, so several can be applied in a
  // row.
  auto modifier = [&c, self](const char* name, C& (C::*word)(const Value&)) {
    op<C>(c, name, 1, 1,
          [word, self](C& r, const Args& a, const pf::Block&) { return self((r.*word)(a[0])); });
  };
  modifier("times", &C::times);
  modifier("divided_by", &C::divided_by);
  modifier("plus", &C::plus);
  modifier("minus", &C::minus);
  // With no value (or nil) these read the field; with one they store it.
  op<C>(c, "priority", 0, 1, [self](C& r, const Args& a, const pf::Block&) {
    // arg() is needed for the test because the list may be empty; once past it, a[0] exists. Nil
    // can therefore not be stored this way, whereas priority= hands nil on to its setter.
    if (arg(a, 0).is_nil()) return r.priority();
    return self(r.priority(a[0]));
  });
  op<C>(c, "identifier", 0, 1, [self](C& r, const Args& a, const pf::Block&) {
    if (arg(a, 0).is_nil()) return r.identifier();
    return self(r.identifier(a[0]));
  });
  // Declared after `identifier` because it refers to that operation, and it reads or stores by the
  // same rule.
  c.alias_method("identified_by", "identifier");
  op<C>(c, "update_constraint", 0, 0,
        [](C& r, const Args&, const pf::Block&) { return r.update_constraint(); });
  op<C>(c, "resolve_all", 2, 2, [](C& r, const Args& a, const pf::Block&) {
    // The layout is mandatory, while a second argument that is not a view simply becomes a null
    // pointer.
    auto layout = a[0].object_as<BaseLayout>();
    if (!layout) throw std::invalid_argument("resolve_all: the first argument is not a layout");
    pf::Array out;
    // Each resolved object is cast to the common base so that it can be boxed, and the list keeps
    // the order in which they were returned.
    for (const auto& p : r.resolve_all(*layout, a[1].object_as<ak::View>()))
      out.push_back(Value(std::static_pointer_cast<pf::Object>(p)));
    return Value(std::move(out));
  });
  op<C>(c, "active", 0, 0, [](C& r, const Args&, const pf::Block&) { return r.active(); });
  // Answers nil, unlike the other assignments on this record.
  op<C>(c, "active=", 1, 1, [](C& r, const Args& a, const pf::Block&) {
    r.set_active(a[0]);
    return Value();
  });
  op<C>(c, "activate", 0, 0,
        [self](C& r, const Args&, const pf::Block&) { return self(r.activate()); });
  op<C>(c, "deactivate", 0, 0,
        [self](C& r, const Args&, const pf::Block&) { return self(r.deactivate()); });
  // Without a common ancestor the null pointer is answered as nil.
  op<C>(c, "common_ancestor", 0, 0,
        [](C& r, const Args&, const pf::Block&) { return object(r.common_ancestor()); });
  // Class level: the lookups.
  auto lookup = [&c](const char* name, Value (*fn)(const Value&)) {
    c.define_singleton_method(name, [fn, name](pf::ClassInfo&, const Args& a, const pf::Block&) {
      arity(a, 1, 1, name);
      return fn(a[0]);
    });
  };
  lookup("attribute_lookup", [](const Value& v) { return Value(C::attribute_lookup(v)); });
  lookup("priority_lookup", [](const Value& v) { return Value(C::priority_lookup(v)); });
  lookup("relationship_lookup", [](const Value& v) { return Value(C::relationship_lookup(v)); });
  // orientation_lookup and axis_lookup already return values and are passed through; the three
  // lookups above return plain results that need wrapping.
  lookup("orientation_lookup", [](const Value& v) { return C::orientation_lookup(v); });
  lookup("axis_lookup", [](const Value& v) { return C::axis_lookup(v); });
  // The reverse lookups go from a number to its name, so the argument is converted to an integer
  // first.
  lookup("attribute_reverse", [](const Value& v) {
    return C::attribute_reverse(ak::bind::integer(v, "attribute_reverse"));
  });
  lookup("relationship_reverse", [](const Value& v) {
    return C::relationship_reverse(ak::bind::integer(v, "relationship_reverse"));
  });
  lookup("calculate?", [](const Value& v) { return Value(C::is_calculate(v)); });
  lookup("constant?", [](const Value& v) { return Value(C::is_constant(v)); });

  pf::ClassInfo& t = ConstraintsTarget::klass();
  using CT = ConstraintsTarget;
  op<CT>(t, "view", 0, 0, [](CT& x, const Args&, const pf::Block&) { return object(x.view()); });
  op<CT>(t, "add_constraints", 1, 1, [](CT& x, const Args& a, const pf::Block&) {
    // Entries that are not constraints are skipped and the order is kept: [c1, 3, c2] yields c1
    // and c2. An argument that is not an array gives an empty list, with which add_constraints is
    // still called.
    std::vector<std::shared_ptr<Constraint>> records;
    if (a[0].is_array())
      for (const Value& v : a[0].as_array())
        if (auto r = v.object_as<Constraint>()) records.push_back(r);
    pf::Array out;
    for (const auto& r : x.add_constraints(records))
      out.push_back(Value(std::static_pointer_cast<pf::Object>(r)));
    return Value(std::move(out));
  });
  // The comparison returns a plain truth value, which is boxed here.
  op<CT>(t, "==", 1, 1,
         [](CT& x, const Args& a, const pf::Block&) { return Value(x.equals(a[0])); });
  op<CT>(t, "apply_all_constraints", 2, 2, [](CT& x, const Args& a, const pf::Block&) {
    auto layout = a[0].object_as<BaseLayout>();
    // Refused before any constraint is applied, since the layout is dereferenced in the call
    // below.
    if (!layout)
      throw std::invalid_argument("apply_all_constraints: the first argument is not a layout");
    pf::Array out;
    for (const auto& p : x.apply_all_constraints(*layout, a[1].object_as<ak::View>()))
      out.push_back(Value(std::static_pointer_cast<pf::Object>(p)));
    return Value(std::move(out));
  });
}

void register_parent_and_calculator() {
  pf::ClassInfo& p = Parent::klass();
  // The handlers hold only a member pointer, so the geometry is read when the operation is called
  // and not when it is registered.
  auto geometry = [&p](const char* name, Value (Parent::*get)() const) {
    op<Parent>(p, name, 0, 0,
               [get](Parent& x, const Args&, const pf::Block&) { return (x.*get)(); });
  };
  geometry("frame", &Parent::frame);
  geometry("origin", &Parent::origin);
  geometry("size", &Parent::size);
  geometry("x", &Parent::x);
  geometry("y", &Parent::y);
  geometry("width", &Parent::width);
  geometry("height", &Parent::height);
  geometry("center_x", &Parent::center_x);
  geometry("center_y", &Parent::center_y);
  geometry("center", &Parent::center);
  // Answers the enclosed element itself, for callers that need more than its geometry.
  op<Parent>(p, "element", 0, 0,
             [](Parent& x, const Args&, const pf::Block&) { return x.element(); });

  // The calculate entry by name: (element, dimension, amount[, full view]).
  auto entry = [](pf::ClassInfo&, const Args& a, const pf::Block&) {
    arity(a, 3, 4, "calculate");
    // The dimension goes through to_s, so a symbol and a text name the same one. Without a fourth
    // argument the full view is nil.
    return calculate(a[0], to_s(a[1]), a[2], arg(a, 3));
  };
  pf::ClassRegistry::define("DiruziRev").define_singleton_method("calculate", entry);
  pf::ClassInfo& vc = pf::ClassRegistry::define("DiruziRev::ViewCalculator");
  vc.define_singleton_method("calculate", entry);
  vc.define_singleton_method("intrinsic_size",
                             [](pf::ClassInfo&, const Args& a, const pf::Block&) {
                               arity(a, 1, 1, "intrinsic_size");
                               // The native size is converted to a value, as callers by name
                               // cannot hold the platform's own struct.
                               return ak::to_value(ViewCalculator::intrinsic_size(a[0]));
                             });

  pf::ClassInfo& c = Calculator::klass();
  op<Calculator>(c, "factor", 0, 0,
                 [](Calculator& x, const Args&, const pf::Block&) { return x.factor(); });
  // The constant is a plain number and is boxed, while factor() already yields something the
  // operation can answer.
  op<Calculator>(c, "constant", 0, 0,
                 [](Calculator& x, const Args&, const pf::Block&) { return Value(x.constant()); });
}

}  // namespace

}  // namespace DiruziRev

extern "C" void radodora_register_diruzirev() {
  // Shared by all callers, so repeated or simultaneous calls register once and late callers wait
  // until that is done. If the registration throws, the flag stays unset and the next call tries
  // again from the start.
  static std::once_flag once;
  std::call_once(once, [] {
    // The platform's classes come first because the functions below tie helpers to them through
    // calls such as ak::View::klass().
    radodora_register_platform_appkit();
    using namespace DiruziRev;
    // The general operations are registered before those of the more specific layouts and helpers.
    register_base_layout();
    register_tree_layout();
    register_layouts();
    register_records();
    register_parent_and_calculator();
    register_layers();
    register_menus();
    register_tree_walks();
  });
}
